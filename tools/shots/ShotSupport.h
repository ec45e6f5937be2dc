#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

// What every group of pictures shares: a scratch world to run a program's windows in, and the shooter
// that writes the pictures.

// An environment variable set for the while, then put back.
class TScopedVariable final
{
public:
    TScopedVariable(const char* Name, const QString& Value);
    ~TScopedVariable();
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// Fresh data and config folders (LORVANE_HOME, XDG_CONFIG_HOME) and a runtime folder for the while, so
// the user's own database, settings and running copy are never touched.
class TScratchWorld final
{
public:
    TScratchWorld();
    TScratchWorld(const TScratchWorld&) = delete;
    TScratchWorld& operator=(const TScratchWorld&) = delete;

    QString Folder(const QString& Name) const { return FTemp.filePath(Name); }
    // Where a program of this world keeps its single-instance lock.
    QString RuntimeFolder() const { return Folder(QStringLiteral("runtime")); }

private:
    QTemporaryDir FTemp;
    TScopedVariable FHome;
    TScopedVariable FConfig;
};

// Told of every window just before its picture is taken, with the picture's file name: a test looks at
// the windows as they are drawn.
using TShotInspector = std::function<void(QWidget& Window, const QString& Name)>;

// Writes pictures of widgets into one folder as PNG files and keeps their names in order.
class TShooter final
{
public:
    // Creates Folder when missing; throws Exception when it cannot.
    explicit TShooter(QString Folder, TShotInspector Inspector = {});

    // Renders Widget (after the layout work the event loop would do before it paints) into
    // Folder/Name; throws Exception when the file cannot be written.
    void Shoot(QWidget& Widget, const QString& Name);

    const QString& Folder() const noexcept { return FFolder; }
    const QStringList& Written() const noexcept { return FWritten; }

private:
    QString FFolder;
    TShotInspector FInspector;
    QStringList FWritten;
};
