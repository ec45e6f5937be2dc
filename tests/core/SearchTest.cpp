/*
 * Searches a small set of entries and files through the gateway, once by reading the rows and once
 * through the full-text index, and requires both ways to find the same entries. The fixture writes
 * the rows, and its Search method sets the index switch, records the SQL statements and reduces
 * the reply to sorted codes, the files and whether the index was asked. Further tests cover very
 * long key lists, the fields of the reply, the index after inserts, updates, deletes and a failed
 * apply, and an older database that gets its index on opening.
 */
#include "GatewayFixture.h"

#include "SchemaUpgrade.h"
#include "dMainVL.h"
#include "dServerDataVL.h"

#include <QDate>

using namespace Qt::StringLiterals;

#include <algorithm>

namespace {
using Field = TVeltraneSearchOptions::TSearchInField;

// A small knowledge base whose texts tell the rules of a search apart.
class SearchTest : public GatewayTest
{
protected:
    // Expected results throughout the fixture's tests depend on these rows, so a new word or file
    // name can change cases far below. Alpha, for instance, is in the comments of 1002, in the
    // keywords of 1003 and in file names of 1001, 1006 and 1007.
    void SetUp() override
    {
        GatewayTest::SetUp();
        AddCategory(1001, QStringLiteral("Recipes"), 0);
        AddCategory(1002, QStringLiteral("Desserts"), 1001);
        AddCategory(1003, QStringLiteral("Travel"), 0);
        // The first two dates lie one minute apart on either side of midnight, which is what the
        // date range cases need. The title of 1005 ends in a blank on purpose. Entries 1003 and
        // 1005 use category 1, which is not among those added above.
        struct Row
        {
            int code;
            const char16_t* title;
            const char16_t* keywords;
            const char16_t* comments;
            const char16_t* source;
            int category;
            const char* created;
        } rows[] = {
            {1001, u"Café au lait", u"drinks, morning", u"A strong coffee with milk.", u"Le Monde", 1001,
             "2024-03-04 23:59:00"},
            {1002, u"Straße nach Zürich", u"travel", u"Alpha and beta routes.", nullptr, 1003,
             "2024-03-05 00:00:00"},
            {1003, u"Invoice #12 paid", u"alpha", nullptr, u"web", 1, "2024-03-06 12:00:00"},
            {1004, u"O'Brien's pie", u"beta", u"Use 50% sugar", nullptr, 1002, "2024-03-07 08:00:00"},
            {1005, u"Hello ", u"hash # tag", nullptr, nullptr, 1, "2024-03-08 09:00:00"},
            {1006, u"azz and bzz", nullptr, nullptr, nullptr, 1003, "2024-03-09 10:00:00"},
            {1007, u"Gamma", nullptr, nullptr, nullptr, 1001, "2024-03-10 11:00:00"},
        };
        // A null pointer becomes an invalid QVariant and so a NULL in the row, not an empty text.
        // The searches thus also meet columns without a value.
        const auto text = [](const char16_t* t) { return t ? QVariant(QString::fromUtf16(t)) : QVariant(); };
        // Parameter 2 is used twice, so each entry is created and modified at the same moment.
        for (const Row& r : rows)
            Exec(
                QStringLiteral("INSERT INTO Entries (Code, GUID, DateCreated, DateModified, Title, Keywords, "
                               "Comments, Source, Category) VALUES (?1, 'G', ?2, ?2, ?3, ?4, ?5, ?6, ?7)"),
                {r.code, QString::fromLatin1(r.created), text(r.title), text(r.keywords), text(r.comments),
                 text(r.source), r.category});
        // The counter is raised before use, so the eight files get the codes 2001 to 2008.
        int file = 2000;
        for (const auto& [entry, name] :
             {std::pair{1001, "alpha.txt"}, std::pair{1001, "menu.doc"}, std::pair{1002, "route.pdf"},
              std::pair{1003, "notes.txt"}, std::pair{1004, "zeta.pdf"}, std::pair{1006, "gamma_alpha.txt"},
              std::pair{1006, "beta.doc"}, std::pair{1007, "alpha_beta.pdf"}})
            AddEntryFile(++file, entry, QString::fromLatin1(name));
    }

