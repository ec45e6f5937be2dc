/*
 * Exercises the SQLite wrapper on real database files: what each way of opening accepts and sets,
 * how values travel through bound statements, which errors are thrown, and when a transaction is
 * undone. The tests share one path below the test environment's root, and OpenNew creates the file
 * there with a table t. Several tests close one connection and open the same file again, because
 * the settings under test are chosen at opening. Failures are expected as EDatabaseError, and the
 * state left behind is checked afterwards.
 */
#include "db/SqlDatabase.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>

namespace {
class SqlDatabaseTest : public FreshEnvTest
{
protected:
    QString FileName() const { return Env.Root() + QStringLiteral("/test.db"); }

    void OpenNew(SqlDatabase& db)
    {
        db.Open(FileName(), SqlDatabase::OpenMode::Create);
        // INT, unlike INTEGER, does not make the key an alias of the row id, so SQLite does not
        // number a missing id by itself and NOT NULL can refuse it.
        db.Execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS t (id INT NOT NULL PRIMARY KEY, name TEXT COLLATE LV_CI_AI, data "
            "BLOB);"));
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
    // 4096 bytes of "x" have no SQLite header, so the file exists but is no database.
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
    // SQLite reads a negative cache_size as KiB and a positive one as pages, hence the minus sign.
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA cache_size")).toInt(), -SqlDatabase::PageCacheKiB);
}

TEST_F(SqlDatabaseTest, AForeignDatabaseIsNotSwitchedToWriteAheadLogging)
{
    {
        SqlDatabase foreign;
        foreign.Open(FileName(), SqlDatabase::OpenMode::Create);
        // Write-ahead logging is recorded in the file and outlasts the connection, so the mode is
        // set back explicitly before the file is opened again.
        foreign.Execute(QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE x (a)"));
    }
    SqlDatabase db;
    db.Open(FileName());
    EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    db.Close();

    {
        SqlDatabase ours;
        ours.Open(FileName());
        // The application id is stored in the file. It takes effect at the next Open, which then
        // switches the journal to write-ahead logging.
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
    // The fold turns ö into o and ß into ss but keeps both trailing blanks. The comparison below
    // ignores them, so the same name equals 'GROSSE'.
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
    // Parameters count from 1 and result columns from 0. The typeof(?5) takes column 6, so ?6 is
    // read from column 5 but ?7 from column 7.
    SqlStatement st(db, QStringLiteral("SELECT ?1, ?2, ?3, ?4, ?5, ?6, typeof(?5), ?7"));
    const QDateTime moment(QDate(2006, 3, 7), QTime(14, 5, 40));
    st.Bind(1, QVariant())
        .Bind(2, 42)
        .Bind(3, 2.5)
        .Bind(4, QStringLiteral("Ünïcode ✓"))
        .Bind(5, QByteArray());
    // The length is given because the data begins with a zero byte, which would otherwise end it
    // at once.
    st.Bind(6, QByteArray("\0\1\2", 3)).Bind(7, moment);
    ASSERT_TRUE(st.Step());
    EXPECT_TRUE(st.IsNull(0));
    EXPECT_FALSE(st.Value(0).isValid());
    EXPECT_EQ(st.Value(1).toLongLong(), 42);
    EXPECT_DOUBLE_EQ(st.Value(2).toDouble(), 2.5);
    EXPECT_EQ(st.Value(3).toString(), QStringLiteral("Ünïcode ✓"));
    EXPECT_EQ(st.Text(6), QStringLiteral("blob")) << "an empty byte array is an empty blob, not NULL";
    EXPECT_EQ(st.Blob(5), QByteArray("\0\1\2", 3));
    // 14:05:40 is past the half minute and goes up to 14:06:00.
    EXPECT_EQ(st.Text(7), QStringLiteral("2006-03-07 14:06:00")) << "smalldatetime rounds to the minute";
    EXPECT_EQ(SqlDateTimeFromText(st.Text(7)), QDateTime(QDate(2006, 3, 7), QTime(14, 6)));
}

TEST_F(SqlDatabaseTest, StatementErrorsCarrySqliteMessages)
{
    SqlDatabase db;
    OpenNew(db);
    try {
        // The error comes from preparing the statement in the constructor; no Step is needed.
        SqlStatement st(db, QStringLiteral("SELECT * FROM missing_table"));
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no such table: missing_table")));
    }
    // One SqlStatement holds one statement; a second one behind the semicolon is refused.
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
        // The repeated key throws before Commit is reached. Leaving the block destroys the
        // transaction, which also takes back the first row, so the count below is 0 and not 1.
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
        // After Commit the end of the block must not undo the row.
        transaction.Commit();
    }
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}
} // namespace
