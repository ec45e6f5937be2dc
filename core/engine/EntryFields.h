#pragma once

// The columns of the Entries row and of the EntryFiles rows as record-set field names, the one list
// the engine and the forms that read its record sets (the entry browser's search result) share.

#include "SchemaNames.h"

#include <QString>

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
