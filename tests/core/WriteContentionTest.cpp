// Writes while other programs hold the database: every write path of the gateway waits for the lock in
// the same way and, when the database stays held, says so in the user's words and writes nothing; real
// processes drawing codes and saving entries while a third holds the write lock all get through.
#include "GatewayFixture.h"

#include "ChildProcess.h"
#include "TestDatabase.h"
#include "dServerDataVL.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
class WriteContentionTest : public GatewayTest
{
protected:
    // What the writes below could change, as one text.
    QString State()
    {
        return Scalar(
                   u"SELECT (SELECT count(*) FROM Entries) || ' ' || (SELECT count(*) FROM EntryFiles) || ' "
                   u"' "
                   "|| (SELECT group_concat(Name) FROM Categories) || ' ' || (SELECT count(*) FROM "
                   "BookmarkSets) || ' ' || (SELECT count(*) FROM Settings) || ' ' || (SELECT count(*) FROM "
                   "MRUListItems) || ' ' || (SELECT sum(LastId) FROM s_TableIDs) || ' ' || (SELECT "
                   "group_concat(Category) FROM Entries)"_s)
            .toString();
    }
};

// The text every write shows when the database stays held; SQLite's reason on the second line.
const QString Held = SqlDatabase::DatabaseHeldProblem() + u"\ndatabase is locked"_s;
QString DrawHeld(const QString& Table)
{
    return u"The database is held by another program, which keeps it locked for writing; no record code of "
           "\"%1\" could be drawn. Please try again later.\ndatabase is locked"_s.arg(Table);
}
} // namespace

TEST_F(WriteContentionTest, EveryWriteSaysInTheUsersWordsThatTheDatabaseIsHeldAndWritesNothing)
{
    AddEntry(1001, u"Stays"_s, 1);
    AddCategory(1001, u"Elsewhere"_s, 0);
    // Change logs of every kind, made before the other program takes the lock.
    TClientDataSet entries, files, categories, sets, settings;
    QVariantList entry = Gateway.FetchEntry(0);
    entries.SetData(PacketAt(entry, 0));
    files.SetData(PacketAt(entry, 1));
    entries.Append();
    entries.FieldByName(u"Code")->SetAsInteger(1002);
    entries.FieldByName(u"GUID")->SetAsString(u"G"_s);
    entries.FieldByName(u"Title")->SetAsString(u"New"_s);
    entries.Post();
    categories.SetData(PacketAt(Gateway.FetchCategories(0), 0));
    categories.Edit();
    categories.FieldByName(u"Name")->SetAsString(u"Renamed"_s);
    categories.Post();
    sets.SetData(PacketAt(Gateway.FetchBookmarkSets(), 0));
    sets.Append();
    sets.FieldByName(u"Code")->SetAsInteger(1001);
    sets.FieldByName(u"GUID")->SetAsString(u"G"_s);
    sets.FieldByName(u"Name")->SetAsString(u"New set"_s);
    sets.Post();
    settings.SetData(PacketAt(Gateway.FetchSettingRows(u"u"_s, u"c"_s), 0));
    settings.Append();
    settings.FieldByName(u"_User")->SetAsString(u"u"_s);
    settings.FieldByName(u"Computer")->SetAsString(u"c"_s);
    settings.FieldByName(u"_Key")->SetAsString(u"k"_s);
    settings.Post();

    struct Case
    {
        const char* name;
        std::function<void()> write;
        QString message;
    } cases[] = {
        {"saving an entry",
         [&] {
             Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)});
         },
         Held},
        {"saving categories", [&] { Gateway.ApplyCategories({DeltaOf(categories)}); }, Held},
        {"saving bookmark sets", [&] { Gateway.ApplyBookmarkSets({DeltaOf(sets)}); }, Held},
        {"saving a bookmark set",
         [&] {
             Gateway.ApplyBookmarkSet({DeltaOf(sets), QVariant()});
         },
         Held},
        {"uploading settings", [&] { Gateway.ApplySettingRows(settings.Delta()); }, Held},
        {"uploading settings again", [&] { Gateway.ResendSettingRows(settings.Delta()); }, Held},
        {"moving entries", [&] { Gateway.SetEntriesCategory(u"1001"_s, 1001); }, Held},
        {"remembering a text",
         [&] {
             TdmServerData(Gateway.GetConnection()).AddMRUItem({QVariant(), 1, u"text"_s});
         },
         Held},
        {"drawing a code", [&] { Gateway.NewEntryCode(); }, DrawHeld(u"entries"_s)},
        {"reserving codes", [&] { Gateway.ReserveRecordIds(u"entryfiles"_s, 3); }, DrawHeld(u"entryfiles"_s)},
        {"compacting", [&] { Gateway.ShrinkDatabase(TdmConnection::LorvaneDatabase); }, Held},
    };
    // The other program keeps the lock for longer than a write waits (this test's short wait).
    sqlite3_busy_timeout(Gateway.GetConnection().Handle(), 200);
    const QString before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SqlTransaction> held(std::in_place, Other);
        try {
            c.write();
            ADD_FAILURE() << "the write went through";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(IsBusyError(error));
            EXPECT_EQ(error.Message(), c.message);
        }
        held.reset();
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(Gateway.GetConnection().InTransaction());
    }
    // The one write that answers instead of raising.
    {
        SqlTransaction held(Other);
        EXPECT_EQ(Gateway.DeleteEntryRows(u"1001"_s), 0);
    }
    EXPECT_EQ(State(), before);
    // Once the other program is done, the same writes go through.
    Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)});
    Gateway.SetEntriesCategory(u"1001,1002"_s, 1001);
    EXPECT_EQ(Scalar(u"SELECT group_concat(Category) FROM Entries"_s).toString(), u"1001,1001"_s);
}

