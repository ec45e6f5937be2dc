#pragma once

// What the pictures of the windows share: temporary data and config folders, and writing a picture.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QWidget;

// An environment variable set for the while, then put back.
class ScopedVariable
{
public:
    ScopedVariable(const char* Name, const QString& Value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// Fresh data and config folders for the while, so the user's own database is never touched.
class ScratchWorld
{
public:
    ScratchWorld();

private:
    QTemporaryDir FTemp;
    ScopedVariable FHome;
    ScopedVariable FConfig;
};

// Writes Widget, as it paints after the layout work the event loop would do first, into Folder as
// Name; answers the file. Throws Exception when it cannot be written.
QString SaveShot(QWidget& Widget, const QString& Folder, const QString& Name);
