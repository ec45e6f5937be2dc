// The creation routine of the database file.
#include "DatabaseCreator.h"
#include "ChildProcess.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include "DatabaseCheck.h"
#include "SchemaNames.h"
#include "SchemaUpgrade.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <unistd.h>

namespace {
// Runs the creation routine in folders of the test's own and judges it by what is left on disk: a
// complete database, or no file of its own at all. The routine works under a temporary name that
// depends on the process number, shows each batch to an observer, and lets a completion add rows
// before the transaction ends; the finished file then appears under its real name. The tests use
// the observer and the completion to look inside a running creation, to throw from it, or to put a
// rival file in its way.
class DatabaseCreatorTest : public FreshEnvTest
{
protected:
    // Neither of the two folders above the file exists at first, so the creation has to make both.
    // Their names hold spaces.
    QString NewFileName() const
    {
        return Env.Root() + QStringLiteral("/new folder/Lorvane DB/Lorvane_Data.db");
    }

    // The names in the folder of fileName.
    static QStringList NamesBeside(const QString& fileName)
    {
        // Callers compare the whole list, so a leftover fails a test without its name being
        // foreseen.
        return FolderTree(QFileInfo(fileName).path()).keys();
    }
};

TEST_F(DatabaseCreatorTest, CreatesTheFoldersAndAStampedCompleteDatabase)
{
    const QString fileName = NewFileName();
    QStringList seen;
    DatabaseCreator::CreateDatabase(fileName, [&](const QString& batch) { seen.append(batch); });

    // The observer gets each batch once and in the order of the script.
    EXPECT_EQ(seen, DatabaseCreator::SplitBatches(DatabaseCreator::CreationScript()));
    // Two empty lists would be equal as well, so the script has to yield a fair number of batches.
    EXPECT_GT(seen.size(), 20);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Both new levels are looked at: rights set on the inner folder alone would leave the outer
    // one open to other users.
    for (const QString& folder :
         QStringList{Env.Root() + QStringLiteral("/new folder"), QFileInfo(fileName).path()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QFile::permissions(folder).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
        // No bit may remain for group or others: 0700 passes, 0755 does not.
        EXPECT_EQ(int(QFile::permissions(folder) & others), 0);
    }
    // The file may not be executable for its owner either: 0600 passes, 0644 and 0700 do not.
    EXPECT_EQ(int(QFile::permissions(fileName) & (others | QFileDevice::ExeOwner)), 0);
    // Closed cleanly: one file, no write-ahead log and no temporary file beside it.
    EXPECT_EQ(NamesBeside(fileName), QStringList{QStringLiteral("Lorvane_Data.db")});

    SqlDatabase db;
    db.Open(fileName);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA application_id")).toInt(), SqlDatabase::ApplicationId);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), SchemaUpgrade::LatestVersion);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(
        db.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT "
                                     "LIKE 'sqlite[_]%' AND name NOT LIKE '%SearchIndex%'"))
            .toInt(),
        Schema::TableNames().size());
    // The search index of the entries and of their files, with their own tables.
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema "
                                           "WHERE sql LIKE 'CREATE VIRTUAL TABLE%' ORDER BY name)")),
              QVariant(QStringLiteral("EntryFileSearchIndex,EntrySearchIndex")));
    db.Close();

    const auto check = CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
    EXPECT_TRUE(check.Problem.isEmpty());
}

// The shape worked out when the program was built is the one the creation script makes now, and that
// of a database made by the creation routine.
TEST_F(DatabaseCreatorTest, TheBuiltSchemaShapeIsTheScriptsAndADatabasesShape)
{
    const TSchemaShape& built = DatabaseCreator::LatestSchemaShape();
    const TSchemaShape script = DatabaseCreator::ScriptSchemaShape();
    // An ASSERT, because the loop uses the index of one list on the other and would run past the
    // end of a shorter one. Equal indexes also mean that the order of the tables has to agree.
    ASSERT_EQ(built.size(), script.size());
    EXPECT_GT(built.size(), 10);
    for (qsizetype i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(built[i].Name.toStdString());
        EXPECT_EQ(built[i].Name, script[i].Name);
        EXPECT_EQ(built[i].Kind, script[i].Kind);
        EXPECT_EQ(built[i].Columns, script[i].Columns);
    }
    const QString fileName = NewFileName();
    DatabaseCreator::CreateDatabase(fileName);
    SqlDatabase db;
    db.Open(fileName);
    const TSchemaShape made = SchemaShapeOf(db);
    ASSERT_EQ(made.size(), built.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].Name, built[i].Name);
        EXPECT_EQ(made[i].Columns, built[i].Columns);
    }
}

