// The one check of a complete Lorvane database, on files of every kind.
#include "DatabaseCheck.h"
#include "DatabaseCreator.h"
#include "SchemaUpgrade.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "TestPrinters.h"

#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include <sys/stat.h>

namespace {
// Puts one file after another at the database's own path and holds the verdict of
// CheckLorvaneDatabaseFile against the latest schema shape. Most of the broken databases take two
// steps: TestDatabase writes a good one, then MakeForeign opens the same path with bare SQLite and
// runs the SQL that spoils it. The tests share that path, so their tables of cases clear the place
// before each new file. What lies on disk is compared before and after the check, which has to
// leave it alone.
class DatabaseCheckTest : public FreshEnvTest
{
protected:
    // A plain SQLite file, as another program would make it.
    static void MakeForeign(const QString& fileName, const char* sql)
    {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(fileName).path());
        sqlite3* db = nullptr;
        // An existing file is opened as it is, which lets the cases alter a database that
        // TestDatabase has just made. A failed ASSERT returns from this helper only; the calling
        // test goes on.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &db), SQLITE_OK);
        // An EXPECT, so that the connection is closed even when the SQL fails. sqlite3_exec runs
        // the statements of the string in turn and stops at the first error.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};
} // namespace

TEST_F(DatabaseCheckTest, OnlyCompleteLorvaneDatabasesPassAndTheFileStaysAsItWas)
{
    const QString fileName = AppPaths::DatabaseFileName();
    const QString id = QString::number(SqlDatabase::ApplicationId);
    // The table made below keeps aUser, Book and Permit_List, so just the other four permits are
    // lacking and Permit_All is the one unknown name. The cases hold bare pointers into these byte
    // arrays, which therefore have to outlive the loop.
    const QByteArray otherColumns =
        QStringLiteral("does not have the columns of its schema version %1: BookUsers "
                       "lacks Permit_View, Permit_Edit, Permit_Add, Permit_Delete and "
                       "has unknown Permit_All.")
            .arg(SchemaUpgrade::LatestVersion)
            .toUtf8();
    // Ends at the colon: the reason that follows it is left open, since the loop looks for a part
    // of the text.
    const QByteArray underOlderNumber =
        QStringLiteral("of schema version 2 cannot be brought up to version %1: ")
            .arg(SchemaUpgrade::LatestVersion)
            .toUtf8();
    const QByteArray otherCounts =
        QStringLiteral("does not have the columns of its schema version %1: CategoryEntryCounts lacks "
                       "Entries and has unknown Amount.")
            .arg(SchemaUpgrade::LatestVersion)
            .toUtf8();
    const QByteArray countsUnderVersion4 =
        QStringLiteral("of schema version 4 cannot be brought up to version %1: ")
            .arg(SchemaUpgrade::LatestVersion)
            .toUtf8();
    const struct
    {
        const char* name;
        // Runs inside the loop, once the place is clear, and not while the table of cases is
        // built.
        std::function<void()> make;
        const char* problem; // a part of the problem text
    } cases[] = {
        {"a missing file", [] {}, "does not exist"},
        {"an empty file", [&] { WriteFile(fileName, QByteArray()); }, "is not a Lorvane database."},
        {"a file of text", [&] { WriteFile(fileName, QByteArray(4096, 'x')); }, "file is not a database"},
        {"another program's database",
         [&] { MakeForeign(fileName, "CREATE TABLE Entries (Code INT); PRAGMA application_id = 7;"); },
         "is not a Lorvane database."},
        {"a newer schema version",
         [&] {
             TestDatabase::MakeFresh();
             MakeForeign(fileName, "PRAGMA user_version = 99;");
         },
         "has the schema version 99"},
        {"a table missing",
         [&] {
             // With foreign keys on, DROP TABLE first deletes the rows, which can fail or cascade
             // where other tables refer to them. The message names EntryUsers first although
             // MRUEntries is dropped first.
             TestDatabase::MakeFresh();
             MakeForeign(fileName,
                         "PRAGMA foreign_keys = OFF; DROP TABLE MRUEntries; DROP TABLE EntryUsers;");
         },
         "missing tables: EntryUsers, MRUEntries."},
        {"every table, other columns",
         [&] {
             TestDatabase::MakeFresh();
             MakeForeign(fileName, "PRAGMA foreign_keys = OFF; DROP TABLE BookUsers; CREATE TABLE BookUsers "
                                   "(aUser INT, Book INT, Permit_List INT, Permit_All INT);");
         },
         otherColumns.constData()},
        {"an older version with the tables of a later one",
         [&] {
             // An older number alone is no fault, as the loop over the versions shows. Here the
             // tables do not fit the number.
             TestDatabase::MakeFresh();
             MakeForeign(fileName, "PRAGMA user_version = 2;");
         },
         underOlderNumber.constData()},
        // The category counts, kept by triggers since version 5, are checked as every other table.
        {"the category counts with other columns",
         [&] {
             // Category stays and Entries turns into Amount, which gives one lacking and one
             // unknown column.
             TestDatabase::MakeFresh();
             MakeForeign(fileName, "DROP TABLE CategoryEntryCounts; CREATE TABLE CategoryEntryCounts "
                                   "(Category INTEGER PRIMARY KEY, Amount INTEGER);");
         },
         otherCounts.constData()},
        {"the category counts under version 4",
         [&] {
             TestDatabase::MakeFresh();
             MakeForeign(fileName, "PRAGMA user_version = 4;");
         },
         countsUnderVersion4.constData()},
        {"an older version that lacks a table",
         [&] {
             // The full stop right after Templates in the expected text means that no second table
             // is named.
             TestDatabase::MakeFreshOfVersion(2);
             MakeForeign(fileName, "DROP TABLE Templates;");
         },
         "missing tables: Templates."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A log or journal left beside the database by one case could be read into the file of the
        // next.
        for (const QString& file : SqlDatabase::FilesOf(fileName))
            QFile::remove(file);
        c.make();
        const QByteArray before = ReadFile(fileName);
        const auto check = CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape());
        EXPECT_FALSE(check.Complete);
        EXPECT_TRUE(check.Problem.contains(QString::fromUtf8(c.problem))) << check.Problem.toStdString();
        EXPECT_TRUE(check.Problem.contains(fileName)) << check.Problem.toStdString();
        EXPECT_EQ(ReadFile(fileName), before);
    }

    // A schema of every older version is complete: the gateway upgrades it when it connects. The
    // check changes nothing in it.
    for (int version = 1; version < SchemaUpgrade::LatestVersion; ++version) {
        SCOPED_TRACE(version);
        TestDatabase::MakeFreshOfVersion(version);
        const QByteArray before = ReadFile(fileName);
        const auto check = CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape());
        EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
        EXPECT_EQ(ReadFile(fileName), before);
    }

