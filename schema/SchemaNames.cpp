/*
 * Joins schema names for SQL text and hands out two fixed table lists, each built on its first
 * call and then shared by reference for the program's life.
 */
#include "SchemaNames.h"

namespace Schema {
QString Qualified(QLatin1String Table, QLatin1String Column)
{
    // Nothing is quoted or escaped: Books and Name give "Books.Name".
    return Table + QLatin1Char('.') + Column;
}

const QStringList& TableNames()
{
    // CategoryEntryCounts stands last because a creation step makes it after the script.
    static const QStringList names = {
        BookmarkSets::Table,
        Books::Table,
        Categories::Table,
        CharSets::Table,
        MRULists::Table,
        Settings::Table,
        Templates::Table,
        QStringLiteral("Users"),
        TableIDs::Table,
        QStringLiteral("BookUsers"),
        Entries::Table,
        MRUListItems::Table,
        QStringLiteral("BookEntries"),
        Bookmarks::Table,
        EntryFiles::Table,
        QStringLiteral("EntryKeywords"),
        QStringLiteral("EntryUsers"),
        QStringLiteral("MRUEntries"),
        EntryItems::Table,
        CategoryEntryCounts::Table,
    };
    return names;
}

const QStringList& SearchIndexTables()
{
    static const QStringList names = {EntrySearchIndex::Table, EntryFileSearchIndex::Table};
    return names;
}
} // namespace Schema
