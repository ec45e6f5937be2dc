// The schema and seed rows, checked on databases made by the real creation routine.
#include "DatabaseCreator.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include "RecordCodes.h"
#include "SchemaNames.h"
#include "db/SqlDatabase.h"

#include <sqlite3.h>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Checks the tables, seed rows, templates, counters, foreign keys, length limits and collations of
// a newly made database by running SQL against it. The tests share the fixture's one connection,
// which SetUp opens before each test body, and reach it through small helpers: one runs a
// statement, one turns a failed statement into its error code, and two read results back as a
// number or a list of texts. Statements in a test build on the rows left by the ones before, so
// their order matters. Expected numbers are written out, so a deliberate change to the schema or
// the seeds must change them here too.
class SchemaTest : public FreshEnvTest
{
protected:
    void SetUp() override { Db.Open(TestDatabase::MakeFresh()); }

    // Values are matched to the question marks by position. The list counts from 0 and SQLite's
    // parameters from 1, hence the i + 1. An EDatabaseError is not caught here, so a setup
    // statement that fails ends the test instead of letting later checks run on missing rows.
    void Exec(const QString& sql, const QVariantList& values = {})
    {
        SqlStatement statement(Db, sql);
        for (int i = 0; i < values.size(); ++i)
            statement.Bind(i + 1, values.at(i));
        statement.Exec();
    }

    // The extended result code of a statement that must fail (0 when it ran).
    int Failure(const QString& sql, const QVariantList& values = {})
    {
        try {
            // Only EDatabaseError is turned into a code; any other exception passes through and
            // fails the test.
            Exec(sql, values);
        } catch (const EDatabaseError& error) {
            return error.Code();
        }
        return 0;
    }

    // Gives the first column of the first row, so it also serves for sums and for single stored
    // values such as a default. Further rows are not looked at; a query that may match several
    // rows needs its own count or a WHERE.
    qint64 Count(const QString& sql, const QVariantList& values = {})
    {
        SqlStatement statement(Db, sql);
        for (int i = 0; i < values.size(); ++i)
            statement.Bind(i + 1, values.at(i));
        EXPECT_TRUE(statement.Step()) << sql.toStdString();
        return statement.Int64(0);
    }

    // Collects the first column of every row in the order the query gives, so comparing with an
    // expected list checks the values, their order and the number of rows at once. No rows give an
    // empty list.
    QStringList Column(const QString& sql)
    {
        QStringList values;
        SqlStatement statement(Db, sql);
        while (statement.Step())
            values.append(statement.Text(0));
        return values;
    }

    SqlDatabase Db;
};

TEST_F(SchemaTest, CharSetsHold119RowsInNameOrderWithTheDuplicateAndNoBreakSpaces)
{
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM CharSets")), 119);
    // 119 rows but 118 distinct ones mean that exactly one row repeats another in all six columns.
    // The next check names that pair, so removing the duplicate or adding a second one is noticed.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT Name, Usercode, IEVersion, MinOS, "
                                   "CodePage, FamilyCodePage FROM CharSets)")),
              118);
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT count(*) FROM CharSets WHERE Name = 'IBM EBCDIC (Finland-Sweden-Euro)'")),
              2);
    // One Usercode stands for two different names here, so a Usercode alone does not always
    // identify a character set.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT count(DISTINCT Name) FROM CharSets WHERE Usercode = 'iso-2022-jp'")), 2);

    // Inserted in name order, so the list the program shows (ordered by Name) is the insert order.
    const QStringList byName = Column(QStringLiteral("SELECT Name FROM CharSets ORDER BY Name, rowid"));
    // The rowid as second sort key settles the order of the two rows with equal names; without it
    // their places would be left to SQLite.
    EXPECT_EQ(byName, Column(QStringLiteral("SELECT Name FROM CharSets ORDER BY rowid")));
    // Stops the test on a wrong size, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(byName.size(), 119);
    EXPECT_EQ(byName.first(), QStringLiteral("Arabic (ASMO 708)"));
    EXPECT_EQ(byName.last(), QStringLiteral("Western European (Windows)"));

    // IEVersion is "IE5" or "IE5," + U+00A0 + "IE4", never with a plain blank.
    const QString both = QStringLiteral("IE5,") + QChar(0x00A0) + QStringLiteral("IE4");
    const QStringList versions = Column(QStringLiteral("SELECT IEVersion FROM CharSets"));
    // 22 and 97 add up to the 119 rows, so no row holds a third spelling, such as one with a plain
    // blank.
    EXPECT_EQ(versions.count(both), 22);
    EXPECT_EQ(versions.count(QStringLiteral("IE5")), 97);
    EXPECT_EQ(Column(QStringLiteral("SELECT IEVersion FROM CharSets WHERE Name = 'Unicode (UTF-8)'")),
              QStringList{both});

    // Fingerprints of the numbers, so a changed code page shows.
    EXPECT_EQ(Count(QStringLiteral("SELECT sum(CodePage) FROM CharSets")), 2445448);
    // A sum changes when a single number does, but two changes that cancel out would slip through;
    // the row read below checks one pair of values exactly.
    EXPECT_EQ(Count(QStringLiteral("SELECT sum(FamilyCodePage) FROM CharSets")), 697636);

    SqlStatement row(Db,
                     QStringLiteral("SELECT Name, IEVersion, MinOS, CodePage, FamilyCodePage FROM CharSets "
                                    "WHERE Usercode = 'ISO-8859-1'"));
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Text(0), QStringLiteral("Western European (ISO)"));
    EXPECT_EQ(row.Text(1), QStringLiteral("IE5"));
    EXPECT_EQ(row.Text(2), QStringLiteral("Win95"));
    EXPECT_EQ(row.Int64(3), 28591);
    EXPECT_EQ(row.Int64(4), 1252);
    // A second step without a row proves that this Usercode occurs once, unlike iso-2022-jp above.
    EXPECT_FALSE(row.Step());
}

