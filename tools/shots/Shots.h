#pragma once

#include <QString>
#include <QStringList>

// Every window and dialog of the programs rendered offscreen into Folder as PNG files: the database
// wizard's pages, the main program over a demo database, and the uninstaller. Answers the files written,
// in that order; throws Exception when a picture cannot be taken. A new window gets its picture in the
// group of its program.
QStringList ShootAll(const QString& Folder);
