#pragma once

// Helpers the parts of the entry engine share; not for use outside core/engine.

#include "EntryFields.h"

#include <QString>
#include <QStringList>

class TdmMain;
class TEventAssistant;

namespace EngineSupport {
// The main module's capture of drops and pastes; raises Exception when it does not exist.
TEventAssistant& DropCapture(TdmMain& Main);
// Folder/Name, for a name that is one path component; raises Exception for any other name.
QString PathInFolder(const QString& Folder, const QString& Name);
QString WithTrailingSlash(const QString& Folder);
// The files below Folder, recursively, with their full paths (folders not listed), appended to Files
// in name order; answers their size.
qint64 FilesBelow(const QString& Folder, QStringList& Files);
} // namespace EngineSupport
