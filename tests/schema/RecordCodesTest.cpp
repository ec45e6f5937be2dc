// Record codes: drawn from the counters on one connection and on two, and by several real processes at
// once on one database file while another program holds the write lock for a while.
#include "ChildProcess.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include "RecordCodes.h"
#include "db/SqlDatabase.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <set>

namespace {
class RecordCodesTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Thousands of commits: in memory-backed files when the machine has them, so that the test
        // measures the locking and not the disk's syncs.
        if (Memory.isValid()) {
            FileName = Memory.filePath(QStringLiteral("Lorvane_Data.db"));
            ASSERT_TRUE(QFile::copy(TestDatabase::PristineFileName(), FileName));
        } else
            FileName = TestDatabase::MakeFresh();
    }
    QTemporaryDir Memory{QStringLiteral("/dev/shm/lorvane-codes-XXXXXX")};
    QString FileName;
};
} // namespace

TEST_F(RecordCodesTest, DrawsSucceedWhileAnotherProgramHoldsTheLockForAWhile)
{
    constexpr int PerProcess = 5000;
    TChildProcess holder(TestChildProgram(), {QStringLiteral("hold"), FileName, QStringLiteral("3000")});
    ASSERT_TRUE(holder.WaitForLine("held", 60000));
    std::vector<std::unique_ptr<TChildProcess>> drawers;
    for (int i = 0; i < 2; ++i)
        drawers.push_back(std::make_unique<TChildProcess>(
            TestChildProgram(), QStringList{QStringLiteral("draw"), FileName, QStringLiteral("Entries"),
                                            QString::number(PerProcess)}));

    EXPECT_EQ(holder.Wait(), 0);
    std::set<int> codes;
    for (const auto& drawer : drawers) {
        ASSERT_EQ(drawer->Wait(), 0) << "a draw failed (its message is on the standard error)";
        const QList<QByteArray> lines = drawer->Output().trimmed().split('\n');
        EXPECT_EQ(lines.size(), PerProcess);
        for (const QByteArray& line : lines)
            EXPECT_TRUE(codes.insert(line.toInt()).second) << "code " << line.toStdString() << " drawn twice";
    }
    ASSERT_EQ(int(codes.size()), 2 * PerProcess);
    EXPECT_EQ(*codes.begin(), 1001);
    EXPECT_EQ(*codes.rbegin(), 1000 + 2 * PerProcess) << "no code lost";
}

TEST_F(RecordCodesTest, ADrawWaitsAsLongAsAnotherWriterKeepsCommitting)
{
    // The other program takes the lock again at once after each commit, for far longer than this
    // connection's busy timeout; every draw must still get through.
    TChildProcess churn(TestChildProgram(), {QStringLiteral("churn"), FileName, QStringLiteral("1500")});
    ASSERT_TRUE(churn.WaitForLine("churning", 60000));
    SqlDatabase db;
    db.Open(FileName);
    sqlite3_busy_timeout(db.Handle(), 100);
    std::set<int> codes;
    for (int i = 0; i < 20; ++i)
        codes.insert(RecordCodes::GetNextRecID(db, QStringLiteral("Entries")));
    ASSERT_EQ(churn.Wait(), 0);
    const QList<QByteArray> lines = churn.Output().trimmed().split('\n');
    for (const QByteArray& line : lines.mid(1)) // after the "churning" line
        EXPECT_TRUE(codes.insert(line.toInt()).second) << "code " << line.toStdString() << " drawn twice";
    EXPECT_EQ(*codes.rbegin() - *codes.begin() + 1, int(codes.size())) << "no code lost";
}

TEST_F(RecordCodesTest, ADatabaseHeldWithoutProgressFailsTheDrawWithAClearMessage)
{
    SqlDatabase holder;
    holder.Open(FileName);
    SqlDatabase db;
    db.Open(FileName);
    sqlite3_busy_timeout(db.Handle(), 200); // the wait of this test only; the program waits longer
    {
        SqlTransaction held(holder);
        try {
            RecordCodes::GetNextRecID(db, QStringLiteral("Categories"));
            FAIL() << "the draw should fail";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Code() & 0xff, SQLITE_BUSY);
            EXPECT_TRUE(e.Message().contains(QLatin1String("held by another program")))
                << e.Message().toStdString();
        }
        held.Commit();
    }
    EXPECT_EQ(RecordCodes::GetNextRecID(db, QStringLiteral("Categories")), 1001) << "nothing was drawn";
}

namespace {
// The counters of a table s_TableIDs of its own, drawn on one connection and on two.
class RecordCountersTest : public FreshEnvTest
{
protected:
    QString FileName() const { return Env.Root() + QStringLiteral("/test.db"); }

    void OpenNew(SqlDatabase& db)
    {
        db.Open(FileName(), SqlDatabase::OpenMode::Create);
        db.Execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS s_TableIDs (Tablename TEXT COLLATE LV_CI_AI, LastId INTEGER);"));
    }
};
} // namespace

TEST_F(RecordCountersTest, RecordCodes)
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

TEST_F(RecordCountersTest, TwoConnectionsNeverShareACode)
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
