#include "db/SqlDatabase.h"
#include "RecordCodes.h"
#include "SchemaUpgrade.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <set>

namespace {
class SqlDatabaseTest : public FreshEnvTest
{
protected:
    QString FileName() const { return Env.Root() + QStringLiteral("/test.db"); }

    void OpenNew(SqlDatabase& db)
    {
        db.Open(FileName(), SqlDatabase::OpenMode::Create);
        db.Execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS t (id INT NOT NULL PRIMARY KEY, name TEXT COLLATE LV_CI_AI, data "
            "BLOB);"
            "CREATE TABLE IF NOT EXISTS s_TableIDs (Tablename TEXT COLLATE LV_CI_AI, LastId INTEGER);"));
    }
};

TEST_F(SqlDatabaseTest, OpenRefusesMissingAndForeignFiles)
{
    SqlDatabase db;
    try {
        db.Open(FileName());
        FAIL() << "a missing file opened";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(FileName()));
    }
    EXPECT_FALSE(QFile::exists(FileName())) << "opening must never create the file";

    QFile foreign(FileName());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray(4096, 'x'));
    foreign.close();
    EXPECT_THROW(db.Open(FileName()), EDatabaseError);
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SqlDatabaseTest, ConnectionSettings)
{
    SqlDatabase db;
    OpenNew(db);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_GT(db.QueryValue(QStringLiteral("PRAGMA busy_timeout")).toInt(), 0);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA cache_size")).toInt(), -SqlDatabase::PageCacheKiB);
}

TEST_F(SqlDatabaseTest, AForeignDatabaseIsNotSwitchedToWriteAheadLogging)
{
    {
        SqlDatabase foreign;
        foreign.Open(FileName(), SqlDatabase::OpenMode::Create);
        foreign.Execute(QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE x (a)"));
    }
    SqlDatabase db;
    db.Open(FileName());
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    db.Close();

    {
        SqlDatabase ours;
        ours.Open(FileName());
        ours.Execute(QStringLiteral("PRAGMA application_id = %1").arg(SqlDatabase::ApplicationId));
    }
    db.Open(FileName());
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(SqlDatabaseTest, AFileToInspectIsReadOnlyAndDistrustsItsSchema)
{
    {
        SqlDatabase db;
        OpenNew(db);
        db.Execute(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'Größe  ')"));
    }
    SqlDatabase db;
    db.Open(FileName(), SqlDatabase::OpenMode::Inspect);
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT lv_fold(name) FROM t")).toString(),
              QStringLiteral("grosse  "));
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM t WHERE name = 'GROSSE'")).toInt(), 1);
    EXPECT_THROW(db.Execute(QStringLiteral("DELETE FROM t")), EDatabaseError);
    EXPECT_THROW(db.Open(FileName() + QStringLiteral(".missing"), SqlDatabase::OpenMode::Inspect),
                 EDatabaseError);
    EXPECT_FALSE(QFile::exists(FileName() + QStringLiteral(".missing")));
}

TEST_F(SqlDatabaseTest, ValuesRoundTrip)
{
    SqlDatabase db;
    OpenNew(db);
    SqlStatement st(db, QStringLiteral("SELECT ?1, ?2, ?3, ?4, ?5, ?6, typeof(?5), ?7"));
    const QDateTime moment(QDate(2006, 3, 7), QTime(14, 5, 40));
    st.Bind(1, QVariant())
        .Bind(2, 42)
        .Bind(3, 2.5)
        .Bind(4, QStringLiteral("Ünïcode ✓"))
        .Bind(5, QByteArray());
    st.Bind(6, QByteArray("\0\1\2", 3)).Bind(7, moment);
    ASSERT_TRUE(st.Step());
    EXPECT_TRUE(st.IsNull(0));
    EXPECT_FALSE(st.Value(0).isValid());
    EXPECT_EQ(st.Value(1).toLongLong(), 42);
    EXPECT_DOUBLE_EQ(st.Value(2).toDouble(), 2.5);
    EXPECT_EQ(st.Value(3).toString(), QStringLiteral("Ünïcode ✓"));
    EXPECT_EQ(st.Text(6), QStringLiteral("blob")) << "an empty byte array is an empty blob, not NULL";
    EXPECT_EQ(st.Blob(5), QByteArray("\0\1\2", 3));
    EXPECT_EQ(st.Text(7), QStringLiteral("2006-03-07 14:06:00")) << "smalldatetime rounds to the minute";
    EXPECT_EQ(SqlDateTimeFromText(st.Text(7)), QDateTime(QDate(2006, 3, 7), QTime(14, 6)));
}

TEST_F(SqlDatabaseTest, StatementErrorsCarrySqliteMessages)
{
    SqlDatabase db;
    OpenNew(db);
    try {
        SqlStatement st(db, QStringLiteral("SELECT * FROM missing_table"));
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no such table: missing_table")));
    }
    EXPECT_THROW(SqlStatement(db, QStringLiteral("SELECT 1; SELECT 2")), EDatabaseError);
    SqlStatement insert(db, QStringLiteral("INSERT INTO t (id) VALUES (?1)"));
    insert.Bind(1, QVariant());
    EXPECT_THROW(insert.Exec(), EDatabaseError) << "INT NOT NULL PRIMARY KEY refuses a missing code";
}

TEST_F(SqlDatabaseTest, TransactionRollsBackUnlessCommitted)
{
    SqlDatabase db;
    OpenNew(db);
    try {
        SqlTransaction transaction(db);
        db.Execute(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'kept?')"));
        db.Execute(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'duplicate')"));
        transaction.Commit();
        FAIL();
    } catch (const EDatabaseError&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    {
        SqlTransaction transaction(db);
        db.Execute(QStringLiteral("INSERT INTO t (id, name) VALUES (2, 'kept')"));
        transaction.Commit();
    }
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

TEST_F(SqlDatabaseTest, SchemaUpgradesRunAllOrNothingAndEndWithTheVersion)
{
    using Step = SchemaUpgrade::Step;
    const Step good[] = {{"CREATE TABLE a (x)"}, {"INSERT INTO a VALUES (1); CREATE TABLE b (y)"}};
    const Step failing[] = {{"CREATE TABLE a (x)"}, {"INSERT INTO missing VALUES (1)"}};
    const Step dangling[] = {{"CREATE TABLE a (x)"}, {"INSERT INTO child VALUES (7)"}};
    struct Case
    {
        const char* name;
        std::span<const Step> steps;
        int from;
        bool raises;
        int version;      // afterwards
        const char* kept; // the tables there afterwards
    } cases[] = {
        {"from version 1", good, 1, false, 3, "a,b,child,parent"},
        {"from version 2", {good + 1, 1}, 2, false, 2, "child,parent"}, // one step: version 2 is the latest
        {"the last step only", good, 2, true, 2, "child,parent"},       // no table a to insert into
        {"a failing step", failing, 1, true, 1, "child,parent"},
        {"a broken reference", dangling, 1, true, 1, "child,parent"},
        {"a newer database", good, 9, false, 9, "child,parent"},
        {"not ours", good, 0, false, 0, "child,parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(FileName());
        SqlDatabase db;
        db.Open(FileName(), SqlDatabase::OpenMode::Create);
        db.Execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                  "CREATE TABLE child (p INTEGER REFERENCES parent (id));"
                                  "PRAGMA user_version = %1")
                       .arg(c.from));
        if (c.raises)
            EXPECT_THROW(SchemaUpgrade::Upgrade(db, c.steps), EDatabaseError);
        else
            EXPECT_NO_THROW(SchemaUpgrade::Upgrade(db, c.steps));
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), c.version);
        EXPECT_EQ(
            db.QueryValue(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema "
                                         "WHERE type = 'table' ORDER BY name)"))
                .toString(),
            QString::fromLatin1(c.kept));
        EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    }
    EXPECT_EQ(SchemaUpgrade::LatestVersion,
              SchemaUpgrade::FirstVersion + int(std::size(SchemaUpgrade::Steps)));
}