// A separator is a line that holds GO in upper or lower case with nothing but spaces around it. GO
// within a comment, a string or a longer word stays part of its batch.
TEST_F(DatabaseCreatorTest, BatchesEndAtLinesHoldingOnlyGo)
{
    const struct
    {
        const char* script;
        // Line ends become a bare line feed, as in "B1;\nB2;" from a script with CR LF. Batches
        // without text are dropped: three GO lines ahead of "A;" add nothing. The last batch
        // counts even with no GO after it.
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
    // Split here so that one case can put a second CREATE TABLE Books between the first two
    // batches, where it collides with the script's own Books table.
    const QStringList batches = DatabaseCreator::SplitBatches(script);
    ASSERT_GT(batches.size(), 3);
    const struct
    {
        const char* name;
        QString script;
        // Compared with the whole message, so the text of SQLite has to come through with nothing
        // added.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = NewFileName();
        // The collation case has a single batch, and that one fails. A count above zero thus means
        // that the observer hears of a batch before its outcome is known.
        int ran = 0;
        try {
            DatabaseCreator::CreateDatabaseFromScript(fileName, c.script, [&](const QString&) { ++ran; });
            ADD_FAILURE() << "the creation went through";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_GT(ran, 0);
        // The folders made for the failed creation stay; just the files go.
        EXPECT_TRUE(QFileInfo(QFileInfo(fileName).path()).isDir());
        EXPECT_TRUE(NamesBeside(fileName).isEmpty()) << "nothing in the place, no temporary file";
    }

    // A failure as soon as the file is made (a batch observer that gives up, as a cancelled wizard
    // would) leaves no file either. The work was under the temporary name.
    const QString fileName = NewFileName();
    // Worked out from the target's name and this process's number, the same way for the test as
    // for the creation running in it.
    const QString temporary =
        DatabaseCreator::TemporaryFileName(fileName, QCoreApplication::applicationPid());
    // Thrown at the first batch, when the temporary file exists and the real name is still free.
    // EAbort has to reach the caller as it is, not turned into an EDatabaseError.
    EXPECT_THROW(DatabaseCreator::CreateDatabase(fileName,
                                                 [&](const QString&) {
                                                     EXPECT_TRUE(QFileInfo(temporary).isFile());
                                                     EXPECT_FALSE(TestDatabase::AnyFileOf(fileName));
                                                     throw EAbort();
                                                 }),
                 EAbort);
    EXPECT_TRUE(NamesBeside(fileName).isEmpty());

    // And afterwards the creation succeeds in the same place.
    DatabaseCreator::CreateDatabase(fileName);
    // The failed attempt left its folder behind, which must not hinder the next one.
    EXPECT_TRUE(CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape()).Complete);
}

// Whatever stands in the place is refused for being there. What it holds does not matter, so an
// empty file is kept like a full one.
TEST_F(DatabaseCreatorTest, AnExistingFileIsRefusedAndKept)
{
    const QString fileName = AppPaths::DatabaseFileName();
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a file of text", [&] { WriteFile(fileName, "keep me"); }},
        {"an empty file", [&] { WriteFile(fileName, QByteArray()); }},
        {"a Lorvane database", [&] { TestDatabase::MakeFresh(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = ReadFile(fileName);
        try {
            DatabaseCreator::CreateDatabase(fileName);
            ADD_FAILURE() << "the creation went through";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("Cannot create the database because file \"%1\" already exists.")
                          .arg(fileName));
        }
        EXPECT_TRUE(QFileInfo::exists(fileName));
        EXPECT_EQ(ReadFile(fileName), before);
        // Frees the place for the next case, and after the last one for the creation below, which
        // has to get past its start before the rival file turns up.
        QFile::remove(fileName);
    }

    // A file that appears in the place while the creation runs is not replaced.
    EXPECT_THROW(
        DatabaseCreator::CreateDatabase(fileName, {}, [&](SqlDatabase&) { WriteFile(fileName, "theirs"); }),
        EDatabaseError);
    // The completion wrote this file when the creation was well under way. A look at the place at
    // the start is therefore not enough; the step that gives the finished file its name must
    // refuse to overwrite too.
    EXPECT_EQ(ReadFile(fileName), "theirs");
    // The creation's own temporary file is gone as well.
    EXPECT_EQ(NamesBeside(fileName), QStringList{QStringLiteral("Lorvane_Data.db")});
    QFile::remove(fileName);

    // A dangling link in the file's place is not followed.
    QDir().mkpath(AppPaths::DatabaseFolder());
    const QString target = Env.Root() + QStringLiteral("/elsewhere.db");
    // QFileInfo::exists follows links and reports false for this one, although the name is taken.
    // Opening the path for creation would make the file at the target.
    ASSERT_TRUE(QFile::link(target, fileName));
    EXPECT_THROW(DatabaseCreator::CreateDatabase(fileName), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(target));
    // isSymLink looks at the link itself, which has to be still there.
    EXPECT_TRUE(QFileInfo(fileName).isSymLink());
}

TEST_F(DatabaseCreatorTest, TheCompletionAddsItsRowsInTheSameTransaction)
{
    const QString fileName = NewFileName();
    int batchesRun = 0;
    const int batches = DatabaseCreator::SplitBatches(DatabaseCreator::CreationScript()).size();
    // The observer comes first and the completion second. The completion gets the connection the
    // script ran on, with the transaction still open.
    DatabaseCreator::CreateDatabase(
        fileName, [&](const QString&) { ++batchesRun; },
        [&](SqlDatabase& db) {
            EXPECT_EQ(batchesRun, batches) << "after the last batch";
            EXPECT_TRUE(db.InTransaction());
            // Not committed here: the row is found after the file is opened anew because the
            // creation commits it together with the script.
            db.Execute(QStringLiteral("INSERT INTO Books (Name) VALUES ('mine')"));
        });
    SqlDatabase db;
    db.Open(fileName);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Name FROM Books")).toString(), QStringLiteral("mine"));
    db.Close();

    // What the completion throws fails the creation: no file.
    const QString other = Env.Root() + QStringLiteral("/other/Lorvane_Data.db");
    // An empty observer is allowed. The exception reaches the caller unchanged, as one thrown by
    // an observer does.
    EXPECT_THROW(DatabaseCreator::CreateDatabase(other, {}, [](SqlDatabase&) { throw EAbort(); }), EAbort);
    EXPECT_TRUE(NamesBeside(other).isEmpty());
}

TEST_F(DatabaseCreatorTest, TheTemporaryFilesOfEndedCreationsGoAndNothingElseDoes)
{
    const QString fileName = AppPaths::DatabaseFileName();
    const QString outside = Env.Root() + QStringLiteral("/outside.db");
    WriteFile(outside, "outside");
    // A child that has ended and been waited for supplies a real process number that is no longer
    // in use.
    TChildProcess child(QStringLiteral("/bin/true"), {});
    ASSERT_EQ(child.Wait(), 0);
    const qint64 ended = child.Pid();
    // The parent process stands for another creation still at work, whose files must not be
    // touched.
    const qint64 running = ::getppid();
    // No other process has this number now, so a file that carries it is left from an ended one.
    // It is also the name the coming creation needs for itself.
    const qint64 self = QCoreApplication::applicationPid();
    // Cut down to the bare name, since the folder's content is compared by names.
    const auto temporary = [&](qint64 pid) {
        return QFileInfo(DatabaseCreator::TemporaryFileName(fileName, pid)).fileName();
    };
    // A complete database under a temporary name goes like the rest: the name and the process
    // decide, not the content.
    const QByteArray complete = ReadFile(TestDatabase::PristineFileName());
    // To be removed, a name has to be exactly the temporary name of this database for a process
    // that is not another running one, alone or with -wal, -shm or -journal after it. Other
    // endings, a dot in front, a word in place of the number or another database's name keep the
    // file.
    const struct
    {
        QString Name;
        QByteArray Data; // a link to outside when empty
        bool Kept;
    } leftovers[] = {
        {temporary(ended), complete, false},
        {temporary(ended) + QStringLiteral("-wal"), "log", false},
        {temporary(ended) + QStringLiteral("-shm"), "index", false},
        {temporary(ended) + QStringLiteral("-journal"), "journal", false},
        {temporary(self), "mine", false},
        {temporary(ended + 1000000000), QByteArray(), false},
        {temporary(running), "busy", true},
        {temporary(running) + QStringLiteral("-wal"), "busy log", true},
        {temporary(ended) + QStringLiteral("-old"), "keep", true},
        {temporary(ended) + QStringLiteral(".bak"), "keep", true},
        {QStringLiteral(".") + temporary(ended), "keep", true},
        {QStringLiteral("Lorvane_Data.db.x.creating"), "keep", true},
        {QStringLiteral("Other.db.%1.creating").arg(ended), "keep", true},
        {QStringLiteral("notes.txt"), "keep", true},
    };
    QMap<QString, QByteArray> kept;
    for (const auto& leftover : leftovers) {
        const QString path = AppPaths::DatabaseFolder() + QLatin1Char('/') + leftover.Name;
        if (leftover.Data.isEmpty()) {
            QDir().mkpath(AppPaths::DatabaseFolder());
            // The link leads to a file that exists, so following it while clearing up would harm
            // that file. Its name uses a second number, as the plain one of the ended child is
            // already taken.
            ASSERT_TRUE(QFile::link(outside, path));
        } else
            WriteFile(path, leftover.Data);
        // Just the entries that must survive are noted, with their bytes, for the comparison at
        // the end.
        if (leftover.Kept)
            kept[leftover.Name] = leftover.Data;
    }

    DatabaseCreator::CreateDatabase(fileName);
    const auto check = CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
    QMap<QString, QByteArray> after = FolderTree(AppPaths::DatabaseFolder());
    // remove returns how many entries it took, so this asserts that the new database is there and
    // also takes it out of the comparison.
    EXPECT_TRUE(after.remove(QStringLiteral("Lorvane_Data.db")));
    // Compares names and contents at once: a leftover that stayed, a kept file that vanished or
    // changed, and a log beside the new database would each show.
    EXPECT_EQ(after, kept);
    EXPECT_EQ(ReadFile(outside), "outside") << "a link goes as the link itself";
}
} // namespace
