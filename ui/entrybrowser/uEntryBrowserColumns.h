#pragma once

// The columns of the search result that the parts of the entry browser read (fEntryBrowser.cpp,
// fEntryBrowserRows.cpp, fEntryBrowserCommands.cpp), named as the schema names them.

#include "SchemaNames.h"

#include <QString>

namespace EntryResultColumns {
inline const QString Code = Schema::Entries::Code;
inline const QString Category = Schema::Entries::Category;
inline const QString Title = Schema::Entries::Title;
inline const QString Keywords = Schema::Entries::Keywords;
inline const QString PasswordProtected = Schema::Entries::PasswordProtected;
inline const QString Source = Schema::Entries::Source;
inline const QString Comments = Schema::Entries::Comments;
inline const QString DateCreated = Schema::Entries::DateCreated;
} // namespace EntryResultColumns
