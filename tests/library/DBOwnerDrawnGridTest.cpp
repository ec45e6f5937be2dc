#include "DBOwnerDrawnGrid.h"

#include "ObedientStringGridTestSupport.h"
#include "dataset/ClientDataSet.h"

#include <QScrollBar>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A record grid of 20-pixel rows in a 300 x 200 client area (ten rows in view) over a record set of
// entries, logging the grid's events with the record set's record number at that moment.
class DBOwnerDrawnGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Grid.SetOptions(TGridOption::goRowSelect);
        Grid.SetDefaultRowHeight(20);
        ShowWithClientSize(Grid, 300, 200);
        Grid.AfterScroll = [this](TClientDataSet* DataSet) {
            Log << QStringLiteral("scroll %1").arg(DataSet->RecNo());
        };
        Grid.OnEmpty = [this](TObedientScrollingGrid*) { Log << QStringLiteral("empty"); };
        Grid.OnSelectCell = [this](TObedientScrollingGrid*, int, int ARow, bool&) {
            Log << QStringLiteral("select %1 at %2").arg(ARow).arg(Data->RecNo());
        };
        Grid.OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton, TShiftState, int, int, bool&) {
            Log << QStringLiteral("down");
        };
    }

    void Load(int Count)
    {
        Data->SetData(EntriesPacket(Count));
        Grid.SetDataset(Data.get());
        Take();
    }
    QStringList Take() { return std::exchange(Log, {}); }

    // The titles the grid paints, read the way owners read them: through the clone.
    QStringList PaintedTitles()
    {
        QStringList titles;
        Grid.OnDrawCell = [&](TObedientScrollingGrid*, int, int ARow, QPainter&, const QRect&,
                              TGridDrawState) {
            if (Grid.HasRecords()) {
                Grid.CloneDataset()->SetRecNo(ARow + 1);
                titles << Grid.CloneDataset()->FieldByName(u"Title")->AsString();
            } else {
                titles << QStringLiteral("<none>");
            }
        };
        Grid.grab();
        Grid.OnDrawCell = nullptr;
        return titles;
    }

    std::unique_ptr<TClientDataSet> Data = std::make_unique<TClientDataSet>();
    TDBOwnerDrawnGrid Grid;
    QStringList Log;
};
} // namespace

TEST_F(DBOwnerDrawnGridTest, WithoutRecordsTheGridShowsOneEmptyRowAndSaysSo)
{
    // No record set, an inactive one, an empty one.
    Grid.SyncWithDataset();
    EXPECT_EQ(Take(), QStringList{QStringLiteral("empty")});
    EXPECT_FALSE(Grid.HasRecords());

    Grid.SetDataset(Data.get());
    EXPECT_EQ(Take(), QStringList{QStringLiteral("empty")});
    EXPECT_FALSE(Grid.HasRecords());

    Data->SetData(EntriesPacket(0));
    EXPECT_FALSE(Grid.HasRecords());
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(PaintedTitles(), QStringList{QStringLiteral("<none>")});
    Take();

    // EndUpdate without records says it once.
    Grid.BeginUpdate();
    Grid.BeginUpdate();
    Data->SetData(EntriesPacket(0));
    Grid.EndUpdate();
    EXPECT_TRUE(Take().isEmpty());
    Grid.EndUpdate();
    EXPECT_EQ(Take(), QStringList{QStringLiteral("empty")});
}

