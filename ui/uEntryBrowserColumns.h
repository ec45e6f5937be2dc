#pragma once

// The columns of the search result that the parts of the entry browser read (fEntryBrowser.cpp,
// fEntryBrowserRows.cpp, fEntryBrowserCommands.cpp).

#include <QString>

namespace EntryResultColumns {
inline const QString Code = QStringLiteral("code");
inline const QString Category = QStringLiteral("category");
inline const QString Title = QStringLiteral("Title");
inline const QString Keywords = QStringLiteral("Keywords");
inline const QString PasswordProtected = QStringLiteral("PasswordProtected");
inline const QString Source = QStringLiteral("source");
inline const QString Comments = QStringLiteral("Comments");
inline const QString DateCreated = QStringLiteral("DateCreated");
} // namespace EntryResultColumns