TEST_F(SchemaTest, DefaultRowsAreSeeded)
{
    // In SQL, joining with || gives NULL as soon as one part is NULL, so the match also shows that
    // none of these columns is NULL. Comparing with a list of one text shows that there is no
    // second row.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT Code || '|' || GUID || '|' || Name || '|' || Description "
                              "FROM BookmarkSets")),
        QStringList{QStringLiteral("1|F3BB0A2C-55AF-4BE7-973F-655C8C3FFF85|[Default]|This is the default "
                                   "bookmark set, automatically created by the application")});
    EXPECT_EQ(
        Column(QStringLiteral("SELECT Code || '|' || GUID || '|' || Name || '|' || Description || '|' || "
                              "Parent FROM Categories")),
        QStringList{QStringLiteral("1|3626C965-8A65-4101-B59A-B244C50C298F|[Default category]|This is the "
                                   "default category, automatically created by the application|0")});

    // The programs spell the list names in other letter case than the seeds.
    const struct
    {
        const char* name;
        int code;
    } lists[] = {{"source", 1}, {"keywords", 2}, {"Recent searches", 3}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        // The lookup leaves the comparison to the column's collation: "source" has to find its
        // list whatever the letter case of the seed. The codes matter because other rows refer to
        // a list by its number.
        EXPECT_EQ(
            Count(QStringLiteral("SELECT code FROM MRULists WHERE Name = ?"), {QString::fromUtf8(list.name)}),
            list.code);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MRULists")), 3);

    // LastId is the last code handed out, not the next one, so a counter seeded with 1000 gives
    // 1001 first. Only these four tables have a counter.
    EXPECT_EQ(Column(QStringLiteral("SELECT Tablename || '=' || LastId FROM s_TableIDs ORDER BY rowid")),
              (QStringList{QStringLiteral("Entries=1000"), QStringLiteral("Categories=1000"),
                           QStringLiteral("EntryFiles=1000"), QStringLiteral("BookmarkSets=1000")}));

    // The one user, with every permission and no stored password.
    SqlStatement user(Db, QStringLiteral("SELECT * FROM Users"));
    ASSERT_TRUE(user.Step());
    // Fixes the upper end of the loop below: a column added to Users fails here first, and the
    // loop must then be looked at again.
    ASSERT_EQ(user.ColumnCount(), 15);
    EXPECT_EQ(user.Int64(0), 1);
    EXPECT_EQ(user.Text(1), QStringLiteral("22F5CCD1-4985-4146-A055-DEDFB695CC2F"));
    EXPECT_EQ(user.Text(2), QStringLiteral("DEFAULT"));
    EXPECT_EQ(user.ColumnName(3), QStringLiteral("Password"));
    // The null check is needed on its own, because in Qt a null QString and an empty one compare
    // equal, so the text comparison below could not tell them apart.
    EXPECT_FALSE(user.IsNull(3));
    EXPECT_EQ(user.Text(3), QString());
    // Columns 4 to 14 are the eleven flags that follow the password; each must be 1.
    for (int column = 4; column < 15; ++column) {
        SCOPED_TRACE(user.ColumnName(column).toStdString());
        EXPECT_EQ(user.Int64(column), 1);
    }
    EXPECT_FALSE(user.Step());

    // Tables that must start without rows. SQL does not allow a table name as a bound parameter,
    // so the name is joined into the statement.
    for (const char* empty : {"Entries", "EntryFiles", "Bookmarks", "Books", "Settings", "MRUListItems",
                              "BookUsers", "EntryUsers", "BookEntries", "EntryKeywords", "MRUEntries"}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(empty)), 0);
    }
}

