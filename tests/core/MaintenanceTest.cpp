// The maintenance requests of the gateway: statistics, compact, backup and restore, on real files.
#include "GatewayFixture.h"

#include "SchemaUpgrade.h"
#include "TestFiles.h"
#include "dMainVL.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
class MaintenanceTest : public GatewayTest
{
protected:
    QString Codes()
    {
        return Scalar(u"SELECT group_concat(Code) FROM (SELECT Code FROM Entries ORDER BY Code)"_s)
            .toString();
    }
    QString BackupName() const { return Env.Root() + u"/Lorvane's backup 1.dat"_s; }

    static QString JournalMode(const QString& file)
    {
        SqlDatabase db;
        db.Open(file, SqlDatabase::OpenMode::Inspect);
        return db.QueryValue(u"PRAGMA journal_mode"_s).toString();
    }
    QList<int> FoundThroughIndex(const QString& keys)
    {
        TVeltraneSearchOptions options;
        options.FKeys = keys;
        options.FSearchAllCategories = true;
        QList<int> codes;
        for (const QVariant& code :
             ColumnValues(PacketAt(Gateway.SearchEntries(options, nullptr), 1), u"Code"_s))
            codes.append(code.toInt());
        return codes;
    }
};

TEST_F(MaintenanceTest, StatisticsCountEntriesCategoriesAndBookmarkSets)
{
    int entries = -1, categories = -1, sets = -1;
    Gateway.GetDatabaseStatistics(entries, categories, sets);
    EXPECT_EQ(std::tuple(entries, categories, sets), std::tuple(0, 1, 1)); // the seed rows

    AddCategory(1001, u"Books"_s, 0);
    AddEntry(1001, u"One"_s, 1001);
    AddEntry(1002, u"Two"_s, 1);
    Gateway.GetDatabaseStatistics(entries, categories, sets);
    EXPECT_EQ(std::tuple(entries, categories, sets), std::tuple(2, 2, 1));
}