TEST_F(SqlDatabaseTest, RecordCodes)
{
    SqlDatabase db;
    OpenNew(db);
    db.Execute(QStringLiteral("INSERT INTO s_TableIDs VALUES ('Entries', 1000), ('EntryFiles', 1000)"));
    EXPECT_EQ(RecordCodes::GetNextRecID(db, QStringLiteral("entries")), 1001);
    const int first = RecordCodes::ReserveNextRecIDs(db, QStringLiteral("ENTRYFILES"), 5);
    EXPECT_EQ(first, 1001);
    EXPECT_EQ(RecordCodes::GetNextRecID(db, QStringLiteral("EntryFiles")), first + 5);
    EXPECT_EQ(RecordCodes::ReserveNextRecIDs(db, QStringLiteral("EntryFiles"), 0), first + 6);
    EXPECT_EQ(RecordCodes::GetNextRecID(db, QStringLiteral("EntryFiles")), first + 6);
    EXPECT_THROW(RecordCodes::GetNextRecID(db, QStringLiteral("Nope")), EDatabaseError);
    EXPECT_THROW(RecordCodes::ReserveNextRecIDs(db, QStringLiteral("Entries"), -1), EDatabaseError);
    EXPECT_EQ(RecordCodes::GetNextRecID(db, QStringLiteral("Entries")), 1002)
        << "a refused call changes nothing";
}

TEST_F(SqlDatabaseTest, TwoConnectionsNeverShareACode)
{
    SqlDatabase a, b;
    OpenNew(a);
    a.Execute(QStringLiteral("INSERT INTO s_TableIDs VALUES ('Categories', 1000)"));
    b.Open(FileName());
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        SqlDatabase& db = (i % 2) ? a : b;
        const int code = (i % 3) ? RecordCodes::GetNextRecID(db, QStringLiteral("Categories"))
                                 : RecordCodes::ReserveNextRecIDs(db, QStringLiteral("Categories"), 3);
        const int count = (i % 3) ? 1 : 3;
        for (int c = code; c < code + count; ++c)
            EXPECT_TRUE(seen.insert(c).second) << "code " << c << " handed out twice";
    }
    EXPECT_EQ(*seen.begin(), 1001);
    EXPECT_EQ(int(seen.size()), *seen.rbegin() - 1000) << "no gaps and no repeats";
}
} // namespace
