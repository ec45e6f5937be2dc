// The gateway's connection, reads, counts, writes without a change log and record codes, on real
// database files made by the creation routine.
#include "GatewayFixture.h"

#include "TestFiles.h"

#include "DatabaseCreator.h"
#include "SchemaUpgrade.h"

#include "UserMgrVL.h"
#include "dServerDataVL.h"

#include "system/AppPaths.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {
// --- the connection ---------------------------------------------------------------------------------------

TEST(TdmConnectionTest, TestConnectionAcceptsOnlyACompleteLorvaneDatabase)
{
    struct Case
    {
        const char* name;
        bool expected;
        std::function<void(const QString& file)> make; // prepares the file at that path
    };
    const auto alter = [](const char* sql) {
        return [sql](const QString& file) {
            QFile::copy(TestDatabase::PristineFileName(), file);
            SqlDatabase db;
            db.Open(file);
            db.Execute(QString::fromLatin1(sql));
        };
    };
    const Case cases[] = {
        {"fresh database", true,
         [](const QString& file) { QFile::copy(TestDatabase::PristineFileName(), file); }},
        {"missing file", false, [](const QString&) {}},
        {"text file", false,
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("This is not a database, only some text that is long enough to fill a header........");
         }},
        {"empty file", false,
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"foreign database", false,
         [](const QString& file) {
             SqlDatabase db;
             db.Open(file, SqlDatabase::OpenMode::Create);
             db.Execute(QStringLiteral("CREATE TABLE Entries (Code INT)"));
         }},
        {"newer schema version", false, alter("PRAGMA user_version = 99")},
        {"older schema version, upgraded", true,
         [](const QString& file) {
             const QString older = TestDatabase::MakeFreshOfVersion(2);
             if (older != file)
                 QFile::rename(older, file);
         }},
        {"missing table", false, alter("DROP TABLE Templates")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        QDir().mkpath(AppPaths::DatabaseFolder());
        const QString file = AppPaths::DatabaseFileName();
        c.make(file);
        TdmConnection gateway; // the default file of the running data folder
        EXPECT_EQ(gateway.DatabaseFileName(), file);
        EXPECT_EQ(gateway.TestConnection(), c.expected);
        if (c.expected) {
            EXPECT_TRUE(gateway.GetConnection().IsOpen());
        } else {
            // Calls refuse the file too; the one that swallows errors answers 0.
            EXPECT_THROW(gateway.FetchBooks(), EDatabaseError);
            EXPECT_EQ(gateway.DeleteEntryRows(QStringLiteral("1")), 0);
        }
        if (QLatin1String(c.name) == QLatin1String("missing file")) {
            EXPECT_FALSE(QFile::exists(file)) << "the test must not create the file";
        }
    }
}

// A database of schema version 1 holds indexes over LV_CI_AI texts built by the fold of its day; the
// connection upgrades it in place and the indexes agree with today's fold.
TEST(TdmConnectionTest, AVersionOneDatabaseIsUpgradedWhenTheProgramConnects)
{
    TestEnv env;
    const QString file = TestDatabase::MakeFreshOfVersion(1);
    {
        // The former fold, as far as these titles go: letters outside ASCII kept as they are.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        sqlite3_create_collation(
            raw, "LV_CI_AI", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
                const int c = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                               std::min(la, lb));
                return c != 0 ? c : la - lb;
            });
        const char* script = "CREATE INDEX IX_Categories_Name ON Categories (Name);"
                             "INSERT INTO Categories (Code, GUID, Name) VALUES"
                             " (1001, 'G', 'Zebra'), (1002, 'G', 'Straße'), (1003, 'G', 'Ærø'),"
                             " (1004, 'G', 'Łódź'), (1005, 'G', 'apple');"
                             "PRAGMA user_version = 1;";
        ASSERT_EQ(sqlite3_exec(raw, script, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    {
        SqlDatabase stale; // today's fold over yesterday's index: the index is out of order
        stale.Open(file);
        EXPECT_NE(stale.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
    }

    TdmConnection gateway;
    ASSERT_TRUE(gateway.TestConnection());
    SqlDatabase& db = gateway.GetConnection();
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), SchemaUpgrade::LatestVersion);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT group_concat(Code) FROM Categories INDEXED BY "
                                           "IX_Categories_Name WHERE Name IN ('STRASSE', 'lodz', 'AERO')")),
              QVariant(QStringLiteral("1003,1004,1002")));
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM Categories")).toInt(), 6);
}