TEST_F(MaintenanceTest, ABackupRestoresTheRowsAndTheConnectionOpensAfresh)
{
    AddEntry(1001, u"Kept in the backup"_s, 1);
    Gateway.BackupDatabase(BackupName(), TdmConnection::LorvaneDatabase);
    AddEntry(1002, u"Made after"_s, 1);
    EXPECT_THROW(Gateway.BackupDatabase(u"/no such folder/x.dat"_s, TdmConnection::LorvaneDatabase),
                 EDatabaseError);
    // Never over the open file: its later writes would be lost.
    EXPECT_THROW(Gateway.BackupDatabase(FileName, TdmConnection::LorvaneDatabase), EDatabaseError);
    Exec(u"UPDATE Entries SET Title = 'Still written' WHERE Code = 1002"_s);
    {
        SqlDatabase fresh; // what the file holds, not what the open connections see
        fresh.Open(FileName);
        EXPECT_EQ(fresh.QueryValue(u"SELECT Title FROM Entries WHERE Code = 1002"_s).toString(),
                  u"Still written"_s);
    }
    Gateway.BackupDatabase(BackupName(), TdmConnection::LorvaneDatabase); // replaces the first
    // One file for the owner, without a log beside it; nothing else left in the folder.
    EXPECT_EQ(QDir(Env.Root()).entryList(QDir::Files), QStringList{QFileInfo(BackupName()).fileName()});
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(int(QFile::permissions(BackupName()) & others), 0);
    EXPECT_EQ(JournalMode(BackupName()), u"delete"_s);

    Exec(u"DELETE FROM Entries"_s);
    AddEntry(1003, u"Lost by the restore"_s, 1);
    Exec(u"INSERT INTO Settings (_User, Computer, _Key, _Values) VALUES ('u', 'c', 'k', 'v=1')"_s);
    QSignalSpy restored(&Gateway, &TdmConnection::DatabaseRestored);
    Gateway.RestoreDatabase(BackupName(), TdmConnection::LorvaneDatabase);
    EXPECT_EQ(restored.count(), 1);
    EXPECT_TRUE(Gateway.GetConnection().IsOpen());
    EXPECT_EQ(Gateway.GetConnection().FileName(), FileName);
    EXPECT_EQ(Gateway.GetConnection().QueryValue(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
    EXPECT_EQ(Codes(), u"1001,1002"_s); // another program sees the restored rows too
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM Settings"_s).toInt(), 0);
    EXPECT_EQ(FoundThroughIndex(u"backup"_s), QList<int>{1001});
    EXPECT_EQ(FoundThroughIndex(u"restore"_s), QList<int>{});
    EXPECT_EQ(Gateway.GetConnection().QueryValue(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

TEST_F(MaintenanceTest, AnOlderBackupIsRestoredAndUpgraded)
{
    const QString older = TestDatabase::MakeFreshOfVersion(2); // replaces the database file
    {
        SqlDatabase db;
        db.Open(older);
        db.Execute(
            u"INSERT INTO Entries (Code, GUID, Title, Category) VALUES (1001, 'G', 'Vieux café', 1)"_s);
        db.BackupTo(BackupName());
    }
    TestDatabase::MakeFresh();
    Gateway.RestoreDatabase(BackupName(), TdmConnection::LorvaneDatabase);
    EXPECT_EQ(Gateway.GetConnection().QueryValue(u"PRAGMA user_version"_s).toInt(),
              SchemaUpgrade::LatestVersion);
    EXPECT_EQ(FoundThroughIndex(u"CAFE"_s), QList<int>{1001});
}

TEST_F(MaintenanceTest, ARestoreRefusesAFileThatIsNotAWholeLorvaneDatabaseAndChangesNothing)
{
    AddEntry(1001, u"Stays"_s, 1);
    Gateway.BackupDatabase(BackupName(), TdmConnection::LorvaneDatabase);
    const QString bad = Env.Root() + u"/bad.dat"_s;
    const auto copyOfBackup = [&](const char* sql) {
        return [&, sql] {
            QFile::copy(BackupName(), bad);
            QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            SqlDatabase db;
            db.Open(bad);
            db.Execute(QString::fromLatin1(sql));
            db.Execute(u"PRAGMA journal_mode = DELETE"_s);
        };
    };
    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* message; // part of the refusal
    } cases[] = {
        {"a missing file", [] {}, "does not exist"},
        {"the database itself", [&] { QFile::link(FileName, bad); }, "its own file"},
        {"a text file", [&] { WriteFile(bad, QByteArray(5000, 'x')); }, "not a database"},
        {"a foreign database",
         [&] {
             SqlDatabase db;
             db.Open(bad, SqlDatabase::OpenMode::Create);
             db.Execute(u"CREATE TABLE Entries (Code INT)"_s);
         },
         "not a Lorvane database"},
        {"a newer schema", copyOfBackup("PRAGMA user_version = 99"), "schema version 99"},
        {"a missing table", copyOfBackup("DROP TABLE Templates"), "missing tables: Templates"},
        {"no search index", copyOfBackup("DROP TABLE EntryFileSearchIndex"),
         "missing tables: EntryFileSearchIndex"},
        {"a damaged index",
         [&] {
             copyOfBackup("SELECT 1")();
             SqlDatabase db;
             db.Open(bad, SqlDatabase::OpenMode::Inspect);
             const qint64 page = db.QueryValue(u"SELECT rootpage FROM sqlite_schema WHERE name = "
                                               "'IX_EntryFiles_Entry'"_s)
                                     .toLongLong();
             const qint64 size = db.QueryValue(u"PRAGMA page_size"_s).toLongLong();
             db.Close();
             QFile f(bad);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek((page - 1) * size);
             f.write(QByteArray(int(size), '\x7f'));
         },
         "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bad);
        c.make();
        const QByteArray before = ReadFile(FileName);
        QSignalSpy restored(&Gateway, &TdmConnection::DatabaseRestored);
        try {
            Gateway.RestoreDatabase(bad, TdmConnection::LorvaneDatabase);
            ADD_FAILURE() << "the file was restored";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(c.message))) << error.what();
        }
        EXPECT_EQ(restored.count(), 0);
        EXPECT_EQ(Codes(), u"1001"_s);
        EXPECT_EQ(ReadFile(FileName), before);
        EXPECT_EQ(PacketAt(Gateway.FetchEntry(1001), 0).RowCount(), 1); // the gateway goes on working
    }
}

TEST_F(MaintenanceTest, CompactRebuildsTheSearchIndexFromTheRowsAndGivesSpaceBack)
{
    AddEntry(1001, u"Grüße aus Köln"_s, 1);
    Exec(u"INSERT INTO Entries (Code, GUID, Title, Category, Items) VALUES (1002, 'G', 'Big', 1, ?1)"_s,
         {QByteArray(2000000, 'z')});
    Exec(u"DELETE FROM Entries WHERE Code = 1002"_s);
    // An index that lost its contents no longer finds the row; the rows still hold it.
    Exec(u"INSERT INTO EntrySearchIndex (EntrySearchIndex) VALUES ('delete-all')"_s);
    EXPECT_EQ(FoundThroughIndex(u"koln"_s), QList<int>{});
    const qint64 before = QFileInfo(FileName).size() + QFileInfo(FileName + u"-wal"_s).size();

    Gateway.ShrinkDatabase(TdmConnection::LorvaneDatabase);
    EXPECT_EQ(FoundThroughIndex(u"koln"_s), QList<int>{1001});
    EXPECT_NO_THROW(
        Exec(u"INSERT INTO EntrySearchIndex (EntrySearchIndex, rank) VALUES ('integrity-check', 1)"_s));
    EXPECT_EQ(Scalar(u"PRAGMA freelist_count"_s).toInt(), 0);
    Exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    EXPECT_LT(QFileInfo(FileName).size(), before);
}
} // namespace
