#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Small file helpers for tests on real temporary trees.

// Writes Data to Path, creating the folders above it; fails the running test when it cannot.
void WriteFile(const QString& Path, const QByteArray& Data);
// The file's contents, or "<missing>" when it cannot be read.
QByteArray ReadFile(const QString& Path);

// Every file and folder below Folder, links not followed: relative path -> contents ("<folder>" for a
// folder, "<link>" for a link).
QMap<QString, QByteArray> FolderTree(const QString& Folder);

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