TEST_F(SchemaTest, TemplatesKeepTheirPlaceholdersOnTheirLines)
{
    // Fetches one template by its ID. The lambda returns a value, so it can't use the ASSERT
    // macros, which return nothing; value(0) gives an empty text for a missing template, and the
    // checks that follow fail instead of reading past the list.
    const auto text = [&](const char* id) {
        const QStringList found =
            Column(QStringLiteral("SELECT Text FROM Templates WHERE ID = '") + QString::fromUtf8(id) + u'\'');
        EXPECT_EQ(found.size(), 1) << id;
        return found.value(0);
    };
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Templates")), 4);
    // FetchTemplate compares the ID with the column's collation.
    EXPECT_EQ(text("html_export_body"), text("HTML_EXPORT_BODY"));

    const struct
    {
        const char* id;
        // Placeholders that must fill a whole line, with no blank or markup beside them.
        std::vector<const char*> alone;
        // Placeholders that must stand within a longer line.
        std::vector<const char*> inside;
    } templates[] = {
        {"HTML_EXPORT_BODY", {"%Auxiliary%", "%EntryRow%"}, {"%BackColor%", "%HTMLName%"}},
        {"BACKUP_HTML_EXPORT_BODY", {"%Auxiliary%", "%EntryRow%"}, {"%BackColor%", "%HTMLName%"}},
        {"HTML_EXPORT_ENTRY_ROW", {"%Comments%", "%Entryfiles%"}, {"%Entry_%", "%EntryTitle%", "%HTMLName%"}},
        {"BACKUP_HTML_EXPORT_ENTRY_ROW",
         {"%Comments%", "%Entryfiles%"},
         {"%Entry_%", "%EntryTitle%", "%HTMLName%"}},
    };
    for (const auto& entry : templates) {
        SCOPED_TRACE(entry.id);
        const QStringList lines = text(entry.id).split(u'\n');
        for (const char* placeholder : entry.alone) {
            const QString name = QString::fromUtf8(placeholder);
            EXPECT_TRUE(lines.contains(name)) << placeholder;
            // contains() above looks for a line equal to the placeholder, while filter() finds
            // each line that has it anywhere. One such line in all means that it appears nowhere
            // else in the template.
            EXPECT_EQ(lines.filter(name).size(), 1) << placeholder;
        }
        for (const char* placeholder : entry.inside) {
            const QStringList holding = lines.filter(QString::fromUtf8(placeholder));
            EXPECT_FALSE(holding.isEmpty()) << placeholder;
            // The reverse of the check above: some line holds the placeholder, but none consists
            // of it alone.
            EXPECT_FALSE(holding.contains(QString::fromUtf8(placeholder))) << placeholder;
        }
    }

    const QString body = text("HTML_EXPORT_BODY");
    for (const char* part :
         {"<title>Entries exported by Lorvane</title>", "function ToggleDiv(posting, action)",
          "function ToggleAll(action)", "javascript:ToggleAll('block')", "javascript:ToggleAll('none');",
          "%HTMLName%_files\\PlusSign.gif", "id=\"AutoNumber1\""})
        EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(
        text("HTML_EXPORT_ENTRY_ROW").contains(QStringLiteral("javascript:ToggleDiv('%Entry_%', 'none')")));

    // The earlier layout differs only in the two empty paragraphs above the table.
    QString backup = body;
    // Builds the expected backup text from the current body, so the long page need not be repeated
    // here. Any other edit to one of the two templates has to be made in both.
    backup.replace(QStringLiteral("<br>\n<br>\n<table"), QStringLiteral("<p></p>\n<p></p>\n<table"));
    // replace() leaves the text as it is when the pattern is not found. Without this check, two
    // identical templates would then pass the comparison below.
    EXPECT_NE(backup, body);
    EXPECT_EQ(text("BACKUP_HTML_EXPORT_BODY"), backup);
    EXPECT_EQ(text("BACKUP_HTML_EXPORT_ENTRY_ROW"), text("HTML_EXPORT_ENTRY_ROW"));
}