TEST_F(DBOwnerDrawnGridTest, AClickMovesTheRecordSetOnceWithoutFollowingItBack)
{
    Load(10);
    EXPECT_EQ(Grid.RowCount(), 10);
    EXPECT_EQ(Grid.Row(), 0);

    ClickRow(Grid, 3);
    EXPECT_EQ(Data->RecNo(), 4);
    EXPECT_EQ(Grid.Row(), 3);
    // The record set moved before AfterScroll, which came before OnSelectCell; nothing in between.
    EXPECT_EQ(Take(), (QStringList{QStringLiteral("down"), QStringLiteral("scroll 4"),
                                   QStringLiteral("select 3 at 4")}));

    // A click on the current row asks nothing.
    ClickRow(Grid, 3);
    EXPECT_EQ(Take(), QStringList{QStringLiteral("down")});

    // Keys and the wheel move the record set too.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Data->RecNo(), 5);
    QTest::keyClick(&Grid, Qt::Key_End);
    EXPECT_EQ(Data->RecNo(), 10);
    Wheel(Grid, 240);
    EXPECT_EQ(Data->RecNo(), 8);
    EXPECT_EQ(Take(), (QStringList{QStringLiteral("scroll 5"), QStringLiteral("select 4 at 5"),
                                   QStringLiteral("scroll 10"), QStringLiteral("select 9 at 10"),
                                   QStringLiteral("scroll 9"), QStringLiteral("select 8 at 9"),
                                   QStringLiteral("scroll 8"), QStringLiteral("select 7 at 8")}));
}

