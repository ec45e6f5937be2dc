// The maintenance requests of the gateway: statistics, compact, backup and restore, on real files, with
// other programs (real processes) at work or killed.
#include "GatewayFixture.h"

#include "ChildProcess.h"
#include "SchemaUpgrade.h"
#include "TestFiles.h"
#include "dMainVL.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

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

    // A copy of the backup at Target with Sql run on it, one file in rollback-journal mode.
    void CopyOfBackup(const QString& Target, const QString& Sql)
    {
        for (const QString& file : SqlDatabase::FilesOf(Target))
            QFile::remove(file);
        ASSERT_TRUE(QFile::copy(BackupName(), Target));
        QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SqlDatabase db;
        db.Open(Target);
        db.Execute(u"PRAGMA journal_mode = DELETE"_s);
        db.Execute(Sql);
    }
    // The files of the folder, for what a restore may have left beside its file.
    static QStringList FilesIn(const QString& Folder)
    {
        QStringList names = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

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
             ColumnValues(PacketAt(Gateway.SearchEntries(0, options, nullptr), 1), u"Code"_s))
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
        return [&, sql] { CopyOfBackup(bad, QString::fromLatin1(sql)); };
    };
    // Another program holds the write lock, or only has the database open, for longer than the restore
    // waits (this test's short wait).
    sqlite3_busy_timeout(Gateway.GetConnection().Handle(), 200);
    std::optional<SqlTransaction> held;
    const QByteArray renamed =
        u"does not have the columns of its schema version %1: Entries lacks Title and has "
        "unknown Heading."_s.arg(SchemaUpgrade::LatestVersion)
            .toUtf8();
    const QByteArray underOlderNumber =
        u"of schema version 3 cannot be brought up to version %1: "_s.arg(SchemaUpgrade::LatestVersion)
            .toUtf8();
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
        // Every table there, but other columns: every search would fail afterwards.
        {"a renamed column", copyOfBackup("ALTER TABLE Entries RENAME COLUMN Title TO Heading"),
         renamed.constData()},
        {"an unknown column", copyOfBackup("ALTER TABLE Categories ADD COLUMN Extra TEXT"),
         "Categories has unknown Extra."},
        {"a table in a view's place",
         copyOfBackup("DROP VIEW EntryFileSearchNames; CREATE TABLE EntryFileSearchNames (Code, Name)"),
         "EntryFileSearchNames is a table, not a view."},
        // The search index of version 4 under the number 3: the upgrade would find it there already.
        {"a later schema under an older number", copyOfBackup("PRAGMA user_version = 3"),
         underOlderNumber.constData()},
        {"an older schema with other columns",
         [&] {
             copyOfBackup("ALTER TABLE Settings RENAME COLUMN _Values TO Setting")();
             SqlDatabase db;
             db.Open(bad);
             TestDatabase::TakeBackToVersion(db, 3);
             db.Execute(u"PRAGMA journal_mode = DELETE"_s);
         },
         "does not have the columns of its schema version 3: Settings lacks _Values and has unknown "
         "Setting."},
        {"a held write lock",
         [&] {
             copyOfBackup("SELECT 1")();
             held.emplace(Other);
         },
         "Lorvane database could not be restored: another program keeps it locked for writing. Nothing was "
         "changed. Please close the other programs that use the database and try again.\ndatabase is locked"},
        // The other program's connection only reads: it keeps the database from leaving write-ahead
        // logging, which a copy of another page size needs.
        {"another page size while another program has the database open",
         copyOfBackup("PRAGMA page_size = 1024; VACUUM"),
         "Lorvane database could not be restored while another program has it open: the backup's pages are "
         "of 1024 bytes, the database's of 4096"},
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
        const QStringList beside = FilesIn(Env.Root());
        QSignalSpy restored(&Gateway, &TdmConnection::DatabaseRestored);
        try {
            Gateway.RestoreDatabase(bad, TdmConnection::LorvaneDatabase);
            ADD_FAILURE() << "the file was restored";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.message))) << error.what();
        }
        held.reset();
        EXPECT_EQ(FilesIn(Env.Root()), beside);
        EXPECT_EQ(restored.count(), 0);
        EXPECT_EQ(Codes(), u"1001"_s);
        EXPECT_EQ(ReadFile(FileName), before);
        EXPECT_EQ(PacketAt(Gateway.FetchEntry(1001), 0).RowCount(), 1); // the gateway goes on working
    }
}

