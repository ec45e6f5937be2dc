#pragma once

// Helpers the parts of the entry engine share; not for use outside core/engine.

#include "SchemaNames.h"

#include <QString>
#include <QStringList>

class TdmDB;
class TdmMain;
class TEventAssistant;

namespace EngineSupport {
// The columns of the Entries row and of the EntryFiles rows, as record-set field names.
namespace EntryFields {
inline const QString Code = Schema::Entries::Code;
inline const QString DateCreated = Schema::Entries::DateCreated;
inline const QString DateModified = Schema::Entries::DateModified;
inline const QString Title = Schema::Entries::Title;
inline const QString Keywords = Schema::Entries::Keywords;
inline const QString Category = Schema::Entries::Category;
inline const QString PasswordProtected = Schema::Entries::PasswordProtected;
inline const QString Source = Schema::Entries::Source;
inline const QString Comments = Schema::Entries::Comments;
inline const QString Guid = Schema::Entries::Guid;
} // namespace EntryFields

namespace FileFields {
inline const QString Code = Schema::EntryFiles::Code;
inline const QString Entry = Schema::EntryFiles::Entry;
inline const QString Type = Schema::EntryFiles::Type;
inline const QString Name = Schema::EntryFiles::Name;
inline const QString FileSize = Schema::EntryFiles::FileSize;
} // namespace FileFields

// The main data module; raises Exception when it does not exist.
TdmMain& MainModule();
// The main module's capture of drops and pastes; raises Exception when it does not exist.
TEventAssistant& DropCapture(TdmMain& Main);
// The entry storage module; raises Exception when it does not exist.
TdmDB& Storage();
// Folder/Name, for a name that is one path component; raises Exception for any other name.
QString PathInFolder(const QString& Folder, const QString& Name);
QString WithTrailingSlash(const QString& Folder);
// The files below Folder, recursively, with their full paths (folders not listed), appended to Files
// in name order; answers their size.
qint64 FilesBelow(const QString& Folder, QStringList& Files);
} // namespace EngineSupport