// A database of schema version 2 kept entry archives in the entries' rows; the upgrade moves them to
// their own table.
TEST(TdmConnectionTest, AVersionTwoDatabaseKeepsItsArchivesInTheirOwnTable)
{
    TestEnv env;
    const QString file = TestDatabase::MakeFreshOfVersion(2);
    {
        SqlDatabase old;
        old.Open(file);
        old.Execute(QStringLiteral(
            "INSERT INTO Entries (Code, GUID, Title, Items) VALUES (1001, 'G', 'Old', x'504B0304'),"
            " (1002, 'G', 'Without', NULL);"));
    }
    TdmConnection gateway;
    ASSERT_TRUE(gateway.TestConnection());
    const QString out = env.Root() + QStringLiteral("/1001.zip");
    EXPECT_TRUE(gateway.SaveEntryItemsToFile(1001, out));
    EXPECT_EQ(ReadFile(out), QByteArray("PK\x03\x04", 4));
    EXPECT_FALSE(gateway.SaveEntryItemsToFile(1002, out));
    EXPECT_EQ(gateway.GetConnection().QueryValue(QStringLiteral("SELECT count(Items) FROM Entries")).toInt(),
              0);
}

TEST(TdmConnectionTest, EightFirstOpensOfAFreshDatabaseAtOnceAllSucceed)
{
    // The wizard's Finish starts the program while the wizard may still hold the file, and several
    // programs may start at once: each opens the new file, which switches to write-ahead logging when it
    // is not in that mode yet. Eight connections open the same file at the same moment.
    TestEnv env;
    constexpr int Opens = 8;
    int failed = 0;
    // Open(File) in eight threads let go at once; each failure is reported and counted.
    const auto openAtOnce = [&](const std::function<QString()>& Open) {
        std::latch start(Opens);
        QString errors[Opens];
        std::vector<std::thread> threads;
        for (int i = 0; i < Opens; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                errors[i] = Open();
            });
        for (std::thread& thread : threads)
            thread.join();
        for (const QString& error : errors) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            failed += int(!error.isEmpty());
        }
    };
    // Files fresh from the creation (in rollback-journal mode), opened as the program opens them: the
    // first opens make the switch.
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        const QString file = env.Root() + QStringLiteral("/trial %1/Lorvane_Data.db").arg(trial);
        DatabaseCreator::CreateDatabase(file);
        openAtOnce([&file] {
            TdmConnection gateway(nullptr, file);
            return gateway.TestConnection() ? QString() : gateway.ConnectionError();
        });
    }
    // The same switch time and again, as the connection's own open makes it (two connections meet in
    // it only now and then): a file put back into rollback-journal mode before each round.
    const QString file = TestDatabase::MakeFresh();
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        {
            SqlDatabase db;
            db.Open(file);
            db.Execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        openAtOnce([&file] {
            try {
                SqlDatabase db;
                db.Open(file);
                return QString();
            } catch (const EDatabaseError& error) {
                return error.Message();
            }
        });
    }
    EXPECT_EQ(failed, 0);
}

// A database of schema version 4 keeps no counts: opened, it gets them from its rows, and the triggers
// keep them from then on.
TEST(TdmConnectionTest, AVersionFourDatabaseGetsItsCategoryCountsFromItsRows)
{
    TestEnv env;
    const QString file = TestDatabase::MakeFreshOfVersion(4);
    {
        SqlDatabase old;
        old.Open(file);
        old.Execute(QStringLiteral(
            "INSERT INTO Categories (Code, GUID, Name) VALUES (1001, 'G', 'Work'), (1002, 'G', 'Home');"
            "INSERT INTO Entries (Code, GUID, Title, Category) VALUES (1001, 'G', 'a', 1001), "
            "(1002, 'G', 'b', 1001), (1003, 'G', 'c', 1), (1004, 'G', 'd', NULL)"));
    }
    TdmConnection gateway;
    ASSERT_TRUE(gateway.TestConnection());
    SqlDatabase& db = gateway.GetConnection();
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), SchemaUpgrade::LatestVersion);
    EXPECT_EQ(ColumnValues(PacketAt(gateway.FetchCategories(0), 0), QStringLiteral("Occurences")),
              (QVariantList{1, 2, 0}));
    db.Execute(QStringLiteral("UPDATE Entries SET Category = 1002 WHERE Code = 1001"));
    EXPECT_EQ(ColumnValues(PacketAt(gateway.FetchCategories(0), 0), QStringLiteral("Occurences")),
              (QVariantList{1, 1, 1}));
}