TEST_F(MaintenanceTest, RawCopiesAndBackupsOfAnotherPageSizeAreRestoredAndNothingIsLeftBeside)
{
    AddEntry(1001, u"In the main file"_s, 1);
    Gateway.BackupDatabase(BackupName(), TdmConnection::LorvaneDatabase);
    const QString copy = Env.Root() + u"/copy folder/Lorvane_Data copy.db"_s;
    QDir().mkpath(QFileInfo(copy).path());
    const auto rawCopy = [&](bool sideFiles) {
        for (const QString& file : SqlDatabase::FilesOf(FileName)) {
            if (QFileInfo::exists(file) && (sideFiles || file == FileName)) {
                ASSERT_TRUE(QFile::copy(file, copy + file.mid(FileName.size())));
            }
        }
    };
    struct Case
    {
        const char* name;
        std::function<void()> make;
        QString codes;      // the entries restored
        qint64 pageSize;    // the database's afterwards
        QStringList beside; // the files of the copy's folder afterwards, as before
        bool alone = false; // no other program has the database open meanwhile
    } cases[] = {
        // The database as it is on the disk after the program closed: one file, in write-ahead-log mode.
        {"a raw copy of the closed database",
         [&] {
             Gateway.CloseDatabase();
             Other.Close();
             ASSERT_FALSE(QFileInfo::exists(FileName + u"-wal"_s));
             rawCopy(false);
             Other.Open(FileName);
         },
         u"1001"_s,
         4096,
         {u"Lorvane_Data copy.db"_s}},
        // Copied while the program ran: the last entry is only in the log beside the file.
        {"a raw copy with its side files",
         [&] {
             Exec(u"PRAGMA wal_autocheckpoint = 0"_s);
             Exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
             AddEntry(1002, u"In the log only"_s, 1);
             rawCopy(true);
         },
         u"1001,1002"_s,
         4096,
         {u"Lorvane_Data copy.db"_s, u"Lorvane_Data copy.db-shm"_s, u"Lorvane_Data copy.db-wal"_s}},
        // Nobody else has the database open; the restored one has the backup's pages.
        {"a backup of another page size",
         [&] { CopyOfBackup(copy, u"PRAGMA page_size = 1024; VACUUM"_s); },
         u"1001"_s,
         1024,
         {u"Lorvane_Data copy.db"_s},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : SqlDatabase::FilesOf(copy))
            QFile::remove(file);
        c.make();
        EXPECT_EQ(FilesIn(QFileInfo(copy).path()), c.beside);
        Exec(u"DELETE FROM Entries"_s);
        if (c.alone)
            Other.Close();
        ASSERT_NO_THROW(Gateway.RestoreDatabase(copy, TdmConnection::LorvaneDatabase));
        if (c.alone)
            Other.Open(FileName);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(FilesIn(QFileInfo(copy).path()), c.beside);
        SqlDatabase& db = Gateway.GetConnection();
        EXPECT_EQ(db.QueryValue(u"PRAGMA page_size"_s).toLongLong(), c.pageSize);
        EXPECT_EQ(db.QueryValue(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
        EXPECT_EQ(db.QueryValue(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        EXPECT_EQ(FoundThroughIndex(u"main file"_s), QList<int>{1001});
        Exec(u"PRAGMA wal_autocheckpoint = 1000"_s);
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
    // The freed pages in the file, as after a while of work: the log holds nothing.
    Exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    const qint64 file = QFileInfo(FileName).size();
    const qint64 pages = Scalar(u"PRAGMA page_count"_s).toLongLong();
    ASSERT_EQ(QFileInfo(FileName + u"-wal"_s).size(), 0);

    Gateway.ShrinkDatabase(TdmConnection::LorvaneDatabase);
    EXPECT_EQ(FoundThroughIndex(u"koln"_s), QList<int>{1001});
    EXPECT_NO_THROW(
        Exec(u"INSERT INTO EntrySearchIndex (EntrySearchIndex, rank) VALUES ('integrity-check', 1)"_s));
    EXPECT_EQ(Scalar(u"PRAGMA freelist_count"_s).toInt(), 0);
    // The space is back on the disk at once, not when the program ends: the file holds the pages that
    // are left, and its log is empty.
    const qint64 pageSize = Scalar(u"PRAGMA page_size"_s).toLongLong();
    const qint64 left = Scalar(u"PRAGMA page_count"_s).toLongLong();
    EXPECT_LT(left, pages / 2);
    EXPECT_EQ(QFileInfo(FileName).size(), left * pageSize);
    EXPECT_LT(QFileInfo(FileName).size(), file / 2);
    EXPECT_EQ(QFileInfo(FileName + u"-wal"_s).size(), 0);
}

TEST_F(MaintenanceTest, ABackupKilledMidwayLeavesNothingOnceTheNextBackupIntoItsFolderRan)
{
    // More pages than one step of the copy, so that a backup can be stopped halfway.
    AddEntry(1001, u"Large"_s, 1);
    Exec(u"INSERT INTO EntryItems (Entry, Items) VALUES (1001, zeroblob(6000000))"_s);
    const QString folder = Env.Root() + u"/home folder"_s;
    QDir().mkpath(folder);
    const QString first = folder + u"/LorvaneBackup_20240305_1015.dat"_s;
    const QString second = folder + u"/LorvaneBackup_20240305_1016.dat"_s;
    // Names of the user's that look alike, and the partial copy of a backup that still runs.
    const QStringList others{u"LorvaneBackup_20240305_1015.dat.123456"_s, u"notes.42.lorvane-partial.txt"_s,
                             u"notes.x42.lorvane-partial"_s, u"report.42.partial"_s};
    for (const QString& name : others)
        WriteFile(folder + u'/' + name, "mine");
    const auto stopped = [&](const QString& target) {
        auto child = std::make_unique<TChildProcess>(
            TestChildProgram(), QStringList{u"backup"_s, FileName, target, u"copying"_s});
        EXPECT_TRUE(child->WaitForLine("stopped", 60000));
        return child;
    };
    auto killed = stopped(first);
    const QString killedPartial = SqlDatabase::PartialBackupName(first, killed->Pid());
    EXPECT_TRUE(QFileInfo::exists(killedPartial));
    EXPECT_TRUE(QFileInfo::exists(killedPartial + u"-journal"_s));
    killed->Kill();
    EXPECT_EQ(killed->Wait(), -SIGKILL);
    auto running = stopped(second);
    const QString runningPartial = SqlDatabase::PartialBackupName(second, running->Pid());

    const QString next = folder + u"/LorvaneBackup_20240305_1017.dat"_s;
    Gateway.BackupDatabase(next, TdmConnection::LorvaneDatabase);
    QStringList expected = others;
    expected << QFileInfo(runningPartial).fileName() << QFileInfo(runningPartial).fileName() + u"-journal"_s
             << QFileInfo(next).fileName();
    expected.sort();
    EXPECT_EQ(FilesIn(folder), expected);

    running->Kill();
    running->Wait();
    Gateway.BackupDatabase(next, TdmConnection::LorvaneDatabase);
    expected = others;
    expected << QFileInfo(next).fileName();
    expected.sort();
    EXPECT_EQ(FilesIn(folder), expected);
    SqlDatabase backup;
    backup.Open(next, SqlDatabase::OpenMode::Inspect);
    EXPECT_EQ(backup.QueryValue(u"SELECT length(Items) FROM EntryItems"_s).toLongLong(), 6000000);
}
} // namespace