TEST_F(SchemaTest, CountersHandOutCodesFrom1001AndBlocks)
{
    // The names as the callers spell them; "bookmarksets" and "bookmarkSets" share one counter.
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("entries")), 1001);
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("categories")), 1001);
    // The first spelling draws 1001 and the second 1002; with a counter for each spelling both
    // would give 1001.
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("bookmarksets")), 1001);
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("bookmarkSets")), 1002);

    // A block of 5 from a counter at 1000 covers 1001 to 1005 and returns its first code, so the
    // next single draw gives 1006, which is first + 5.
    const int first = RecordCodes::ReserveNextRecIDs(Db, QStringLiteral("entryfiles"), 5);
    EXPECT_EQ(first, 1001);
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("EntryFiles")), first + 5);
    // A block of 0 returns the code that would come next, 1007, and leaves the counter alone; the
    // draw after it gets the same 1007.
    EXPECT_EQ(RecordCodes::ReserveNextRecIDs(Db, QStringLiteral("entryfiles"), 0), first + 6);
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("ENTRYFILES")), first + 6);
    EXPECT_EQ(RecordCodes::GetNextRecID(Db, QStringLiteral("Éntries")), 1002); // accents do not count either
    // Books has no row in s_TableIDs. A name without a counter is an error and does not start a
    // new one.
    EXPECT_THROW(RecordCodes::GetNextRecID(Db, QStringLiteral("Books")), EDatabaseError);
}

TEST_F(SchemaTest, CountedCodesMustBeGivenAndIdentitiesAreNeverReused)
{
    // Each statement leaves out Code. If SQLite filled it in, as it does for an INTEGER PRIMARY
    // KEY, a forgotten draw from the counter would go unnoticed.
    const char* counted[] = {
        "INSERT INTO Entries (GUID, Title) VALUES ('g', 't')",
        "INSERT INTO Categories (GUID, Name) VALUES ('g', 'n')",
        "INSERT INTO BookmarkSets (GUID, Name) VALUES ('g', 'n')",
        "INSERT INTO EntryFiles (Entry, Type, Name) VALUES (1, 1, 'n')",
    };
    for (const char* sql : counted) {
        SCOPED_TRACE(sql);
        // The entry that the EntryFiles row names does not exist either, but SQLite checks such a
        // key at the end of the statement, so the missing Code is reported first.
        EXPECT_EQ(Failure(QString::fromUtf8(sql)), SQLITE_CONSTRAINT_NOTNULL);
    }

    // Identity codes are filled in and, like the server's, never handed out twice.
    Exec(QStringLiteral("INSERT INTO Books (Name) VALUES ('one')"));
    const qint64 code = Db.LastInsertRowId();
    EXPECT_EQ(code, 1);
    Exec(QStringLiteral("DELETE FROM Books"));
    Exec(QStringLiteral("INSERT INTO Books (Name) VALUES ('two')"));
    // The table is empty at this point. A plain INTEGER PRIMARY KEY would start again at 1, and an
    // old reference to the deleted book could then point to the new one.
    EXPECT_GT(Db.LastInsertRowId(), code);
    Exec(QStringLiteral("INSERT INTO MRULists (Name) VALUES ('Another')"));
    // The three seeded lists have the codes 1 to 3.
    EXPECT_EQ(Db.LastInsertRowId(), 4);

    // Defaults.
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title) VALUES (1001, 'g', 't')"));
    // The entry has to be there before its bookmark, because the foreign key is checked at once.
    // Ordering is left out so that its default of 1 shows below.
    Exec(QStringLiteral("INSERT INTO Bookmarks (BookmarkSet, Entry) VALUES (1, 1001)"));
    Exec(QStringLiteral("INSERT INTO Categories (Code, GUID, Name) VALUES (1001, 'g', 'n')"));
    EXPECT_EQ(Count(QStringLiteral("SELECT PasswordProtected FROM Entries")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT Ordering FROM Bookmarks")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT Parent FROM Categories WHERE Code = 1001")), 0);
}

