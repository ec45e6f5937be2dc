/*
 * Checks when a client record set's generation number changes: when the records it shows may have
 * changed, not when its cursor moves or an edit is still unposted. A master, a detail set linked
 * to it and a clone of the master run through one list of steps, and each step compares the number
 * before and after. The steps build on each other, so their order matters.
 */
#include "dataset/ClientDataSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Builds a packet without a database; the values of each row must follow the order of the fields.
TDataPacket Packet(const QList<TFieldDef>& fields, const QList<QVariantList>& rows)
{
    TDataPacket p(fields);
    for (const QVariantList& values : rows)
        p.Rows.append(TPacketRow{values, TUpdateStatus::Unmodified, {}, 0});
    return p;
}

TDataPacket Entries()
{
    return Packet({{QStringLiteral("Code"), TFieldType::Integer, 0},
                   {QStringLiteral("Title"), TFieldType::String, 140}},
                  {{qlonglong(1), QStringLiteral("one")},
                   {qlonglong(2), QStringLiteral("two")},
                   {qlonglong(3), QStringLiteral("three")}});
}

TDataPacket Files()
{
    // Entry 1 has files 10 and 12, entry 2 has file 11 and entry 3 has none, so moving the master
    // changes the detail records.
    return Packet(
        {{QStringLiteral("Code"), TFieldType::Integer, 0}, {QStringLiteral("Entry"), TFieldType::Integer, 0}},
        {{qlonglong(10), qlonglong(1)}, {qlonglong(11), qlonglong(2)}, {qlonglong(12), qlonglong(1)}});
}

// True when Step changed the generation of ds.
bool Changes(TClientDataSet& ds, const std::function<void()>& step)
{
    // Just a difference counts, not its size, so a step may raise the number more than once.
    const quint64 before = ds.RecordsGeneration();
    step();
    return ds.RecordsGeneration() != before;
}
} // namespace

TEST(RecordsGenerationTest, ChangesWithTheRecordsShownButNotWithCursorMoves)
{
    TClientDataSet master;
    master.SetData(Entries());
    TClientDataSet files;
    files.SetData(Files());
    files.SetIndexFieldNames(QStringLiteral("Entry"));
    files.SetMasterSource(&master);
    files.SetMasterFields(QStringLiteral("Code"));
    TClientDataSet clone;
    clone.CloneCursor(master, true);

    // Watched is not always the set that Run acts on: a post through the clone must show in the
    // master, and a move of the master in its files. Post completes the edit begun one step
    // earlier, and Cancel drops the Append before it.
    const struct
    {
        const char* Step;
        TClientDataSet& Watched;
        std::function<void()> Run;
        bool Changes;
    } cases[] = {
        {"Next", master, [&] { master.Next(); }, false},
        {"SetRecNo", master, [&] { master.SetRecNo(3); }, false},
        {"Locate", master, [&] { master.Locate(QStringLiteral("Code"), 1); }, false},
        {"Edit of a field, not posted", master,
         [&] {
             master.Edit();
             master.FieldByName(u"Title")->SetAsString(QStringLiteral("uno"));
         },
         false},
        {"Post", master, [&] { master.Post(); }, true},
        {"Append, not posted", master, [&] { master.Append(); }, false},
        {"Cancel", master, [&] { master.Cancel(); }, false},
        {"Post through a clone", master,
         [&] {
             clone.Append();
             clone.FieldByName(u"Code")->SetAsInteger(4);
             clone.Post();
         },
         true},
        {"Delete", master, [&] { master.Delete(); }, true},
        {"new index order", master, [&] { master.SetIndexFieldNames(QStringLiteral("Title")); }, true},
        {"new master record", files, [&] { master.Locate(QStringLiteral("Code"), 3); }, true},
        {"detail cursor move", files, [&] { files.Last(); }, false},
        {"SetData", master, [&] { master.SetData(Entries()); }, true},
        {"Close", master, [&] { master.Close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        EXPECT_EQ(Changes(c.Watched, c.Run), c.Changes);
    }
}
