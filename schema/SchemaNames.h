#pragma once

#include <QLatin1String>
#include <QStringList>

// The names of the Lorvane schema as statements spell them, each once: every table, and the columns
// that the program's statements name. The schema script (sql/) creates them; names compare
// ignoring letter case in SQL, so these spellings are the script's own.
namespace Schema {
namespace BookmarkSets {
// The table's name is also the name of its counter of codes (s_TableIDs).
inline constexpr QLatin1String Table("BookmarkSets");
inline constexpr QLatin1String Code("Code");
inline constexpr QLatin1String Guid("GUID");
inline constexpr QLatin1String Name("Name");
inline constexpr QLatin1String Description("Description");
} // namespace BookmarkSets

namespace Bookmarks {
inline constexpr QLatin1String Table("Bookmarks");
inline constexpr QLatin1String Code("Code");
inline constexpr QLatin1String BookmarkSet("BookmarkSet");
inline constexpr QLatin1String Entry("Entry");
inline constexpr QLatin1String Ordering("Ordering");
} // namespace Bookmarks

namespace Books {
inline constexpr QLatin1String Table("Books");
inline constexpr QLatin1String Name("Name");
} // namespace Books

namespace BookEntries {
inline constexpr QLatin1String Table("BookEntries");
inline constexpr QLatin1String Ordering("Ordering");
} // namespace BookEntries

namespace Categories {
inline constexpr QLatin1String Table("Categories");
inline constexpr QLatin1String Code("Code");
inline constexpr QLatin1String Guid("GUID");
inline constexpr QLatin1String Name("Name");
inline constexpr QLatin1String Description("Description");
inline constexpr QLatin1String Parent("Parent");
// Not a column: the number of entries of each category, which the gateway's categories request adds.
inline constexpr QLatin1String Occurences("Occurences");
} // namespace Categories

namespace CharSets {
inline constexpr QLatin1String Table("CharSets");
inline constexpr QLatin1String Name("Name");
inline constexpr QLatin1String Usercode("Usercode");
} // namespace CharSets

// The number of entries of each category that has entries, kept by triggers on the entries.
namespace CategoryEntryCounts {
inline constexpr QLatin1String Table("CategoryEntryCounts");
inline constexpr QLatin1String Category("Category");
inline constexpr QLatin1String Entries("Entries");
} // namespace CategoryEntryCounts

namespace Entries {
inline constexpr QLatin1String Table("Entries");
inline constexpr QLatin1String Code("Code");
inline constexpr QLatin1String Category("Category");
inline constexpr QLatin1String DateCreated("DateCreated");
inline constexpr QLatin1String DateModified("DateModified");
inline constexpr QLatin1String Title("Title");
inline constexpr QLatin1String Keywords("Keywords");
inline constexpr QLatin1String PasswordProtected("PasswordProtected");
inline constexpr QLatin1String Source("Source");
inline constexpr QLatin1String Comments("Comments");
inline constexpr QLatin1String Guid("GUID");
} // namespace Entries

namespace EntryFiles {
inline constexpr QLatin1String Table("EntryFiles");
inline constexpr QLatin1String Code("Code");
inline constexpr QLatin1String Entry("Entry");
inline constexpr QLatin1String Type("Type");
inline constexpr QLatin1String Name("Name");
inline constexpr QLatin1String FileSize("FileSize");
} // namespace EntryFiles

namespace EntryItems {
inline constexpr QLatin1String Table("EntryItems");
inline constexpr QLatin1String Entry("Entry");
inline constexpr QLatin1String Items("Items");
} // namespace EntryItems

// The search index: trigram indexes over the folded searched texts of the entries (the row is the
// entry's code) and over the folded names of the entry files (the row is the file's code). A table's
// own name as a column name takes its commands ("rebuild", "optimize") and its MATCH.
namespace EntrySearchIndex {
inline constexpr QLatin1String Table("EntrySearchIndex");
inline constexpr QLatin1String Title("Title");
inline constexpr QLatin1String Keywords("Keywords");
inline constexpr QLatin1String Comments("Comments");
inline constexpr QLatin1String Source("Source");
} // namespace EntrySearchIndex

namespace EntryFileSearchIndex {
inline constexpr QLatin1String Table("EntryFileSearchIndex");
inline constexpr QLatin1String Name("Name");
} // namespace EntryFileSearchIndex

namespace MRULists {
inline constexpr QLatin1String Table("MRULists");
inline constexpr QLatin1String Code("code");
inline constexpr QLatin1String Name("Name");
} // namespace MRULists

namespace MRUListItems {
inline constexpr QLatin1String Table("MRUListItems");
inline constexpr QLatin1String Code("code");
inline constexpr QLatin1String User("aUser");
inline constexpr QLatin1String MRUList("MRUList");
inline constexpr QLatin1String Text("Text");
} // namespace MRUListItems

namespace Settings {
inline constexpr QLatin1String Table("Settings");
inline constexpr QLatin1String User("_User");
inline constexpr QLatin1String Computer("Computer");
inline constexpr QLatin1String Key("_Key");
inline constexpr QLatin1String Values("_Values");
} // namespace Settings

namespace TableIDs {
inline constexpr QLatin1String Table("s_TableIDs");
inline constexpr QLatin1String TableName("Tablename");
inline constexpr QLatin1String LastId("LastId");
} // namespace TableIDs

namespace Templates {
inline constexpr QLatin1String Table("Templates");
inline constexpr QLatin1String Id("ID");
inline constexpr QLatin1String Text("Text");
} // namespace Templates

// A column named with its table, "Table.Column".
QString Qualified(QLatin1String Table, QLatin1String Column);

// Every table of the schema, in the order the script creates them.
const QStringList& TableNames();
// The virtual tables of the search index (EntrySearchIndex, EntryFileSearchIndex), made after the
// script.
const QStringList& SearchIndexTables();
} // namespace Schema