TEST_F(SchemaTest, DeletesCascadeOrAreRefusedAsTheKeysSay)
{
    // Two entries in the seeded category: 1001 is the one to delete, and 1002 shows that rows of
    // other entries stay. Between them they get three files and three bookmarks, two of each
    // belonging to 1001.
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title, Category) VALUES (1001, 'g', 'one', 1)"));
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title, Category) VALUES (1002, 'g', 'two', 1)"));
    Exec(QStringLiteral("INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (1001, 1001, 1, 'a.txt'), "
                        "(1002, 1001, 3, 'http://x'), (1003, 1002, 1, 'b.txt')"));
    Exec(QStringLiteral("INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (1001, 'g', 'mine')"));
    Exec(QStringLiteral(
        "INSERT INTO Bookmarks (BookmarkSet, Entry) VALUES (1, 1001), (1001, 1001), (1001, 1002)"));
    Exec(QStringLiteral("INSERT INTO EntryKeywords (Text, Entry) VALUES ('k', 1001)"));

    // A file of a missing entry is refused; a parent category that does not exist is not checked.
    EXPECT_EQ(Failure(QStringLiteral(
                  "INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (1009, 4711, 1, 'x')")),
              SQLITE_CONSTRAINT_FOREIGNKEY);
    Exec(QStringLiteral(
        "INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (1001, 'g', 'child', 4711)"));

    // Rows the programs never write still keep an entry from being deleted.
    Exec(QStringLiteral("INSERT INTO Books (Name) VALUES ('book')"));
    // One row in each of three tables whose keys refuse the delete instead of following it. User 1
    // is the seeded user, and the book inserted above got code 1.
    const char* blockers[] = {
        "INSERT INTO EntryUsers VALUES (1, 1001, 1, 1, 1, 1, 1)",
        "INSERT INTO MRUEntries VALUES (1, 1001, '2024-01-02 03:04:00')",
        "INSERT INTO BookEntries (Book, Entry, Caption, Ordering) VALUES (1, 1001, 'c', 1)",
    };
    for (const char* blocker : blockers) {
        SCOPED_TRACE(blocker);
        Exec(QString::fromUtf8(blocker));
        EXPECT_EQ(Failure(QStringLiteral("DELETE FROM Entries WHERE Code = 1001")),
                  SQLITE_CONSTRAINT_FOREIGNKEY);
        // Both files are still there: a refused delete is undone as a whole, including rows that
        // the cascade had already reached.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EntryFiles WHERE Entry = 1001")), 2);
        // All three tables are cleared in each round, so the next refusal can only come from the
        // next blocker, and the delete after the loop finds nothing in its way.
        Exec(QStringLiteral("DELETE FROM EntryUsers"));
        Exec(QStringLiteral("DELETE FROM MRUEntries"));
        Exec(QStringLiteral("DELETE FROM BookEntries"));
    }

    // An entry takes its files, bookmarks and keywords with it.
    Exec(QStringLiteral("DELETE FROM Entries WHERE Code = 1001"));
    // Of the three files, only 1003 of entry 1002 is left, and of the three bookmarks only the one
    // of entry 1002 in set 1001. The sets themselves stay.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EntryFiles")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Bookmarks")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EntryKeywords")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM BookmarkSets")), 2);

    // A category that entries refer to cannot go.
    EXPECT_EQ(Failure(QStringLiteral("DELETE FROM Categories WHERE Code = 1")), SQLITE_CONSTRAINT_FOREIGNKEY);
    // Moves the remaining entry to the category 1001 added above; with nothing left referring to
    // category 1, the same delete now succeeds.
    Exec(QStringLiteral("UPDATE Entries SET Category = 1001"));
    Exec(QStringLiteral("DELETE FROM Categories WHERE Code = 1"));

    // A bookmark set's code change moves its bookmarks; deleting the set deletes them.
    Exec(QStringLiteral("UPDATE BookmarkSets SET Code = 1005 WHERE Code = 1001"));
    // The remaining bookmark was never updated directly; the key carried the new code 1005 over to
    // it.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Bookmarks WHERE BookmarkSet = 1005")), 1);
    Exec(QStringLiteral("DELETE FROM BookmarkSets WHERE Code = 1005"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Bookmarks")), 0);
    // Deleting a set removes the bookmarks but never the entries they point to.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM Entries")), 1);

    // An MRU list takes its items with it, and so does their user.
    Exec(QStringLiteral(
        "INSERT INTO MRUListItems (MRUList, aUser, Text) VALUES (1, 1, 'a'), (2, 1, 'b'), (2, NULL, "
        "'c')"));
    // Removes item 'a' with its list; 'b' and 'c' belong to list 2 and stay.
    Exec(QStringLiteral("DELETE FROM MRULists WHERE code = 1"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MRUListItems")), 2);
    Exec(QStringLiteral("DELETE FROM Users"));
    // Item 'b' goes with user 1. Item 'c' has no user, and a NULL key refers to no row, so the
    // cascade does not reach it.
    EXPECT_EQ(Column(QStringLiteral("SELECT Text FROM MRUListItems")), QStringList{QStringLiteral("c")});
}

TEST_F(SchemaTest, OverLongTextsAreRefused)
{
    // Entry 900 and the book are the parents that some rows below refer to; without them the
    // inserts would fail on a foreign key and never show the length check. List 1 and user 1 are
    // seeded.
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title) VALUES (900, 'g', 't')"));
    Exec(QStringLiteral("INSERT INTO Books (Name) VALUES ('b')"));
    // A valid row of each table; the column under test replaces its value.
    const std::map<QString, std::vector<std::pair<QString, QVariant>>> rows = {
        {QStringLiteral("BookmarkSets"), {{u"Code"_s, 500}, {u"GUID"_s, u"g"_s}, {u"Name"_s, u"n"_s}}},
        {QStringLiteral("Books"), {{u"Name"_s, u"n"_s}}},
        {QStringLiteral("Categories"), {{u"Code"_s, 500}, {u"GUID"_s, u"g"_s}, {u"Name"_s, u"n"_s}}},
        {QStringLiteral("CharSets"), {{u"Name"_s, u"n"_s}}},
        {QStringLiteral("MRULists"), {{u"Name"_s, u"n"_s}}},
        {QStringLiteral("Settings"),
         {{u"_User"_s, u"ALL"_s}, {u"Computer"_s, u"ALL"_s}, {u"_Key"_s, u"k"_s}}},
        {QStringLiteral("Templates"), {{u"ID"_s, u"i"_s}, {u"Text"_s, u"t"_s}}},
        {QStringLiteral("Users"),
         {{u"GUID"_s, u"g"_s},
          {u"Name"_s, u"n"_s},
          {u"Password"_s, u""_s},
          {u"IsAdmin"_s, 0},
          {u"Permit_Entry_List"_s, 0},
          {u"Permit_Entry_View"_s, 0},
          {u"Permit_Entry_Edit"_s, 0},
          {u"Permit_Entry_Add"_s, 0},
          {u"Permit_Entry_Delete"_s, 0},
          {u"Permit_Book_List"_s, 0},
          {u"Permit_Book_View"_s, 0},
          {u"Permit_Book_Edit"_s, 0},
          {u"Permit_Book_Add"_s, 0},
          {u"Permit_Book_Delete"_s, 0}}},
        {QStringLiteral("s_TableIDs"), {{u"Tablename"_s, u"t"_s}, {u"LastId"_s, 0}}},
        {QStringLiteral("Entries"), {{u"Code"_s, 500}, {u"GUID"_s, u"g"_s}, {u"Title"_s, u"t"_s}}},
        {QStringLiteral("MRUListItems"), {{u"MRUList"_s, 1}, {u"aUser"_s, 1}, {u"Text"_s, u"t"_s}}},
        {QStringLiteral("BookEntries"), {{u"Book"_s, 1}, {u"Caption"_s, u"c"_s}, {u"Ordering"_s, 1}}},
        {QStringLiteral("EntryFiles"),
         {{u"Code"_s, 500}, {u"Entry"_s, 900}, {u"Type"_s, 1}, {u"Name"_s, u"n"_s}}},
        {QStringLiteral("EntryKeywords"), {{u"Text"_s, u"t"_s}, {u"Entry"_s, 900}}},
    };
    // The longest text each column accepts, in characters. A table named here also needs a row in
    // the map above, because rows.at() throws for an unknown one.
    const struct
    {
        const char* table;
        const char* column;
        int length;
    } limits[] = {
        {"BookmarkSets", "GUID", 36},
        {"BookmarkSets", "Name", 100},
        {"BookmarkSets", "Description", 180},
        {"Books", "Name", 120},
        {"Categories", "GUID", 36},
        {"Categories", "Name", 60},
        {"Categories", "Description", 255},
        {"CharSets", "Name", 50},
        {"CharSets", "Usercode", 50},
        {"CharSets", "IEVersion", 20},
        {"CharSets", "MinOS", 20},
        {"MRULists", "Name", 100},
        {"Settings", "_User", 64},
        {"Settings", "Computer", 64},
        {"Settings", "_Key", 255},
        {"Templates", "ID", 40},
        {"Users", "GUID", 36},
        {"Users", "Name", 60},
        {"Users", "Password", 15},
        {"s_TableIDs", "Tablename", 50},
        {"Entries", "GUID", 36},
        {"Entries", "Title", 140},
        {"Entries", "Keywords", 140},
        {"Entries", "Source", 30},
        {"MRUListItems", "Text", 80},
        {"BookEntries", "Caption", 120},
        {"EntryFiles", "Name", 150},
        {"EntryKeywords", "Text", 100},
    };
    // Every length check of the schema is in the list above.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT sum((length(sql) - length(replace(sql, 'CHECK (length(', ''))) / 14) "
                             "FROM sqlite_schema")),
        qint64(std::size(limits)));

    // The count above takes the text "CHECK (length(" out of each stored statement and divides the
    // lost characters by its 14. It therefore finds only checks spelled exactly like that, and a
    // new one needs its line in the list. Each limit is then tried once at its full length and
    // once a character over.
    for (const auto& limit : limits) {
        const QString table = QString::fromUtf8(limit.table);
        const QString column = QString::fromUtf8(limit.column);
        SCOPED_TRACE(QString(table + u'.' + column).toStdString());
        // Inserts one row with the given text in the column under test and returns the error code,
        // 0 for success. For CharSets.Usercode the statement becomes INSERT INTO CharSets
        // (Usercode,Name) VALUES (?,?).
        const auto insert = [&](const QString& text) {
            QStringList columns{column};
            QStringList marks{QStringLiteral("?")};
            QVariantList values{text};
            // Adds the rest of the valid row but skips the column under test, which would
            // otherwise be listed twice. The names are compared exactly, so both tables above must
            // spell them alike.
            for (const auto& [name, value] : rows.at(table))
                if (name != column) {
                    columns.append(name);
                    marks.append(QStringLiteral("?"));
                    values.append(value);
                }
            // Takes each trial row back, so the same code 500 and the same names can be used again
            // for the next limit.
            Exec(QStringLiteral("SAVEPOINT probe"));
            const int code = Failure(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, columns.join(u','), marks.join(u',')),
                                     values);
            Exec(QStringLiteral("ROLLBACK TO probe"));
            // ROLLBACK TO undoes the row but keeps the savepoint open; the release closes it, so
            // that savepoints do not pile up from one call to the next.
            Exec(QStringLiteral("RELEASE probe"));
            return code;
        };
        // Lengths count characters, not bytes.
        EXPECT_EQ(insert(QString(limit.length, QChar(0x00E9))), 0);
        // One character more must be refused by the length check itself: for Categories.Name, 60
        // characters pass and 61 fail. A different error code would mean that the row is wrong in
        // some other way.
        EXPECT_EQ(insert(QString(limit.length + 1, u'x')), SQLITE_CONSTRAINT_CHECK);
    }
    try {
        // Leaves out the user, who is optional. The point here is the message: SQLite puts the
        // name of a failed CHECK constraint in it, so the constraint has to keep this name.
        Exec(QStringLiteral("INSERT INTO MRUListItems (MRUList, Text) VALUES (1, ?)"), {QString(81, u'x')});
        // Reached only when the insert did not throw, so a missing check can't pass silently.
        ADD_FAILURE() << "an 81-character MRU item was stored";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("CK_MRUListItems_Text"))) << error.what();
    }
}