    // The foreign database keeps its journal mode: the check changes nothing.
    QFile::remove(fileName);
    MakeForeign(fileName, "CREATE TABLE t (x);");
    EXPECT_FALSE(CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape()).Complete);
    // Write-ahead mode is stored in the database file, so a new connection would still see it if
    // the check had switched it on. "delete" is SQLite's default.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "delete");
    sqlite3_finalize(statement);
    sqlite3_close(db);

    const auto check =
        CheckLorvaneDatabaseFile(TestDatabase::MakeFresh(), DatabaseCreator::LatestSchemaShape());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
}

TEST_F(DatabaseCheckTest, AFolderOrAFifoInTheFilesPlaceIsNamedAndLeftAlone)
{
    const QString fileName = AppPaths::DatabaseFileName();
    // mkfifo does not make the folders above it.
    QDir().mkpath(AppPaths::DatabaseFolder());
    const struct
    {
        const char* name;
        std::function<void()> make;
        const char* kind;
    } cases[] = {
        {"a folder", [&] { QDir().mkpath(fileName); }, "a folder"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0); },
         "a FIFO (named pipe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left either kind: rmdir takes the empty folder, remove takes
        // the FIFO. On the first turn there is nothing to take.
        QDir().rmdir(fileName);
        QFile::remove(fileName);
        c.make();
        // The folder is compared instead of the file's bytes, because a plain read of a FIFO waits
        // for a writer.
        const QStringList before = TreeSnapshot(AppPaths::DatabaseFolder());
        const auto check = CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape());
        EXPECT_FALSE(check.Complete);
        // Both values go into one arg call, so a "%2" within the path would not be taken for the
        // second place.
        EXPECT_EQ(
            check.Problem,
            QStringLiteral("The file \"%1\" is %2, not a file.").arg(fileName, QString::fromUtf8(c.kind)));
        EXPECT_EQ(TreeSnapshot(AppPaths::DatabaseFolder()), before);
    }
}
