// The creation routine and the check of an existing database file.
#include "DatabaseCreator.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <functional>

namespace {
// Creates database files from the creation script and checks existing ones, then looks at the
// outcome from outside: which files exist, their permissions, their bytes and what SQLite reads
// from them. Creation splits the script into batches, reports each to an observer, and lets an
// optional completion step add rows before the transaction ends. It either yields a complete
// database or leaves no file, and it never replaces one that is there. The check, in turn, must
// leave the bytes of the file it judges as they were.
class DatabaseCreatorTest : public FreshEnvTest
{
protected:
    // Neither of the two folders exists yet, and both names contain a space, so the creation has
    // to make the whole path.
    QString NewFileName() const
    {
        return Env.Root() + QStringLiteral("/new folder/Lorvane DB/Lorvane_Data.db");
    }

    // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
    // under these suffixes. The empty suffix stands for the database file itself.
    static bool AnyFileOf(const QString& fileName)
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (QFileInfo::exists(fileName + QLatin1String(suffix)))
                return true;
        return false;
    }

    // A file that is missing or can't be opened gives the same empty array as an empty file, so
    // equal contents alone don't prove that a file exists.
    static QByteArray Contents(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void Write(const QString& fileName, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        // A failing ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

    // A plain SQLite file, as another program would make it.
    static void MakeForeign(const QString& fileName, const char* sql)
    {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(fileName).path());
        sqlite3* db = nullptr;
        // Opens the file if it exists, so the tests below also use this helper to alter a complete
        // database.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // When the last connection closes, SQLite moves a write-ahead log into the database file.
        // Contents, which reads only that file, then sees the whole change.
        sqlite3_close(db);
    }
};

TEST_F(DatabaseCreatorTest, CreatesTheFoldersAndAStampedCompleteDatabase)
{
    const QString fileName = NewFileName();
    QStringList seen;
    DatabaseCreator::CreateDatabase(fileName, [&](const QString& batch) { seen.append(batch); });

    EXPECT_EQ(seen, DatabaseCreator::SplitBatches(DatabaseCreator::CreationScript()));
    // Two empty lists would also be equal; this rules out a script that yields hardly any batches.
    EXPECT_GT(seen.size(), 20);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Both new folders are checked, since the outer one could otherwise be left open to other
    // users while the inner one is closed.
    for (const QString& folder :
         QStringList{Env.Root() + QStringLiteral("/new folder"), QFileInfo(fileName).path()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QFile::permissions(folder).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
        EXPECT_EQ(int(QFile::permissions(folder) & others), 0);
    }
    // The mode 0600 passes. With 0644 the read bits of group and others would remain after the
    // masking.
    EXPECT_EQ(int(QFile::permissions(fileName) & (others | QFileDevice::ExeOwner)), 0);
    // Closed cleanly: one file, nothing left in a write-ahead log.
    EXPECT_FALSE(QFileInfo::exists(fileName + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(fileName + QStringLiteral("-shm")));

    SqlDatabase db;
    db.Open(fileName);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA application_id")).toInt(), SqlDatabase::ApplicationId);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), SqlDatabase::SchemaVersion);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(
        db.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT "
                                     "LIKE 'sqlite[_]%' AND name NOT LIKE '%SearchIndex%'"))
            .toInt(),
        DatabaseCreator::TableNames().size());
    // The search index of the entries and of their files, with their own tables.
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema "
                                           "WHERE sql LIKE 'CREATE VIRTUAL TABLE%' ORDER BY name)")),
              QVariant(QStringLiteral("EntryFileSearchIndex,EntrySearchIndex")));
    db.Close();

    const auto check = DatabaseCreator::CheckDatabase(fileName);
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
    EXPECT_TRUE(check.Problem.isEmpty());
}

