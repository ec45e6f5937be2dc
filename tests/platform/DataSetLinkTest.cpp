// What a view keeps of a record set: the subscription, which follows one set at a time and ends with
// its owner, and the view's clone, renewed only when the records change.
#include "dataset/DataSetLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<TClientDataSet> NewSet()
{
    TDataPacket packet({{QStringLiteral("Code"), TFieldType::Integer, 0}});
    packet.Rows.append(TPacketRow{{QVariant(qlonglong(1))}, TUpdateStatus::Unmodified, {}, 0});
    packet.Rows.append(TPacketRow{{QVariant(qlonglong(2))}, TUpdateStatus::Unmodified, {}, 0});
    auto set = std::make_unique<TClientDataSet>();
    set->SetData(packet);
    return set;
}

TEST(DataSetLink, FollowsOneSetAtATimeForgetsADestroyedOneAndEndsWithItsOwner)
{
    int notified = 0;
    int dropped = 0;
    auto first = NewSet();
    auto second = NewSet();
    {
        TDataSetLink link([&](TDataSetEvent, TField*) { ++notified; }, [&] { ++dropped; });
        EXPECT_TRUE(link.SetDataSet(first.get()));
        EXPECT_FALSE(link.SetDataSet(first.get())) << "the same set again changes nothing";
        first->Next();
        EXPECT_GT(notified, 0);

        ASSERT_TRUE(link.SetDataSet(second.get()));
        notified = 0;
        first->Next();
        EXPECT_EQ(notified, 0) << "the set left is no longer followed";
        second->Next();
        EXPECT_GT(notified, 0);

        second.reset();
        EXPECT_EQ(dropped, 1);
        EXPECT_EQ(link.DataSet(), nullptr);

        ASSERT_TRUE(link.SetDataSet(first.get()));
    }
    // The link went first: the set it followed tells nobody, and its end reports nothing either.
    notified = 0;
    first->First();
    first.reset();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(dropped, 1);
}

TEST(DataSetLink, TheCloneIsRenewedWhenTheRecordsChangeNotWhenTheCursorMoves)
{
    auto set = NewSet();
    TDataSetLink link({}, {});
    link.SetDataSet(set.get());
    ASSERT_TRUE(link.HasRecords());
    EXPECT_FALSE(link.CloneValid());
    EXPECT_TRUE(link.RenewClone());
    EXPECT_EQ(link.Clone()->RecordCount(), 2);
    set->Next();
    EXPECT_FALSE(link.RenewClone()) << "a move keeps the clone";
    EXPECT_TRUE(link.RenewClone(true));
    set->Delete();
    EXPECT_TRUE(link.RenewClone());
    EXPECT_EQ(link.Clone()->RecordCount(), 1);

    link.DropClone();
    EXPECT_FALSE(link.CloneValid());
    EXPECT_TRUE(link.RenewClone());
    set.reset();
    EXPECT_FALSE(link.CloneValid());
    EXPECT_FALSE(link.HasRecords());
}
} // namespace