    // All categories has to be switched on, because a new record has it off with an empty list,
    // and that finds nothing. The search-in flags stay at titles, keywords and comments; file
    // names, source and category names are for the test to add.
    static TVeltraneSearchOptions Options(const QString& keys)
    {
        TVeltraneSearchOptions options;
        options.FKeys = keys;
        options.FSearchAllCategories = true;
        return options;
    }

    struct Outcome
    {
        // The gateway answers 0 for a search that ran and 2 for keys that do not parse, so -1
        // cannot be mistaken for a reply.
        int Result = -1;
        QList<int> Codes; // sorted
        bool ThroughIndex = false;
        TDataPacket Files;
    };

    // Runs one search and checks the shape of the reply on the way. A result other than 0 must
    // come with two null packets and without any SQL, and the outcome then keeps its empty lists.
    Outcome Search(const TVeltraneSearchOptions& options, bool useIndex)
    {
        // The switch stays set on the gateway after the call, so each search sets it anew and does
        // not depend on the one before.
        Gateway.SetSearchIndexUsed(useIndex);
        // The trace has to exist before the search, as it is the only evidence of which way the
        // rows were found.
        StatementTrace trace(Gateway.GetConnection());
        const QVariantList reply = Gateway.SearchEntries(0, options, nullptr);
        Outcome outcome;
        EXPECT_EQ(reply.size(), 3);
        outcome.Result = reply.value(0).toInt();
        if (outcome.Result != 0) {
            EXPECT_TRUE(reply.value(1).isNull());
            EXPECT_TRUE(reply.value(2).isNull());
            EXPECT_TRUE(trace.Statements().isEmpty()) << "no statement runs for keys that do not parse";
            return outcome;
        }
        for (const QVariant& code : ColumnValues(PacketAt(reply, 1), QStringLiteral("Code")))
            outcome.Codes.append(code.toInt());
        // Sorted so that cases compare which entries were found and not the order the database
        // returned them in.
        std::sort(outcome.Codes.begin(), outcome.Codes.end());
        outcome.Files = PacketAt(reply, 2);
        // MATCH is SQLite's full-text operator, so one statement with it shows that the index took
        // part.
        outcome.ThroughIndex =
            std::any_of(trace.Statements().begin(), trace.Statements().end(),
                        [](const QString& s) { return s.contains(QLatin1String(" MATCH ")); });
        return outcome;
    }
};

// No entry has a negative code, so a list holding just this value cannot be a real result.
constexpr int Error = -1; // in place of codes: the keys do not parse
const QList<int> All{1001, 1002, 1003, 1004, 1005, 1006, 1007};

// The indexed flag of a case is part of what it checks: a search that finds the right rows but
// skips the index, or uses it where it cannot help, fails as well.
TEST_F(SearchTest, KeyTextsFindTheSameRowsWithTheIndexAndWithout)
{
    struct Case
    {
        const char* name;
        QString keys;
        QList<int> expected; // {Error} for a parse error
        bool indexed;        // the index narrows this search
        std::function<void(TVeltraneSearchOptions&)> adjust = {};
    };
    // The value is captured by copy, because the returned function is called later, when the
    // argument is gone.
    const auto op = [](int value) {
        return [value](TVeltraneSearchOptions& o) { o.FKeysOperator = quint8(value); };
    };
    const auto withFiles = [](int value) {
        return [value](TVeltraneSearchOptions& o) {
            o.FKeysOperator = quint8(value);
            o.SetSearchIn(Field::siFileNames, true);
        };
    };
    // The index serves pieces of at least three plain characters. So 50% is read row by row, since
    // only 50 is left beside the wildcard, and [a-c]zz leaves only zz, while "llo %" still has
    // four characters with its blank. With an and, one long key is enough, as in alpha an. In
    // #1001 beta with any key, 1001 comes from its code, 1002 from its comments and 1004 from its
    // keywords.
    const Case cases[] = {
        {"empty keys", QString(), All, false},
        {"blank keys", QStringLiteral("  \t "), All, false},
        {"all six switches off", QStringLiteral("zzz"), All, false,
         [](TVeltraneSearchOptions& o) { o.FSearchIn = 0; }},
        {"a code key", QStringLiteral("#1003"), {1003}, false},
        {"two hashes search for the text", QStringLiteral("##12"), {1003}, true},
        {"a hash alone is text", QStringLiteral("#"), {1003, 1005}, false},
        {"a code that is no integer", QStringLiteral("#abc"), {Error}, false},
        {"a comma at the end", QStringLiteral("café,"), {Error}, false},
        {"a comma and a blank at the end", QStringLiteral("café, "), {1001}, true},
        {"two commas", QStringLiteral("a,,b"), {Error}, false},
        {"an operator outside the table", QStringLiteral("alpha"), {Error}, false, op(2)},
        {"any key", QStringLiteral("alpha beta"), {1002, 1003, 1004}, true, op(1)},
        {"every key", QStringLiteral("alpha beta"), {1002}, true, op(0)},
        // 1001 has alpha only in a file name; 1006 has the keys in two different files.
        {"every key, or every key within one file's name",
         QStringLiteral("alpha beta"),
         {1002, 1007},
         true,
         withFiles(0)},
        {"any key in texts or file names",
         QStringLiteral("alpha beta"),
         {1001, 1002, 1003, 1004, 1006, 1007},
         true,
         withFiles(1)},
        {"a quote is searched literally", QStringLiteral("O'Brien"), {1004}, true},
        {"a quoted key holds blanks", QStringLiteral("\"o'brien's pie\""), {1004}, true},
        {"case and accents are ignored", QStringLiteral("CAFE"), {1001}, true},
        {"a sharp s is two", QStringLiteral("STRASSE zürich"), {1002}, true},
        {"a percent sign alone matches every text", QStringLiteral("%"), All, false},
        {"an underscore matches any character", QStringLiteral("_"), All, false},
        {"a percent sign inside a key", QStringLiteral("50%"), {1004}, false},
        {"a set of characters", QStringLiteral("[a-c]zz"), {1006}, false},
        {"a trailing blank of a text", QStringLiteral("\"llo %\""), {1005}, true},
        {"a key too short for the index", QStringLiteral("an"), {1002, 1006}, false},
        {"a short key beside a long one", QStringLiteral("alpha an"), {1002}, true},
        {"a code key with a text key", QStringLiteral("#1003 alpha"), {1003}, false},
        {"a code key that rules the other key out", QStringLiteral("#1003 beta"), {}, false},
        {"any of a code and a text", QStringLiteral("#1001 beta"), {1001, 1002, 1004}, true, op(1)},
        {"the source",
         QStringLiteral("monde"),
         {1001},
         true,
         [](TVeltraneSearchOptions& o) { o.SetSearchIn(Field::siSource, true); }},
        {"category names",
         QStringLiteral("dessert"),
         {1004},
         true,
         [](TVeltraneSearchOptions& o) { o.SetSearchIn(Field::siCategoryNames, true); }},
        {"category names with every key",
         QStringLiteral("dessert pie"),
         {1004},
         true,
         [](TVeltraneSearchOptions& o) { o.SetSearchIn(Field::siCategoryNames, true); }},
        {"only category names",
         QStringLiteral("es"),
         {1004, 1001, 1007},
         false,
         [](TVeltraneSearchOptions& o) {
             // The other switches are cleared first, so only the category can match: es is in
             // Desserts, which holds 1004, and in Recipes, which holds 1001 and 1007. Two
             // characters are too few for the index.
             o.FSearchIn = 0;
             o.SetSearchIn(Field::siCategoryNames, true);
         }},
        {"only file names",
         QStringLiteral("zeta"),
         {1004},
         true,
         [](TVeltraneSearchOptions& o) {
             // The word zeta occurs in no text, only in the file zeta.pdf of entry 1004.
             o.FSearchIn = 0;
             o.SetSearchIn(Field::siFileNames, true);
         }},
        {"chosen categories",
         QString(),
         {1001, 1004, 1007},
         false,
         [](TVeltraneSearchOptions& o) {
             // The list counts only while all categories is off. Category 1001 gives the entries
             // 1001 and 1007, and 1002 gives 1004; the sub-category is found because it is named
             // here itself.
             o.FSearchAllCategories = false;
             o.SetCategoryListText(QStringLiteral("1001,1002"));
         }},
        {"no category chosen finds nothing",
         QString(),
         {},
         false,
         [](TVeltraneSearchOptions& o) { o.FSearchAllCategories = false; }},
        // 1001 and 1007 have alpha in a file name but lie in another category.
        {"a file name match keeps the category condition",
         QStringLiteral("alpha"),
         {1002, 1006},
         true,
         [](TVeltraneSearchOptions& o) {
             // Entry 1002 matches by its comments and 1006 by the file gamma_alpha.txt. If the
             // file names were joined to the whole condition by an or, the files of 1001 and 1007
             // would get past the category.
             o.SetSearchIn(Field::siFileNames, true);
             o.FSearchAllCategories = false;
             o.SetCategoryListText(QStringLiteral("1003"));
         }},
        {"the last day of the range is in it, the next day not",
         QString(),
         {1002, 1003},
         false,
         [](TVeltraneSearchOptions& o) {
             // Entry 1002 at 00:00 on the first day and 1003 at noon on the last are both in.
             // Entry 1001, one minute before the range, and 1004, on the morning after it, are
             // out. Comparing with midnight of the last day would lose 1003.
             o.FSearchInDateRange = true;
             o.FFromDate = QDate(2024, 3, 5);
             o.FToDate = QDate(2024, 3, 6);
         }},
        {"a file name match keeps the date condition",
         QStringLiteral("alpha"),
         {1002},
         true,
         [](TVeltraneSearchOptions& o) {
             // A range of one day keeps only 1002. The alpha files of 1001, 1006 and 1007 and the
             // keyword of 1003 belong to other days.
             o.SetSearchIn(Field::siFileNames, true);
             o.FSearchInDateRange = true;
             o.FFromDate = QDate(2024, 3, 5);
             o.FToDate = QDate(2024, 3, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVeltraneSearchOptions options = Options(c.keys);
        if (c.adjust)
            c.adjust(options);
        // The table is constant and some of its lists are not in rising order, such as 1004, 1001,
        // 1007, so a copy is sorted to compare with the sorted codes.
        QList<int> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        const Outcome scanned = Search(options, false);
        const Outcome indexed = Search(options, true);
        // A parse error has to be reported either way with result 2; there are no codes to
        // compare, so the case ends here.
        if (expected == QList<int>{Error}) {
            EXPECT_EQ(scanned.Result, 2);
            EXPECT_EQ(indexed.Result, 2);
            continue;
        }
        EXPECT_EQ(scanned.Result, 0);
        EXPECT_EQ(scanned.Codes, expected);
        EXPECT_EQ(indexed.Codes, expected);
        // Without this check a switch that did nothing would go unnoticed, as both searches would
        // take the same way and agree.
        EXPECT_FALSE(scanned.ThroughIndex);
        EXPECT_EQ(indexed.ThroughIndex, c.indexed);
    }
}

// Long lists are a risk to the statement itself: SQLite refuses one whose expression nests too
// deeply or that binds too many values. The sizes go up to a completely full search bar.
TEST_F(SearchTest, AsManyKeysAsTheSearchBarTakesMakeAStatementThatRunsInEveryMode)
{
    // The search bar, a line edit, takes up to 32767 characters: at most 16384 keys of one character,
    // or 8192 of three, the shortest the index serves.
    constexpr qsizetype BarLength = 32767;
    // Makes count keys in all, the last one given separately. Only that one can be found, so a
    // search that dropped the end of the list would return nothing. With 16384 keys of one
    // character there are 16383 blanks between them, which is 32767 in total; 8192 keys of three
    // characters with 8191 blanks come to the same length.
    const auto keys = [](int count, const std::function<QString(int)>& key, const QString& last) {
        QStringList list;
        for (int i = 0; i + 1 < count; ++i)
            list.append(key(i));
        list.append(last);
        return list.join(u' ');
    };
    // Padding to four digits gives keys of equal length, from k0000 on, so no key is the beginning
    // of another.
    const auto word = [](int i) { return u"k%1"_s.arg(i, 4, 10, QLatin1Char('0')); }; // in no entry
    // The highest number used is 16382, which leads to 0x8DFE. That is still below the surrogates,
    // so each key remains one UTF-16 character.
    const auto han = [](int i) { return QString(QChar(char16_t(0x4E00 + i))); };
    const auto threeHan = [](int i) -> QString {
        // The quotient and the remainder by 128 together are different for every number, so no two
        // keys are alike. For 8190, the highest one, they are 63 and 126.
        return QString(QChar(char16_t(0x4E00 + i / 128))) + QChar(char16_t(0x6000 + i % 128)) + QChar(u'龍');
    };
    const auto everywhere = [](const QString& text) {
        TVeltraneSearchOptions options = Options(text);
        options.FSearchIn = 0x3F; // all six, file and category names too
        return options;
    };
    // Single letters and short pieces occur in many texts, so the expected codes are taken from a
    // plain scan for that one key and not listed by hand.
    const auto found = [&](const QString& key) { return Search(everywhere(key), false).Codes; };
    struct Case
    {
        const char* name;
        QString keys;
        QList<int> any;   // the entries found with any of the keys
        QList<int> every; // and with every key
    };
    // With every key the result is empty as soon as one key occurs nowhere. The row that repeats
    // one key 400 times is the exception: it must still find 1003 in both modes.
    const Case cases[] = {
        {"400 keys", keys(400, word, u"paid"_s), {1003}, {}},
        {"400 times one key",
         keys(
             400, [](int) { return u"paid"_s; }, u"paid"_s),
         {1003},
         {1003}},
        {"1000 keys", keys(1000, word, u"paid"_s), {1003}, {}},
        {"1000 keys of one character", keys(1000, han, u"z"_s), found(u"z"_s), {}},
        {"the bar full of keys of one character", keys(16384, han, u"z"_s), found(u"z"_s), {}},
        {"the bar full of keys the index serves", keys(8192, threeHan, u"pai"_s), found(u"pai"_s), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full-bar cases reach this limit exactly, so one more key would make them a text that
        // cannot be typed.
        ASSERT_LE(c.keys.size(), BarLength);
        for (const int keysOperator : {1, 0})
            for (const bool useIndex : {true, false}) {
                SCOPED_TRACE(keysOperator == 1 ? "any key" : "every key");
                SCOPED_TRACE(useIndex ? "through the index" : "reading every row");
                TVeltraneSearchOptions options = everywhere(c.keys);
                options.FKeysOperator = quint8(keysOperator);
                Outcome outcome;
                // A statement that SQLite rejects surfaces as an exception. Stopping here keeps an
                // outcome that was never filled from being compared.
                ASSERT_NO_THROW(outcome = Search(options, useIndex));
                EXPECT_EQ(outcome.Result, 0);
                EXPECT_EQ(outcome.Codes, keysOperator == 1 ? c.any : c.every);
            }
    }
}

TEST_F(SearchTest, TheReplyHoldsTheStandardFieldsAndTheFilesOfTheEntriesFound)
{
    StatementTrace trace(Gateway.GetConnection());
    const QVariantList reply = Gateway.SearchEntries(0, Options(QStringLiteral("alpha")), nullptr);
    ASSERT_EQ(reply.value(0).toInt(), 0);
    const TDataPacket entries = PacketAt(reply, 1);
    EXPECT_EQ(FieldNames(entries),
              (QStringList{u"Code"_s, u"DateCreated"_s, u"DateModified"_s, u"Category"_s, u"Title"_s,
                           u"Keywords"_s, u"PasswordProtected"_s, u"Source"_s, u"Comments"_s,
                           u"ReverseCreationOrder"_s, u"ReverseDateModified"_s}));
    // These two positions rest on the field order checked just above; a new field in front of them
    // moves both numbers, here and in the row checks below.
    EXPECT_EQ(entries.Fields[9].DataType, TFieldType::Integer);
    EXPECT_EQ(entries.Fields[10].DataType, TFieldType::Float);
    ASSERT_EQ(entries.RowCount(), 2);
    // The reverse creation order is the negated code, so sorting it in ascending order puts the
    // highest code first.
    for (const TPacketRow& row : entries.Rows)
        EXPECT_EQ(row.Values[9].toInt(), -row.Values[0].toInt());
    // Ascending by the reverse date puts the most recently modified first: days, not years.
    const auto reverseDate = [&](int code) {
        for (const TPacketRow& row : entries.Rows)
            if (row.Values[0].toInt() == code)
                return row.Values[10].toDouble();
        return 0.0;
    };
    // The modification times are one and a half days apart. As the values are negated days, that
    // of 1002 is the larger by 1.5, and 1003, changed later, sorts first.
    EXPECT_NEAR(reverseDate(1002) - reverseDate(1003), 1.5, 1e-6); // 5 March 00:00, 6 March 12:00

    // The files of the two entries, read by their codes: the key condition ran once.
    const TDataPacket files = PacketAt(reply, 2);
    EXPECT_EQ(FieldNames(files), Columns(QStringLiteral("EntryFiles")));
    EXPECT_EQ(ColumnValues(files, QStringLiteral("Name")), (QVariantList{u"route.pdf"_s, u"notes.txt"_s}));
    // The statement that reads the files is recognised by its join. It must hold neither LIKE nor
    // MATCH, because the entries are known by then and searching the keys again would double the
    // work.
    const auto statement =
        std::find_if(trace.Statements().begin(), trace.Statements().end(),
                     [](const QString& s) { return s.contains(u"CROSS JOIN EntryFiles"_s); });
    // Has to stop the test when nothing was found, since the lines below dereference the iterator.
    ASSERT_NE(statement, trace.Statements().end());
    EXPECT_FALSE(statement->contains(QLatin1String("LIKE"), Qt::CaseInsensitive)) << statement->toStdString();
    EXPECT_FALSE(statement->contains(QLatin1String("MATCH"), Qt::CaseInsensitive))
        << statement->toStdString();
    // Read from the index of the files by entry alone.
    QStringList plan;
    // The recorded statement still has its parameter open, and it takes the entry codes as one
    // text, a JSON array. Column 3 of the plan holds the description of each step.
    SqlStatement explain(Gateway.GetConnection(), u"EXPLAIN QUERY PLAN "_s + *statement);
    explain.Bind(1, u"[1002,1003]"_s);
    while (explain.Step())
        plan.append(explain.Text(3));
    // A covering index has every column that is needed, so SQLite does not have to read the table
    // rows for this step.
    EXPECT_TRUE(plan.join(u'\n').contains(u"COVERING INDEX IX_EntryFiles_Entry"_s))
        << plan.join(u'\n').toStdString();

    // The plain select of every entry takes every file; an empty result none.
    EXPECT_EQ(Search(Options(QString()), true).Files.RowCount(), 8);
    EXPECT_EQ(Search(Options(QStringLiteral("nowhere")), true).Files.RowCount(), 0);
}

TEST_F(SearchTest, TheIndexFollowsEveryWriteInItsTransaction)
{
    // Searches both ways and returns the codes. It also insists that the index was used, so the
    // keys passed in need a piece of at least three characters. The second argument adds the file
    // names to the search.
    const auto found = [&](const QString& keys, bool files = false) {
        TVeltraneSearchOptions options = Options(keys);
        options.SetSearchIn(Field::siFileNames, files);
        const Outcome scanned = Search(options, false);
        const Outcome indexed = Search(options, true);
        EXPECT_TRUE(indexed.ThroughIndex);
        EXPECT_EQ(indexed.Codes, scanned.Codes);
        return indexed.Codes;
    };
    // The insert stores no row: FTS5 takes it as a command. With rank 1 it also compares the index
    // with the table behind it and raises an error when they differ, which finds leftovers that
    // the searches here would miss.
    const auto consistent = [&] {
        // The index against the folded rows it was made from.
        for (const char* index : {"EntrySearchIndex", "EntryFileSearchIndex"})
            EXPECT_NO_THROW(Exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)")
                                     .arg(QLatin1String(index))))
                << index;
    };

    // Through the gateway's apply: a new entry with a file, then a changed title.
    TClientDataSet entries, files;
    // No entry has the code 0, so the packets bring the columns without the row of an existing
    // entry, and the appended row is the only change in each log.
    entries.SetData(PacketAt(Gateway.FetchEntry(0), 0));
    files.SetData(PacketAt(Gateway.FetchEntry(0), 1));
    entries.Append();
    entries.FieldByName(u"Code")->SetAsInteger(1010);
    entries.FieldByName(u"GUID")->SetAsString(u"G"_s);
    entries.FieldByName(u"Title")->SetAsString(u"Crème brûlée"_s);
    entries.FieldByName(u"Category")->SetAsInteger(1);
    entries.Post();
    files.Append();
    files.FieldByName(u"Code")->SetAsInteger(3001);
    files.FieldByName(u"Entry")->SetAsInteger(1010);
    files.FieldByName(u"Type")->SetAsInteger(1);
    files.FieldByName(u"Name")->SetAsString(u"Rezept Größe.txt"_s);
    files.Post();
    // The entry and its file go in one apply, so the index has to be right for both tables after a
    // single transaction.
    Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)});
    EXPECT_EQ(found(u"creme brulee"_s), QList<int>{1010});
    // Folding applies to file names too: in Größe the ö becomes o and the sharp s becomes ss, so
    // GROSSE finds it.
    EXPECT_EQ(found(u"GROSSE"_s, true), QList<int>{1010});
    consistent();