TEST_F(SchemaTest, TextsCompareIgnoringCaseAndAccentsDatesDoNot)
{
    // Every text and memo column carries the collation; dates compare as plain text.
    const QStringList dates{QStringLiteral("DateCreated"), QStringLiteral("DateModified"),
                            QStringLiteral("aDate")};
    int textColumns = 0;
    for (const QString& table : Schema::TableNames()) {
        SqlStatement info(Db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.Bind(1, table);
        while (info.Step()) {
            const QString column = info.Text(0);
            const char* collation = nullptr;
            // Asks SQLite for the collation that the column really has. ASSERT is needed, because
            // after a failure there would be no collation to compare.
            ASSERT_EQ(sqlite3_table_column_metadata(Db.Handle(), nullptr, table.toUtf8().constData(),
                                                    column.toUtf8().constData(), nullptr, &collation, nullptr,
                                                    nullptr, nullptr),
                      SQLITE_OK);
            SCOPED_TRACE(QString(table + u'.' + column).toStdString());
            const QString type = info.Text(1);
            if (type == QLatin1String("TEXT") || type == QLatin1String("CLOB") ||
                type == QLatin1String("DATETEXT")) {
                ++textColumns;
                // Works both ways: a DATETEXT column must be in the list of dates, and a column in
                // that list must not have any other text type.
                EXPECT_EQ(type == QLatin1String("DATETEXT"), dates.contains(column));
                // BINARY is what SQLite uses for a column declared without a collation, so a text
                // column whose collation was forgotten shows up here.
                EXPECT_STREQ(collation, dates.contains(column) ? "BINARY" : "LV_CI_AI");
            } else
                EXPECT_TRUE(info.Text(1) == QLatin1String("INTEGER") ||
                            info.Text(1) == QLatin1String("INT") || info.Text(1) == QLatin1String("BLOB"))
                    << info.Text(1).toStdString();
        }
    }
    // A new text column has to raise this number, even if its collation is right.
    EXPECT_EQ(textColumns, 37);

    Exec(QStringLiteral("INSERT INTO MRUListItems (MRUList, aUser, Text) VALUES (2, 1, 'Résumé')"));
    Exec(QStringLiteral("INSERT INTO Settings (_User, Computer, _Key, _Values) VALUES ('ALL', 'ALL', "
                        "'Software\\Lorvane\\Mail', 'Host=x')"));
    // The values are UTF-16 literals and are bound as parameters, so each comparison uses the
    // collation of the column on its left.
    const struct
    {
        const char* sql;
        const char16_t* value;
        qint64 count;
    } lookups[] = {
        {"SELECT count(*) FROM MRUListItems WHERE Text = ?", u"resume", 1},
        {"SELECT count(*) FROM MRUListItems WHERE Text = ?", u"RESUMES", 0},
        {"SELECT count(*) FROM MRUListItems WHERE Text LIKE ?", u"rés%", 1},
        {"SELECT count(*) FROM Settings WHERE _Key = ?", u"SOFTWARE\\lorvane\\MAIL", 1},
        {"SELECT count(*) FROM CharSets WHERE Name = ?", u"unicode (utf-8)", 1},
        {"SELECT count(*) FROM Users WHERE Name = ?", u"default", 1},
        {"SELECT count(*) FROM Categories WHERE Name = ?", u"[DEFAULT CATEGORY]", 1},
    };
    // "resume" finds 'Résumé', while "RESUMES" has a letter more and must not, which shows that
    // the collation compares whole texts. The LIKE pattern keeps its accent, so that line shows
    // only the prefix match and the letter case.
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup.sql);
        EXPECT_EQ(Count(QString::fromUtf8(lookup.sql), {QString::fromUtf16(lookup.value)}), lookup.count);
    }

    // The unique pairs of the permission and recent-entry tables.
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title) VALUES (1001, 'g', 't')"));
    // The book gets code 1 in the empty table, which the BookUsers row below refers to.
    Exec(QStringLiteral("INSERT INTO Books (Name) VALUES ('b')"));
    const char* pairs[] = {
        "INSERT INTO EntryUsers VALUES (1, 1001, 1, 1, 1, 1, 1)",
        "INSERT INTO BookUsers VALUES (1, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO MRUEntries VALUES (1, 1001, '2024-01-02 03:04:00')",
    };
    for (const char* sql : pairs) {
        SCOPED_TRACE(sql);
        Exec(QString::fromUtf8(sql));
        // Running the same statement twice must fail the second time. SQLite has a separate
        // extended code for primary keys, so the pairs have to be kept by a UNIQUE constraint or
        // index for this code to appear.
        EXPECT_EQ(Failure(QString::fromUtf8(sql)), SQLITE_CONSTRAINT_UNIQUE);
    }
}
} // namespace