TEST_F(DatabaseCreatorTest, BatchesEndAtLinesHoldingOnlyGo)
{
    // GO separates batches in upper or lower case and with blanks around it, but not inside a
    // comment, a literal or a longer word. Line ends become a plain line feed: B1 and B2 arrive
    // with CRLF and leave with LF. Empty batches are dropped, so the third script yields only A,
    // and a last batch needs no GO after it.
    const struct
    {
        const char* script;
        QStringList batches;
    } cases[] = {
        {"A;\nGO\nB;\ngo\n", {QStringLiteral("A;"), QStringLiteral("B;")}},
        {"A;\r\n  Go \r\nB1;\r\nB2;\r\nGO\r\n", {QStringLiteral("A;"), QStringLiteral("B1;\nB2;")}},
        {"GO\n\nGO\n  \nGO\nA;\nGO", {QStringLiteral("A;")}},
        {"-- GO\nGOTO;\nSELECT 'GO';\nGO\n", {QStringLiteral("-- GO\nGOTO;\nSELECT 'GO';")}},
        {"A;\nGO\nB;", {QStringLiteral("A;"), QStringLiteral("B;")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(DatabaseCreator::SplitBatches(QString::fromUtf8(c.script)), c.batches);
    }
}

TEST_F(DatabaseCreatorTest, AFailingBatchLeavesNoFile)
{
    const QString script = DatabaseCreator::CreationScript();
    const QStringList batches = DatabaseCreator::SplitBatches(script);
    // The cases below take batches 0 and 1 by index, so the list must be long enough.
    ASSERT_GT(batches.size(), 3);
    // The failures come after all the regular batches, between two of them, or in the only one.
    // The expected messages are SQLite's own wording, without anything added by the creation.
    const struct
    {
        const char* name;
        QString script;
        const char* message;
    } cases[] = {
        {"after the whole script", script + QStringLiteral("SELECT * FROM NoSuchTable;\nGO\n"),
         "no such table: NoSuchTable"},
        {"in the middle",
         batches.at(0) + QStringLiteral("\nGO\nCREATE TABLE Books (x);\nGO\n") + batches.at(1),
         "table Books already exists"},
        {"a seed row that breaks a key",
         script + QStringLiteral("INSERT INTO Entries (GUID, Title) VALUES ('g', "
                                 "'t');\nGO\n"),
         "NOT NULL constraint failed: Entries.Code"},
        {"a collation the connection lacks", QStringLiteral("CREATE TABLE t (x TEXT COLLATE NO_SUCH);\nGO\n"),
         "no such collation sequence: NO_SUCH"},
    };
    // Each case uses the same file name. A file left by one would make the next fail with the
    // message about an existing file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = NewFileName();
        int ran = 0;
        try {
            DatabaseCreator::CreateDatabaseFromScript(fileName, c.script, [&](const QString&) { ++ran; });
            ADD_FAILURE() << "the creation went through";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message));
        }
        // The last case consists of a single, failing batch, so the observer is told of a batch
        // even when it fails.
        EXPECT_GT(ran, 0);
        EXPECT_FALSE(AnyFileOf(fileName));
        // Only the files are taken back; the folders made on the way stay.
        EXPECT_TRUE(QFileInfo(QFileInfo(fileName).path()).isDir());
    }

    // A batch observer that gives up (the wizard cancelled) leaves no file either.
    const QString fileName = NewFileName();
    int seen = 0;
    EXPECT_THROW(DatabaseCreator::CreateDatabase(fileName,
                                                 [&](const QString&) {
                                                     // The fifth batch stops the creation with work
                                                     // already done. EAbort must reach the caller as it
                                                     // is, so that giving up can be told from a database
                                                     // error.
                                                     if (++seen == 5)
                                                         throw EAbort();
                                                 }),
                 EAbort);
    EXPECT_FALSE(AnyFileOf(fileName));

    // And afterwards the creation succeeds in the same place.
    DatabaseCreator::CreateDatabase(fileName);
    EXPECT_TRUE(DatabaseCreator::CheckDatabase(fileName).Complete);
}