TEST_F(GatewayTest, ConnectionOpensWithTheFirstCallAndStaysOpen)
{
    EXPECT_EQ(PacketAt(Gateway.FetchBookmarkSets(), 0).RowCount(), 1); // the default set
    SqlDatabase& connection = Gateway.GetConnection();
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_TRUE(Gateway.TestConnection());
    EXPECT_EQ(&Gateway.GetConnection(), &connection);
    Gateway.CloseDatabase();
    EXPECT_FALSE(connection.IsOpen());
    Gateway.CategoryHasEntries(1); // a call opens it again
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_TRUE(Gateway.HasObjectRight(1001, 4));
}

// --- reads ------------------------------------------------------------------------------------------------

TEST_F(GatewayTest, FetchEntryOfCodeZeroGivesEmptyPacketsWithEveryColumn)
{
    const QVariantList reply = Gateway.FetchEntry(0);
    ASSERT_EQ(reply.size(), 2);
    const TDataPacket entry = PacketAt(reply, 0);
    const TDataPacket files = PacketAt(reply, 1);
    EXPECT_EQ(entry.RowCount(), 0);
    EXPECT_EQ(files.RowCount(), 0);
    EXPECT_EQ(FieldNames(entry), Columns(QStringLiteral("Entries")));
    EXPECT_EQ(FieldNames(files), Columns(QStringLiteral("EntryFiles")));
    // Types come from the schema, so a new entry can be built on the empty packet.
    EXPECT_EQ(entry.Fields[entry.FieldIndex(u"DateCreated")].DataType, TFieldType::DateTime);
    EXPECT_EQ(entry.Fields[entry.FieldIndex(u"Items")].DataType, TFieldType::Blob);
    EXPECT_EQ(entry.Fields[entry.FieldIndex(u"Comments")].DataType, TFieldType::Memo);
    EXPECT_EQ(entry.Fields[entry.FieldIndex(u"Code")].DataType, TFieldType::Integer);
}