TEST_F(WriteContentionTest, ASaveWaitsAsLongAsAnotherWriterKeepsCommitting)
{
    // The other program takes the lock again at once after each commit, for far longer than this
    // connection's busy timeout; every save must still get through. The timeout stays long enough that
    // a loaded machine, pausing the other program between its commits, does not make it look held.
    TChildProcess churn(TestChildProgram(), {u"churn"_s, FileName, u"5000"_s});
    ASSERT_TRUE(churn.WaitForLine("churning", 60000));
    sqlite3_busy_timeout(Gateway.GetConnection().Handle(), 1000);
    for (int code = 1; code <= 20; ++code) {
        TClientDataSet entries, files;
        QVariantList entry = Gateway.FetchEntry(0);
        entries.SetData(PacketAt(entry, 0));
        files.SetData(PacketAt(entry, 1));
        entries.Append();
        entries.FieldByName(u"Code")->SetAsInteger(code);
        entries.FieldByName(u"GUID")->SetAsString(u"G"_s);
        entries.FieldByName(u"Title")->SetAsString(u"Saved"_s);
        entries.Post();
        ASSERT_NO_THROW(Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)})) << "save " << code;
    }
    EXPECT_EQ(churn.Wait(), 0);
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries"_s).toInt(), 20);
}

// Two programs drawing codes, each in a transaction that keeps the lock a moment (10 ms), and two
// saving entries, while a third takes the write lock and keeps it for three seconds: none may give up
// while the database moves on, in any run.
TEST(WriteContentionProcessTest, DrawersAndSaversAllGetThroughWhileAThirdProgramHoldsTheLock)
{
    constexpr int Runs = 3;
    constexpr int Saves = 30;
    TestEnv env;
    // Thousands of commits: in memory-backed files when the machine has them, so that the test
    // measures the locking and not the disk's syncs.
    QTemporaryDir memory(u"/dev/shm/lorvane-contention-XXXXXX"_s);
    QTemporaryDir disk;
    const QString folder = memory.isValid() ? memory.path() : disk.path();
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE(run);
        const QString fileName = folder + u"/Lorvane_Data %1.db"_s.arg(run);
        ASSERT_TRUE(QFile::copy(TestDatabase::PristineFileName(), fileName));
        QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::vector<std::unique_ptr<TChildProcess>> children;
        for (int i = 0; i < 2; ++i) {
            children.push_back(std::make_unique<TChildProcess>(TestChildProgram(),
                                                               QStringList{u"churn"_s, fileName, u"5000"_s}));
            children.push_back(std::make_unique<TChildProcess>(
                TestChildProgram(), QStringList{u"save"_s, fileName, QString::number(Saves)}));
        }
        // The lock taken while the others are at work: a save may be waiting for it from the start.
        for (size_t i = 0; i < children.size(); ++i)
            ASSERT_TRUE(children[i]->WaitForLine(i % 2 == 0 ? "churning" : "saving", 60000));
        TChildProcess holder(TestChildProgram(), {u"hold"_s, fileName, u"3000"_s});
        ASSERT_TRUE(holder.WaitForLine("held", 60000));
        EXPECT_EQ(holder.Wait(), 0);
        std::set<int> codes;
        int drawn = 0;
        for (const auto& child : children) {
            EXPECT_EQ(child->Wait(), 0) << "a write gave up (its message is on the standard error)";
            for (const QByteArray& line : child->Output().trimmed().split('\n')) {
                if (line == "saving" || line == "churning")
                    continue;
                ++drawn;
                EXPECT_TRUE(codes.insert(line.toInt()).second) << "code " << line.toStdString() << " twice";
            }
        }
        EXPECT_EQ(int(codes.size()), drawn);
        SqlDatabase db;
        db.Open(fileName);
        EXPECT_EQ(db.QueryValue(u"SELECT count(*) FROM Entries"_s).toInt(), 2 * Saves);
        EXPECT_EQ(db.QueryValue(u"SELECT count(*) FROM EntryFiles"_s).toInt(), 4 * Saves);
        EXPECT_EQ(db.QueryValue(u"SELECT count(*) FROM EntryItems"_s).toInt(), 2 * Saves);
    }
}
