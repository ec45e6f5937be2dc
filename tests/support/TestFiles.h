#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Small file helpers for tests on real temporary trees.

// Writes Data to Path, creating the folders above it; fails the running test when it cannot.
void WriteFile(const QString& Path, const QByteArray& Data);
// The file's contents, or "<missing>" when it cannot be read.
QByteArray ReadFile(const QString& Path);

// Every file and folder below Folder, links not followed: relative path -> contents ("<folder>" for a
// folder, "<link>" for a link).
QMap<QString, QByteArray> FolderTree(const QString& Folder);

// FolderTree by the names' bytes, for names that are not UTF-8: relative path (bytes) -> contents.
QMap<QByteArray, QByteArray> RawFolderTree(const QString& Folder);
// Writes Data as the file Name (the name's bytes, which need not be UTF-8) in Folder, which must exist.
void WriteRawFile(const QString& Folder, const QByteArray& Name, const QByteArray& Data);
// The permission bits of Path itself (links not followed); -1 when it does not exist.
int PermissionsOf(const QString& Path);

// Every entry below Root, one line each, sorted: its path relative to Root, its kind, and a file's
// size and checksum (its time when it is large), a link's target, a folder's permissions; a FIFO, a
// socket or a device only as there. Links are not followed.
QStringList TreeSnapshot(const QString& Root);

// An environment variable set (or removed, for a null Value) while it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char* Name, const QByteArray& Value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

// HOME pointed at a folder of the test's tree while it lives, so that refusing the home folder is
// tested without any risk to the real one.
class FakeHome
{
public:
    explicit FakeHome(const QString& Folder);
    ~FakeHome();
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;

private:
    QByteArray FOld;
};