TEST_F(GatewayTest, FetchEntryGivesTheEntryAndOnlyItsFiles)
{
    AddEntry(1001, QStringLiteral("First"), 1);
    AddEntry(1002, QStringLiteral("Second"), 1);
    AddEntryFile(2001, 1001, QStringLiteral("a.txt"));
    AddEntryFile(2002, 1001, QStringLiteral("b.txt"));
    AddEntryFile(2003, 1002, QStringLiteral("c.txt"));
    const QVariantList reply = Gateway.FetchEntry(1001);
    EXPECT_EQ(ColumnValues(PacketAt(reply, 0), QStringLiteral("Title")),
              QVariantList{QStringLiteral("First")});
    EXPECT_EQ(ColumnValues(PacketAt(reply, 1), QStringLiteral("Name")),
              (QVariantList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(ColumnValues(PacketAt(reply, 0), QStringLiteral("DateCreated")),
              QVariantList{QStringLiteral("2024-03-05 10:15:00")}); // as the database holds it
}

TEST_F(GatewayTest, FetchCategoriesCountsEntriesAndParentZeroGivesEveryLevel)
{
    AddCategory(1001, QStringLiteral("Work"), 0);
    AddCategory(1002, QStringLiteral("Projects"), 1001);
    AddCategory(1003, QStringLiteral("Old projects"), 1002);
    AddEntry(1001, QStringLiteral("e1"), 1002);
    AddEntry(1002, QStringLiteral("e2"), 1002);
    AddEntry(1003, QStringLiteral("e3"), 1);

    struct Case
    {
        int parent;
        QVariantList codes;
        QVariantList occurences;
    };
    const Case cases[] = {
        {0, {1, 1001, 1002, 1003}, {1, 0, 2, 0}},
        {1001, {1002}, {2}},
        {1003, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        const TDataPacket packet = PacketAt(Gateway.FetchCategories(c.parent), 0);
        QStringList expectedFields = Columns(QStringLiteral("Categories"));
        expectedFields.append(QStringLiteral("Occurences"));
        EXPECT_EQ(FieldNames(packet), expectedFields);
        EXPECT_EQ(packet.Fields.last().DataType, TFieldType::Integer); // also in an empty packet
        QVariantList codes = ColumnValues(packet, QStringLiteral("Code"));
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(ColumnValues(packet, QStringLiteral("Occurences")), c.occurences);
    }
}

TEST_F(GatewayTest, FetchSettingRowsTakesTheRowsOfEitherScopePartInOrder)
{
    // (user, computer, key); the request asks for user "DEFAULT" or computer "MYPC".
    const char* rows[][3] = {
        {"DEFAULT", "MYPC", "LORVANE\\b\\"},    {"ALL", "ALL", "LORVANE\\a\\"},
        {"other", "OTHERPC", "LORVANE\\x\\"},   {"other", "mypc", "LORVANE\\c\\"},
        {"default", "OTHERPC", "LORVANE\\d\\"}, {"ALL", "MYPC", "LORVANE\\a\\"},
        {"DEFAULT", "MYPC", "LORVANE\\a\\"},
    };
    for (const auto& row : rows)
        Exec(QStringLiteral(
                 "INSERT INTO Settings (_User, Computer, _Key, _Values) VALUES (?1, ?2, ?3, 'v=1')"),
             {QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2])});
    const TDataPacket packet =
        PacketAt(Gateway.FetchSettingRows(QStringLiteral("DEFAULT"), QStringLiteral("MYPC")), 0);
    EXPECT_EQ(FieldNames(packet), Columns(QStringLiteral("Settings")));
    QStringList got;
    for (const TPacketRow& row : packet.Rows)
        got.append(row.Values[packet.FieldIndex(u"_User")].toString() + QLatin1Char('/') +
                   row.Values[packet.FieldIndex(u"Computer")].toString() + QLatin1Char('/') +
                   row.Values[packet.FieldIndex(u"_Key")].toString());
    // Ordered by user, computer and key, ignoring case; the row of another user on another computer is not
    // there.
    EXPECT_EQ(
        got, (QStringList{
                 QStringLiteral("ALL/ALL/LORVANE\\a\\"), QStringLiteral("ALL/MYPC/LORVANE\\a\\"),
                 QStringLiteral("DEFAULT/MYPC/LORVANE\\a\\"), QStringLiteral("DEFAULT/MYPC/LORVANE\\b\\"),
                 QStringLiteral("default/OTHERPC/LORVANE\\d\\"), QStringLiteral("other/mypc/LORVANE\\c\\")}));
    // A name with a quote in it is a value like any other.
    EXPECT_EQ(PacketAt(Gateway.FetchSettingRows(QStringLiteral("O'Brien"), QStringLiteral("x' OR 1=1 --")), 0)
                  .RowCount(),
              2); // only the rows of user ALL
}

TEST_F(GatewayTest, SmallReadsGiveTheirTables)
{
    Exec(QStringLiteral("INSERT INTO Books (Name) VALUES ('Manual')"));
    Exec(QStringLiteral("INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (1001, 'G', 'Reading')"));
    AddEntry(1001, QStringLiteral("e1"), 1);
    AddEntry(1002, QStringLiteral("e2"), 1);
    Exec(QStringLiteral("INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (1001, 1001, 1), "
                        "(1001, 1002, 2), (1, 1002, 1)"));

    EXPECT_EQ(ColumnValues(PacketAt(Gateway.FetchBooks(), 0), QStringLiteral("Name")),
              QVariantList{QStringLiteral("Manual")});
    EXPECT_EQ(ColumnValues(PacketAt(Gateway.FetchBookmarkSets(), 0), QStringLiteral("Code")),
              (QVariantList{1, 1001}));
    const QVariantList set = Gateway.FetchBookmarkSet(1001);
    EXPECT_EQ(ColumnValues(PacketAt(set, 0), QStringLiteral("Name")),
              QVariantList{QStringLiteral("Reading")});
    EXPECT_EQ(ColumnValues(PacketAt(set, 1), QStringLiteral("Entry")), (QVariantList{1001, 1002}));

    const TDataPacket charsets = PacketAt(Gateway.FetchCharsets(), 0);
    EXPECT_EQ(FieldNames(charsets), (QStringList{QStringLiteral("Usercode"), QStringLiteral("Name")}));
    EXPECT_EQ(charsets.RowCount(), 119);
    const QVariantList names = ColumnValues(charsets, QStringLiteral("Name"));
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LE(DataValues::Compare(names[i - 1], names[i]), 0) << i;

    const TDataPacket body = PacketAt(Gateway.FetchTemplate(QStringLiteral("html_export_body")), 0);
    ASSERT_EQ(body.RowCount(), 1);
    EXPECT_TRUE(body.Rows[0].Values[0].toString().contains(QLatin1String("Entries exported by Lorvane")));
    const TDataPacket none = PacketAt(Gateway.FetchTemplate(QStringLiteral("NO_SUCH' OR '1'='1")), 0);
    EXPECT_EQ(FieldNames(none), QStringList{QStringLiteral("Text")});
    EXPECT_EQ(none.RowCount(), 0);
}

TEST_F(GatewayTest, FetchQueriesFillsOneRecordSetPerTextAndLeavesTheRestAlone)
{
    AddEntry(1001, QStringLiteral("e1"), 1);
    AddEntry(1002, QStringLiteral("e2"), 1);
    TClientDataSet first, second, extra;
    TDataPacket kept({TFieldDef{QStringLiteral("Mine"), TFieldType::Integer, 0}});
    kept.Rows.append(TPacketRow{{qlonglong(7)}, TUpdateStatus::Unmodified, {}, 0});
    extra.SetData(kept);

    Gateway.FetchQueries(
        {{QStringLiteral("SELECT Code, Title FROM Entries WHERE Code > ?1 ORDER BY Code"), {1001}},
         {QStringLiteral("SELECT Name FROM MRULists WHERE Name = ?1"), {QStringLiteral("source")}}},
        {&first, &second, &extra});
    EXPECT_EQ(first.RecordCount(), 1);
    EXPECT_EQ(first.FieldByName(u"Title")->AsString(), QStringLiteral("e2"));
    EXPECT_EQ(second.RecordCount(), 1);
    EXPECT_EQ(second.FieldByName(u"Name")->AsString(), QStringLiteral("Source"));
    EXPECT_EQ(extra.Data(), kept);

    // Fewer record sets than texts, a missing one, or a text that is not a statement: nothing is filled.
    TClientDataSet untouched;
    EXPECT_THROW(Gateway.FetchQueries({{QStringLiteral("SELECT 1"), {}}, {QStringLiteral("SELECT 2"), {}}},
                                      {&untouched}),
                 EDataSetError);
    EXPECT_THROW(Gateway.FetchQueries({{QStringLiteral("SELECT 1"), {}}}, {nullptr}), EDataSetError);
    EXPECT_THROW(Gateway.FetchQueries({{QStringLiteral("SELECT 1"), {}}, {QStringLiteral("SELEC 2"), {}}},
                                      {&untouched, &second}),
                 EDatabaseError);
    EXPECT_FALSE(untouched.Active());
    EXPECT_EQ(second.FieldByName(u"Name")->AsString(), QStringLiteral("Source"));
}

// --- counts -----------------------------------------------------------------------------------------------

TEST_F(GatewayTest, CountsAnswerZeroWithoutRows)
{
    AddCategory(1001, QStringLiteral("Unused"), 0);
    EXPECT_EQ(Gateway.CountEntries(QString()), 0);
    EXPECT_FALSE(Gateway.CategoryHasEntries(1));
    AddEntry(1001, QStringLiteral("e1"), 1);
    AddEntry(1002, QStringLiteral("e2"), 1);
    EXPECT_TRUE(Gateway.CategoryHasEntries(1));
    EXPECT_FALSE(Gateway.CategoryHasEntries(1001));
    EXPECT_FALSE(Gateway.CategoryHasEntries(4711));
    EXPECT_EQ(Gateway.CountEntries(QString()), 2);
    EXPECT_EQ(Gateway.CountEntries(QStringLiteral("Code > 1001")), 1);
    EXPECT_THROW(Gateway.CountEntries(QStringLiteral("NoSuchColumn = 1")), EDatabaseError);
}

// --- writes without a change log --------------------------------------------------------------------------

TEST_F(GatewayTest, DeleteEntryRowsDeletesListedCodesAndReportsFailureAsZero)
{
    struct Case
    {
        const char* codes;
        bool referenced; // entry 1004 is still referred to by MRUEntries, whose key refuses the delete
        int result;
        QVariantList left; // entry codes left afterwards
    };
    const QVariantList all{1001, 1002, 1003, 1004};
    const Case cases[] = {
        {"1001,1003", false, 1, {1002, 1004}},
        {"9998,9999", false, 1, all}, // codes that do not exist
        {"", false, 1, all},
        {" 1002 , 1004", false, 1, {1001, 1003}},
        {"1001,abc", false, 0, all},      // not a list of integers: nothing runs
        {"1001) OR (1=1", false, 0, all}, // never pasted into the statement
        {"1001,,1002", false, 0, all},    // an empty item
        {"1001,1004", true, 0, all},      // the database refuses: the whole statement fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        Exec(QStringLiteral("DELETE FROM MRUEntries"));
        Exec(QStringLiteral("DELETE FROM Entries"));
        for (int code = 1001; code <= 1004; ++code)
            AddEntry(code, QStringLiteral("e"), 1);
        AddEntryFile(2001, 1001, QStringLiteral("a.txt"));
        if (c.referenced)
            Exec(QStringLiteral(
                "INSERT INTO MRUEntries (aUser, Entry, aDate) VALUES (1, 1004, '2024-01-01 00:00:00')"));

        EXPECT_EQ(Gateway.DeleteEntryRows(QString::fromLatin1(c.codes)), c.result);
        QVariantList left;
        SqlStatement rows(Other, QStringLiteral("SELECT Code FROM Entries ORDER BY Code"));
        while (rows.Step())
            left.append(rows.Value(0));
        EXPECT_EQ(left, c.left);
        // The files of a deleted entry go with it.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM EntryFiles")).toInt(),
                  c.left.contains(1001) ? 1 : 0);
    }
}