TEST_F(DBOwnerDrawnGridTest, MovesOfTheRecordSetMoveTheCurrentRow)
{
    Load(100);
    Data->Last();
    EXPECT_EQ(Grid.Row(), 99);
    EXPECT_EQ(Grid.TopRow(), 90);
    // The grid followed with its own selection asked (in an update, so no AfterScroll from it), then
    // told AfterScroll once.
    EXPECT_EQ(Take(), (QStringList{QStringLiteral("select 99 at 100"), QStringLiteral("scroll 100")}));

    Data->Locate(QStringLiteral("Code"), 42);
    EXPECT_EQ(Grid.Row(), 41);
    EXPECT_TRUE(Grid.CellRect(0, 41).isValid());
    Take();

    // Painting reads through the clone and leaves the record set where it is.
    const QStringList titles = PaintedTitles();
    EXPECT_EQ(Data->RecNo(), 42);
    EXPECT_EQ(titles.first(), QStringLiteral("Entry %1").arg(Grid.TopRow() + 1));
    EXPECT_EQ(titles.size(), 10);
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(DBOwnerDrawnGridTest, RowsFollowTheRecordsAppendedDeletedAndReordered)
{
    Load(5);
    Data->SetRecNo(2);
    Take();

    // A new record, posted: one more row, the new record current.
    Data->Append();
    EXPECT_EQ(Data->State(), TDataSetState::Insert);
    Data->FieldByName(u"Code")->SetAsInteger(0);
    Data->FieldByName(u"Title")->SetAsString(QStringLiteral("Aardvark"));
    Data->Post();
    EXPECT_EQ(Grid.RowCount(), 6);
    EXPECT_EQ(Grid.Row(), 5);
    EXPECT_EQ(PaintedTitles().last(), QStringLiteral("Aardvark"));

    // Following the record set never ends its edit: the grid selects the edited record's row without
    // setting the record again.
    Grid.BeginUpdate();
    Data->SetRecNo(4);
    Data->Edit();
    Data->FieldByName(u"Title")->SetAsString(QStringLiteral("Changed"));
    Grid.EndUpdate();
    EXPECT_EQ(Grid.Row(), 3);
    EXPECT_EQ(Data->State(), TDataSetState::Edit);
    EXPECT_TRUE(Data->Modified());
    Data->Post();

    // Another order: rows show the records in the new order.
    Data->SetIndexFieldNames(QStringLiteral("Title"));
    EXPECT_EQ(PaintedTitles(),
              (QStringList{QStringLiteral("Aardvark"), QStringLiteral("Changed"), QStringLiteral("Entry 1"),
                           QStringLiteral("Entry 2"), QStringLiteral("Entry 3"), QStringLiteral("Entry 5")}));
    EXPECT_EQ(Grid.Row(), Data->RecNo() - 1);

    // A deleted record: one row fewer.
    Data->First();
    Data->Delete();
    EXPECT_EQ(Grid.RowCount(), 5);
    EXPECT_EQ(PaintedTitles().first(), QStringLiteral("Changed"));
    EXPECT_EQ(Grid.Row(), Data->RecNo() - 1);

    // Refilled inside an update: the grid follows once, at the end.
    Take();
    Grid.BeginUpdate();
    Data->SetData(EntriesPacket(30));
    Data->Last();
    EXPECT_EQ(Grid.RowCount(), 5);
    Grid.EndUpdate();
    EXPECT_EQ(Grid.RowCount(), 30);
    EXPECT_EQ(Grid.Row(), 29);
    EXPECT_EQ(Take(), (QStringList{QStringLiteral("select 29 at 30"), QStringLiteral("scroll 30")}));
}

TEST_F(DBOwnerDrawnGridTest, ADetailGridFollowsItsMastersRecord)
{
    TClientDataSet master;
    master.SetData(EntriesPacket(3));
    TDataPacket files({{QStringLiteral("Entry"), TFieldType::Integer, 0},
                       {QStringLiteral("Title"), TFieldType::String, 80}});
    for (const auto& [entry, name] : {std::pair{1, "a"}, {2, "b"}, {1, "c"}, {2, "d"}, {2, "e"}})
        files.Rows.append(
            TPacketRow{{QVariant(qlonglong(entry)), QVariant(QString::fromLatin1(name))}, {}, {}, 0});
    Data->SetData(files);
    Data->SetIndexFieldNames(QStringLiteral("Entry"));
    Data->SetMasterSource(&master);
    Data->SetMasterFields(QStringLiteral("Code"));
    Grid.SetDataset(Data.get());
    EXPECT_EQ(PaintedTitles(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

    master.Next();
    EXPECT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(PaintedTitles(), (QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
    ClickRow(Grid, 2);
    EXPECT_EQ(Data->FieldByName(u"Title")->AsString(), QStringLiteral("e"));

    Take();
    master.Next(); // no files
    EXPECT_FALSE(Grid.HasRecords());
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Take(), QStringList{QStringLiteral("empty")});
    master.First();
    EXPECT_EQ(Grid.RowCount(), 2);
}

TEST_F(DBOwnerDrawnGridTest, CursorMovesKeepTheCloneNewRecordsRenewIt)
{
    Load(100000);
    TClientDataSet* clone = Grid.CloneDataset();
    // Where an owner's painting left the clone, it stays while only the cursor moves: following a move
    // costs nothing per record.
    clone->SetRecNo(7);
    Data->SetRecNo(50000);
    QTest::keyClick(&Grid, Qt::Key_PageDown);
    Wheel(Grid, -120);
    EXPECT_EQ(Data->RecNo(), 50010);
    EXPECT_EQ(Grid.Row(), 50009);
    EXPECT_EQ(clone->RecNo(), 7);

    // Changed records give a clone on the new records.
    Data->Delete();
    EXPECT_EQ(Grid.RowCount(), 99999);
    EXPECT_EQ(clone->RecordCount(), 99999);
    EXPECT_EQ(clone->RecNo(), Data->RecNo());
}

TEST_F(DBOwnerDrawnGridTest, TheGridDropsARecordSetThatGoesAway)
{
    Load(3);
    Data.reset();
    EXPECT_EQ(Grid.Dataset(), nullptr);
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_FALSE(Grid.HasRecords());
    EXPECT_EQ(Take(), QStringList{QStringLiteral("empty")});
    EXPECT_FALSE(Grid.CloneDataset()->Active());
}

TEST_F(DBOwnerDrawnGridTest, TheColumnStretchesToTheClientWidth)
{
    Grid.resize(420, 200);
    EXPECT_EQ(Grid.ColWidths(0), Grid.viewport()->width());
    Grid.SetScrollBars(TScrollStyle::ssVertical);
    Load(100); // the scroll bar appears (at the next layout) and narrows the client area
    QApplication::processEvents();
    ASSERT_TRUE(Grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(Grid.ColWidths(0), Grid.viewport()->width());
    EXPECT_LT(Grid.viewport()->width(), 420);
}