    // The stored row is fetched again so that the change log starts from it and contains only the
    // new title.
    entries.SetData(PacketAt(Gateway.FetchEntry(1010), 0));
    entries.Edit();
    entries.FieldByName(u"Title")->SetAsString(u"Tarte Tatin"_s);
    entries.Post();
    // The empty second value says that there are no changes to files.
    Gateway.ApplyEntries({DeltaOf(entries), QVariant()});
    // The old words must leave the index, not just the new ones enter it.
    EXPECT_EQ(found(u"creme"_s), QList<int>{});
    EXPECT_EQ(found(u"tatin"_s), QList<int>{1010});
    consistent();

    // An apply that fails on its second row leaves the index as the rows are.
    TClientDataSet failing;
    failing.SetData(PacketAt(Gateway.FetchEntry(0), 0));
    // The first row alone would be accepted. It is the second that breaks the unique code, so
    // finding nothing for the title shows that 1011 was taken back from both the table and the
    // index.
    for (int code : {1011, 1001}) { // 1001 exists already
        failing.Append();
        failing.FieldByName(u"Code")->SetAsInteger(code);
        failing.FieldByName(u"GUID")->SetAsString(u"G"_s);
        failing.FieldByName(u"Title")->SetAsString(u"Rolled back"_s);
        failing.Post();
    }
    EXPECT_THROW(Gateway.ApplyEntries({DeltaOf(failing), QVariant()}), Exception);
    EXPECT_EQ(found(u"rolled back"_s), QList<int>{});
    consistent();