TEST_F(GatewayTest, SetEntriesCategoryMovesTheListedEntriesOnly)
{
    AddCategory(1001, QStringLiteral("Target"), 0);
    for (int code = 1001; code <= 1003; ++code)
        AddEntry(code, QStringLiteral("e"), 1);
    Gateway.SetEntriesCategory(QStringLiteral("1001,1003,9999"), 1001);
    EXPECT_EQ(ColumnValues(PacketAt(Gateway.FetchCategories(0), 0), QStringLiteral("Occurences")),
              (QVariantList{1, 2}));
    EXPECT_THROW(Gateway.SetEntriesCategory(QStringLiteral("1002;DELETE FROM Entries"), 1001), EConvertError);
    EXPECT_THROW(Gateway.SetEntriesCategory(QStringLiteral("1002"), 4711),
                 EDatabaseError); // no such category
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Category FROM Entries WHERE Code = 1002")).toInt(), 1);
}

// The counts of the category tree are kept by the database: after every way the program writes
// entries and categories (and another program's plain writes) they equal a recount of the entries.
TEST_F(GatewayTest, CategoryCountsFollowEveryWriteAndEqualARecount)
{
    AddCategory(1001, QStringLiteral("Work"), 0);
    AddCategory(1002, QStringLiteral("Home"), 0);
    AddCategory(1003, QStringLiteral("Projects"), 1001);
    const auto expectRecount = [&](const char* after) {
        SCOPED_TRACE(after);
        const TDataPacket packet = PacketAt(Gateway.FetchCategories(0), 0);
        QVariantList recount;
        for (const QVariant& code : ColumnValues(packet, QStringLiteral("Code")))
            recount.append(
                Scalar(QStringLiteral("SELECT count(*) FROM Entries WHERE Category = ?1"), {code}));
        EXPECT_EQ(ColumnValues(packet, QStringLiteral("Occurences")), recount);
        // No row is kept for a category without entries.
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT count(*) FROM CategoryEntryCounts WHERE Entries <= 0")).toInt(), 0);
        return ColumnValues(packet, QStringLiteral("Occurences"));
    };
    const auto loadEntry = [&](TClientDataSet& rows, int code) {
        rows.SetData(PacketAt(Gateway.FetchEntry(code), 0));
    };

    // New entries through the change log: three in Work, one in Projects, one without a category.
    TClientDataSet added;
    loadEntry(added, 0);
    for (const auto& [code, category] :
         {std::pair{1001, 1001}, {1002, 1001}, {1003, 1001}, {1004, 1003}, {1005, 0}}) {
        added.Append();
        added.FieldByName(u"Code")->SetAsInteger(code);
        added.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
        added.FieldByName(u"Title")->SetAsString(QStringLiteral("Entry %1").arg(code));
        if (category)
            added.FieldByName(u"Category")->SetAsInteger(category);
        added.Post();
    }
    Gateway.ApplyEntries({DeltaOf(added), QVariant()});
    EXPECT_EQ(expectRecount("insert"), (QVariantList{0, 3, 0, 1}));

    // An entry moved to another category, one given a category, one losing its category, one only
    // retitled; then one deleted.
    for (const auto& [code, category] : {std::pair{1001, 1002}, {1005, 1002}, {1004, 0}, {1002, -1}}) {
        TClientDataSet rows;
        loadEntry(rows, code);
        rows.Edit();
        if (category > 0)
            rows.FieldByName(u"Category")->SetAsInteger(category);
        else if (category == 0)
            rows.FieldByName(u"Category")->Clear();
        rows.FieldByName(u"Title")->SetAsString(QStringLiteral("Changed"));
        rows.Post();
        Gateway.ApplyEntries({DeltaOf(rows), QVariant()});
    }
    EXPECT_EQ(expectRecount("update"), (QVariantList{0, 2, 2, 0}));
    TClientDataSet gone;
    loadEntry(gone, 1003);
    gone.Delete();
    Gateway.ApplyEntries({DeltaOf(gone), QVariant()});
    EXPECT_EQ(expectRecount("delete"), (QVariantList{0, 1, 2, 0}));

    // An apply that fails on its second row changes no count.
    TClientDataSet failing;
    loadEntry(failing, 0);
    for (int code : {1010, 1001}) { // 1001 exists already
        failing.Append();
        failing.FieldByName(u"Code")->SetAsInteger(code);
        failing.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
        failing.FieldByName(u"Title")->SetAsString(QStringLiteral("Rolled back"));
        failing.FieldByName(u"Category")->SetAsInteger(1003);
        failing.Post();
    }
    EXPECT_THROW(Gateway.ApplyEntries({DeltaOf(failing), QVariant()}), Exception);
    EXPECT_EQ(expectRecount("failed apply"), (QVariantList{0, 1, 2, 0}));

    // The writes without a change log: a move of listed entries and a delete of listed rows.
    Gateway.SetEntriesCategory(QStringLiteral("1001,1002,1005"), 1003);
    EXPECT_EQ(expectRecount("move"), (QVariantList{0, 0, 0, 3}));
    EXPECT_EQ(Gateway.DeleteEntryRows(QStringLiteral("1002,1004")), 1);
    EXPECT_EQ(expectRecount("delete rows"), (QVariantList{0, 0, 0, 2}));

    // Another program's plain statements.
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title, Category) VALUES (1020, 'G', 'x', 1), "
                        "(1021, 'G', 'y', 1002)"));
    Exec(QStringLiteral("UPDATE Entries SET Category = 1001 WHERE Category = 1003"));
    EXPECT_EQ(expectRecount("other program"), (QVariantList{1, 2, 1, 0}));

    // Categories added and deleted through their change log; an emptied category deleted.
    Exec(QStringLiteral("DELETE FROM Entries WHERE Category = 1002"));
    TClientDataSet categories;
    categories.SetData(PacketAt(Gateway.FetchCategories(0), 0));
    ASSERT_TRUE(categories.Locate(QStringLiteral("Code"), 1002));
    categories.Delete();
    categories.Append();
    categories.FieldByName(u"Code")->SetAsInteger(1004);
    categories.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
    categories.FieldByName(u"Name")->SetAsString(QStringLiteral("New"));
    categories.FieldByName(u"Parent")->SetAsInteger(0);
    categories.Post();
    Gateway.ApplyCategories({DeltaOf(categories)});
    EXPECT_EQ(expectRecount("categories"), (QVariantList{1, 2, 0, 0}));
    Gateway.SetEntriesCategory(QStringLiteral("1001,1005,1020"), 1004);
    EXPECT_EQ(expectRecount("into the new category"), (QVariantList{0, 0, 0, 3}));

    // Reading the counts reads no entry, so it costs the same however many entries there are.
    QStringList statements;
    {
        StatementTrace trace(Gateway.GetConnection());
        Gateway.FetchCategories(0);
        statements = trace.Statements();
    }
    const auto fetch = std::find_if(statements.begin(), statements.end(), [](const QString& statement) {
        return statement.contains(QStringLiteral("FROM Categories"));
    });
    ASSERT_NE(fetch, statements.end());
    QStringList plan;
    SqlStatement explain(Gateway.GetConnection(), QStringLiteral("EXPLAIN QUERY PLAN ") + *fetch);
    while (explain.Step())
        plan.append(explain.Text(3));
    EXPECT_FALSE(plan.join(u'\n').contains(QStringLiteral("Entries "))) << plan.join(u'\n').toStdString();
}

