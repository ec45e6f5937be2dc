#pragma once

#include "ShotSupport.h"

#include <QString>
#include <QStringList>

// Every window and dialog of the programs rendered offscreen into Folder as PNG files: the database
// wizard's pages, the main program over a demo database, and the uninstaller. Answers the files written,
// in that order; throws Exception when a picture cannot be taken. A new window gets its picture in the
// group of its program. Inspector, when given, is told of each window before its picture is taken.
QStringList ShootAll(const QString& Folder, TShotInspector Inspector = {});