    // Writes without a change log, and another program's writes.
    Gateway.SetEntriesCategory(u"1010"_s, 1003);
    // The category is not part of the indexed texts, but the row was rewritten, so the entry must
    // still be found by its title.
    EXPECT_EQ(found(u"tatin"_s), QList<int>{1010});
    // A plain UPDATE goes round the apply and its change logs, and the index must follow all the
    // same.
    Exec(QStringLiteral("UPDATE EntryFiles SET Name = 'renamed.txt' WHERE Code = 3001"));
    EXPECT_EQ(found(u"grosse"_s, true), QList<int>{});
    EXPECT_EQ(found(u"renamed"_s, true), QList<int>{1010});
    // Two entries are deleted here, so the expected 1 is not a count of them.
    EXPECT_EQ(Gateway.DeleteEntryRows(u"1010,1001"_s), 1); // their files go with them
    EXPECT_EQ(found(u"renamed"_s, true), QList<int>{});
    EXPECT_EQ(found(u"lait"_s), QList<int>{});
    // Entry 1001 had alpha only in a file name. Its absence shows that the index of the files was
    // cleaned as well.
    EXPECT_EQ(found(u"alpha"_s, true), (QList<int>{1002, 1003, 1006, 1007}));
    consistent();
}

// A database of version 3 has no search index: opened, it gets one made from the rows it has, and the
// index follows the writes from then on.
TEST(SearchIndexTest, AnOlderDatabaseGetsItsIndexFromItsRowsWhenOpened)
{
    TestEnv env;
    const QString file = TestDatabase::MakeFreshOfVersion(3);
    {
        // The block closes this connection before the gateway opens the database, so the upgrade
        // does not meet a second open connection.
        SqlDatabase old;
        old.Open(file);
        // The rows are written while no index exists, so what is found in it later can only come
        // from the upgrade.
        old.Execute(
            QStringLiteral("INSERT INTO Entries (Code, GUID, Title, Category, Comments) VALUES (1001, "
                           "'G', 'Łódź notes', 1, 'with comments');"
                           "INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (2001, 1001, 1, "
                           "'plan.pdf')"));
    }
    TdmConnection gateway;
    ASSERT_TRUE(gateway.TestConnection());
    SqlDatabase& db = gateway.GetConnection();
    // Compared with the constant and not with a number, so the test stays valid when a later
    // version is added.
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), SchemaUpgrade::LatestVersion);
    const auto matches = [&](const char* sql) { return db.QueryValue(QString::fromLatin1(sql)); };
    // The index is asked directly, in its own pieces of three letters: Łódź is folded to lodz,
    // which holds lod and odz. group_concat returns a text, so the expected code is a text too,
    // and a second row in the index would show up in it.
    EXPECT_EQ(matches("SELECT group_concat(rowid) FROM EntrySearchIndex WHERE EntrySearchIndex MATCH "
                      "'\"lod\" AND \"odz\"'"),
              QVariant(u"1001"_s));
    // The same for the file names: plan is made of pla and lan, and the row number is the code of
    // the file, not that of the entry.
    EXPECT_EQ(matches("SELECT group_concat(rowid) FROM EntryFileSearchIndex WHERE EntryFileSearchIndex MATCH "
                      "'\"pla\" AND \"lan\"'"),
              QVariant(u"2001"_s));
    db.Execute(QStringLiteral("DELETE FROM Entries")); // its file goes with it
    for (const char* index : {"EntrySearchIndex", "EntryFileSearchIndex"}) {
        EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(index))),
                  QVariant(0LL));
        // An empty result alone could hide terms left behind, so each index is also checked
        // against its table, now without rows.
        EXPECT_NO_THROW(db.Execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)")
                                       .arg(QLatin1String(index))));
    }
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(), u"ok"_s);
}
} // namespace