TEST_F(GatewayTest, AddMRUItemIgnoresCaseAccentsAndTheUserWhoTypedIt)
{
    Exec(QStringLiteral(
        "INSERT INTO Users (GUID, Name, Password, IsAdmin, Permit_Entry_List, Permit_Entry_View, "
        "Permit_Entry_Edit, Permit_Entry_Add, Permit_Entry_Delete, Permit_Book_List, "
        "Permit_Book_View, Permit_Book_Edit, Permit_Book_Add, Permit_Book_Delete) "
        "VALUES ('G', 'other', '', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    Exec(QStringLiteral("INSERT INTO MRUListItems (MRUList, aUser, Text) VALUES (1, 2, 'Café Müller')"));

    struct Case
    {
        int user;
        int list;
        const char* text; // UTF-8
        bool inserted;
    };
    const Case cases[] = {
        {1, 1, "Café Müller", false},
        {1, 1, "CAFE MULLER", false},
        {1, 1, "café müller  ", false},
        {1, 2, "Café Müller", true},
        {1, 1, "Café Müllers", true},
        {1, 1, "it's; DROP TABLE MRUListItems", true},
        {1, 1, "IT'S; drop table mrulistitems", false},
        {2, 1, "the other user's", true},
        {1, 1, "THE OTHER USER'S", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = Scalar(QStringLiteral("SELECT count(*) FROM MRUListItems")).toInt();
        Gateway.AddMRUItem(c.user, c.list, QString::fromUtf8(c.text));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM MRUListItems")).toInt(),
                  before + (c.inserted ? 1 : 0));
        if (c.inserted) {
            EXPECT_EQ(Scalar(QStringLiteral("SELECT aUser || '/' || MRUList || '/' || Text FROM MRUListItems "
                                            "ORDER BY code DESC LIMIT 1"))
                          .toString(),
                      QStringLiteral("%1/%2/%3").arg(c.user).arg(c.list).arg(QString::fromUtf8(c.text)));
        }
    }
}

// --- record codes -----------------------------------------------------------------------------------------

TEST_F(GatewayTest, RecordCodesComeFromTheCountersInAnyLetterCase)
{
    EXPECT_EQ(Gateway.NewEntryCode(), 1001);
    EXPECT_EQ(Gateway.GetNextRecordId(QStringLiteral("ENTRIES")), 1002);
    EXPECT_EQ(Gateway.GetNextRecordId(QStringLiteral("bookmarkSets")), 1001);
    EXPECT_EQ(Gateway.GetNextRecordId(QStringLiteral("bookmarksets")), 1002);
    EXPECT_EQ(Gateway.ReserveRecordIds(QStringLiteral("entryfiles"), 5), 1001);
    EXPECT_EQ(Gateway.GetNextRecordId(QStringLiteral("EntryFiles")), 1006);
    EXPECT_EQ(Gateway.ReserveRecordIds(QStringLiteral("categories"), 1), 1001);
    // Stored at once: another connection sees the counters moved.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LastId FROM s_TableIDs WHERE Tablename = 'Entries'")).toInt(),
              1002);
    EXPECT_THROW(Gateway.GetNextRecordId(QStringLiteral("books")), EDatabaseError);
    EXPECT_THROW(Gateway.ReserveRecordIds(QStringLiteral("entries"), -1), EDatabaseError);
}

TEST(TUserTest, TheOneUserHasEveryRight)
{
    TUser user;
    EXPECT_EQ(user.Code(), 1);
    EXPECT_EQ(user.Name(), QStringLiteral("DEFAULT"));
    EXPECT_TRUE(user.HasRight(3));
    EXPECT_TRUE(user.CanManageCategories());
    EXPECT_TRUE(user.Login());
}
} // namespace