TEST_F(DatabaseCreatorTest, AnExistingFileIsRefusedAndKept)
{
    const QString fileName = AppPaths::DatabaseFileName();
    // The contents don't matter: an empty file and a real database are refused just like plain
    // text.
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a file of text", [&] { Write(fileName, "keep me"); }},
        {"an empty file", [&] { Write(fileName, QByteArray()); }},
        {"a Lorvane database", [&] { TestDatabase::MakeFresh(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = Contents(fileName);
        try {
            DatabaseCreator::CreateDatabase(fileName);
            ADD_FAILURE() << "the creation went through";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("Cannot create the database because file \"%1\" already exists.")
                          .arg(fileName));
        }
        // Checked separately because Contents would also return an empty array for the empty-file
        // case if the file were gone.
        EXPECT_TRUE(QFileInfo::exists(fileName));
        EXPECT_EQ(Contents(fileName), before);
        // Frees the name for the next case and, after the last, for the link below.
        QFile::remove(fileName);
    }

    // A dangling link in the file's place is not followed.
    QDir().mkpath(AppPaths::DatabaseFolder());
    const QString target = Env.Root() + QStringLiteral("/elsewhere.db");
    // The link is there but its target isn't, and QFileInfo::exists answers false for such a link.
    // A creation relying on that answer would write the database at the target.
    ASSERT_TRUE(QFile::link(target, fileName));
    EXPECT_THROW(DatabaseCreator::CreateDatabase(fileName), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(fileName).isSymLink());
}

TEST_F(DatabaseCreatorTest, CheckAdoptsOnlyCompleteLorvaneDatabases)
{
    const QString fileName = AppPaths::DatabaseFileName();
    const QString id = QString::number(SqlDatabase::ApplicationId);
    // Each case builds one state of the file and names the part of the message that tells it from
    // the others. SQLite accepts an empty file as an empty database, hence a different message
    // than for the text. A table called Entries isn't enough to be adopted when the application id
    // is another's.
    const struct
    {
        const char* name;
        std::function<void()> make;
        const char* problem; // a part of the problem text
    } cases[] = {
        {"a missing file", [] {}, "does not exist"},
        {"an empty file", [&] { Write(fileName, QByteArray()); }, "is not a Lorvane database."},
        {"a file of text", [&] { Write(fileName, QByteArray(4096, 'x')); }, "file is not a database"},
        {"another program's database",
         [&] { MakeForeign(fileName, "CREATE TABLE Entries (Code INT); PRAGMA application_id = 7;"); },
         "is not a Lorvane database."},
        {"a newer schema version",
         [&] {
             // Starting from a complete database leaves the version as the only reason for a
             // refusal.
             TestDatabase::MakeFresh();
             MakeForeign(fileName, "PRAGMA user_version = 99;");
         },
         "has the schema version 99"},
        {"a table missing",
         [&] {
             // Foreign keys are switched off so that references between tables can't hinder the
             // drops. The message lists EntryUsers first although it is dropped last.
             TestDatabase::MakeFresh();
             MakeForeign(fileName,
                         "PRAGMA foreign_keys = OFF; DROP TABLE MRUEntries; DROP TABLE EntryUsers;");
         },
         "missing tables: EntryUsers, MRUEntries."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A log left from the previous case must not lie beside the next database, where SQLite
        // could take it for that file's own.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(fileName + QLatin1String(suffix));
        c.make();
        // Taken after the preparation, so a difference later can only come from the check.
        const QByteArray before = Contents(fileName);
        const auto check = DatabaseCreator::CheckDatabase(fileName);
        EXPECT_FALSE(check.Complete);
        EXPECT_TRUE(check.Problem.contains(QString::fromUtf8(c.problem))) << check.Problem.toStdString();
        EXPECT_TRUE(check.Problem.contains(fileName)) << check.Problem.toStdString();
        EXPECT_EQ(Contents(fileName), before);
    }

    // An older schema is complete: the program upgrades it when it connects.
    QFile::remove(fileName);
    TestDatabase::MakeFresh();
    MakeForeign(fileName, "PRAGMA user_version = 1;");
    EXPECT_TRUE(DatabaseCreator::CheckDatabase(fileName).Complete);
    // Also without the tables a later schema added.
    MakeForeign(fileName, "DROP TABLE EntryItems; PRAGMA user_version = 2;");
    EXPECT_TRUE(DatabaseCreator::CheckDatabase(fileName).Complete);

    // The foreign database keeps its journal mode: the check changes nothing.
    QFile::remove(fileName);
    MakeForeign(fileName, "CREATE TABLE t (x);");
    EXPECT_FALSE(DatabaseCreator::CheckDatabase(fileName).Complete);
    // Write-ahead logging is recorded in the file itself, so a check that switched it on would
    // show here as "wal". The mode is read through plain SQLite to keep SqlDatabase from
    // influencing the answer.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fileName).constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "delete");
    sqlite3_finalize(statement);
    sqlite3_close(db);

    const auto check = DatabaseCreator::CheckDatabase(TestDatabase::MakeFresh());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
}

TEST_F(DatabaseCreatorTest, TheCompletionAddsItsRowsInTheSameTransaction)
{
    const QString fileName = NewFileName();
    int batchesRun = 0;
    const int batches = DatabaseCreator::SplitBatches(DatabaseCreator::CreationScript()).size();
    // The completion gets the open connection after the last batch, while the transaction is still
    // running, so its row is committed or lost together with the schema.
    DatabaseCreator::CreateDatabase(
        fileName, [&](const QString&) { ++batchesRun; },
        [&](SqlDatabase& db) {
            EXPECT_EQ(batchesRun, batches) << "after the last batch";
            EXPECT_TRUE(db.InTransaction());
            db.Execute(QStringLiteral("INSERT INTO Books (Name) VALUES ('mine')"));
        });
    // A new connection sees only what was committed.
    SqlDatabase db;
    db.Open(fileName);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Name FROM Books")).toString(), QStringLiteral("mine"));
    db.Close();

    // What the completion throws fails the creation: no file.
    const QString other = Env.Root() + QStringLiteral("/other/Lorvane_Data.db");
    // The observer may be left empty. Here all batches have succeeded when the completion throws,
    // and still nothing may remain.
    EXPECT_THROW(DatabaseCreator::CreateDatabase(other, {}, [](SqlDatabase&) { throw EAbort(); }), EAbort);
    EXPECT_FALSE(AnyFileOf(other));
}
} // namespace
