/*
 * Checks a grid that shows the records of a data set, with its current row and the data set's
 * current record moving each other. A shared fixture supplies five records, two columns and a
 * shown grid, and a model tester watches the grid's model during each test. The tests change
 * records and selection from both sides, then read row counts, record numbers and grabbed pixels.
 * Painting depends on the focus and on two callbacks around the text of each cell.
 */
#include "FancyGrids.h"

#include "ObedientStringGridTestSupport.h"
#include "dataset/ClientDataSet.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Fails the running test for every warning of the item-model tester.
class ModelTesterWarnings
{
public:
    // Takes over the message handler of the whole process until the destructor puts the former one
    // back.
    ModelTesterWarnings() { FPrevious = qInstallMessageHandler(&Handler); }
    ~ModelTesterWarnings() { qInstallMessageHandler(FPrevious); }
    ModelTesterWarnings(const ModelTesterWarnings&) = delete;
    ModelTesterWarnings& operator=(const ModelTesterWarnings&) = delete;

private:
    static void Handler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
    {
        // The tester in warning mode only logs what it finds, under this category; the handler
        // turns that into a test failure. Debug messages of the category are ignored, and nothing
        // is passed on to the previous handler.
        if (Type != QtDebugMsg && Context.category && QByteArray(Context.category) == "qt.modeltest")
            ADD_FAILURE() << Message.toStdString();
    }
    // Static because the handler is a plain function without an object. It has room for one former
    // handler, so two of these guards must not overlap.
    static inline QtMessageHandler FPrevious = nullptr;
};

class FancyGridsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Data->SetData(EntriesPacket(5));
        // Row selection is added to the options the grid already has, so the others stay as they
        // were.
        Grid.SetOptions(Grid.Options() | TDBGridOption::dgRowSelect);
        Grid.AddColumn({QStringLiteral("Title"), QStringLiteral("Book title"), 200, {}});
        Grid.AddColumn({QStringLiteral("Code"), QStringLiteral("Code"), 60, {}});
        Grid.resize(300, 200);
        Grid.show();
    }

    int CurrentRow() const { return Grid.currentIndex().row(); }
    QStringList Titles() const
    {
        QStringList out;
        for (int r = 0; r < Grid.model()->rowCount(); ++r)
            out << Grid.model()->index(r, 0).data().toString();
        return out;
    }

    // The order of the members matters. The message guard comes first, so it is in place before
    // the tester starts and outlives it. The tester comes after the grid whose model it watches,
    // and is destroyed before it.
    ModelTesterWarnings Warnings;
    std::unique_ptr<TClientDataSet> Data = std::make_unique<TClientDataSet>();
    TFancierDBGrid Grid;
    QAbstractItemModelTester Tester{Grid.model(), QAbstractItemModelTester::FailureReportingMode::Warning};
};
} // namespace

TEST_F(FancyGridsTest, RowsAndTheCurrentRowFollowTheRecordSetBothWays)
{
    // The columns are already there, but without a data set there are no rows.
    EXPECT_EQ(Grid.model()->rowCount(), 0);
    Grid.SetDataSet(Data.get());
    EXPECT_EQ(Grid.model()->rowCount(), 5);
    EXPECT_EQ(Grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Book title"));
    EXPECT_EQ(Grid.horizontalHeader()->sectionSize(0), 200);
    EXPECT_EQ(CurrentRow(), 0);

    // The record set moves the current row; the grid's reading leaves the record set where it is.
    Data->Last();
    // Record numbers count from 1 and rows from 0, so record 5 is row 4.
    EXPECT_EQ(CurrentRow(), 4);
    EXPECT_EQ(Titles().first(), QStringLiteral("Entry 1"));
    // Titles() has just read all five rows, and the data set must still stand on its last record.
    EXPECT_EQ(Data->RecNo(), 5);

    // A click, a key and the wheel move the record set.
    const QRect second = Grid.visualRect(Grid.model()->index(1, 1));
    // The click lands in the second column, yet it is the row that counts: row 1 is record 2.
    SendMouse(Grid.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, second.center());
    SendMouse(Grid.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, second.center());
    EXPECT_EQ(Data->RecNo(), 2);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Data->RecNo(), 3);
    // A wheel notch is 120 units, so -240 is two notches down, one record each: from record 3 to
    // 5.
    QWheelEvent wheel(QPointF(5, 5), QPointF(Grid.viewport()->mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid.viewport(), &wheel);
    EXPECT_EQ(Data->RecNo(), 5);

    // New, deleted and reordered records.
    Data->Append();
    Data->FieldByName(u"Code")->SetAsInteger(9);
    Data->FieldByName(u"Title")->SetAsString(QStringLiteral("A first title"));
    Data->Post();
    EXPECT_EQ(Grid.model()->rowCount(), 6);
    // The posted record is shown last and stays current, as row 5 of six.
    EXPECT_EQ(CurrentRow(), 5);
    Data->SetIndexFieldNames(QStringLiteral("Title"));
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("A first title"), QStringLiteral("Entry 1"),
                                     QStringLiteral("Entry 2"), QStringLiteral("Entry 3"),
                                     QStringLiteral("Entry 4"), QStringLiteral("Entry 5")}));
    // Sorting by title moves the new record to the front, and the current row goes with the record
    // instead of staying at 5.
    EXPECT_EQ(CurrentRow(), 0);
    Data->Delete();
    EXPECT_EQ(Grid.model()->rowCount(), 5);
    // With the current record deleted, Entry 1 moves up to row 0 and shows its code.
    EXPECT_EQ(Grid.model()->index(0, 1).data().toString(), QStringLiteral("1"));

    // A column without a field of the record set stays empty.
    Grid.AddColumn({QStringLiteral("Nothing"), QStringLiteral("?"), 40, {}});
    EXPECT_EQ(Grid.model()->columnCount(), 3);
    EXPECT_EQ(Grid.model()->index(0, 2).data().toString(), QString());
    EXPECT_EQ(CurrentRow(), 0);

    // The record set goes away.
    Data.reset();
    // The grid does not own the data set: when that is destroyed while attached, the grid drops
    // its pointer and its rows.
    EXPECT_EQ(Grid.DataSet(), nullptr);
    EXPECT_EQ(Grid.model()->rowCount(), 0);
}

TEST_F(FancyGridsTest, TheFocusedGridPaintsItsSelectedRowWithTheGradient)
{
    Grid.SetDataSet(Data.get());
    Data->SetRecNo(2);
    QWidget other;
    other.show();

    const QRect cell = Grid.visualRect(Grid.model()->index(1, 0));
    const QRect plain = Grid.visualRect(Grid.model()->index(3, 0));
    // Cell rectangles are in viewport coordinates but the image covers the whole grid with its
    // header, so each point is mapped before the lookup.
    const auto pixel = [&](const QImage& Image, int X, int Y) {
        return FromQColor(Image.pixelColor(Grid.viewport()->mapTo(&Grid, QPoint(X, Y))));
    };

    Grid.activateWindow();
    // The focus counts only in an active window, and activation arrives with a delay, so it is
    // awaited before the grid is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid));
    Grid.setFocus();
    ASSERT_TRUE(Grid.hasFocus());
    QImage image = Grid.grab().toImage();
    // The gradient's first line is one step from its start colour; its last line is the end colour.
    const TColor top = pixel(image, cell.right() - 1, cell.top());
    const TColor start = Grid.StartColorHi();
    // The three channel differences are summed, which allows one gradient step but not the plain
    // cream background.
    EXPECT_LE(std::abs(GetRValue(top) - GetRValue(start)) + std::abs(GetGValue(top) - GetGValue(start)) +
                  std::abs(GetBValue(top) - GetBValue(start)),
              12);
    EXPECT_NE(top, clCream);
    EXPECT_EQ(pixel(image, cell.right() - 1, cell.bottom()), Grid.EndColorHi());
    EXPECT_EQ(pixel(image, plain.right() - 1, plain.center().y()), clCream);

    // Without the focus the selected row looks like the others.
    other.activateWindow();
    // The second window exists to take the activation away, which leaves the grid without the
    // focus while record 2 stays selected.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(Grid.hasFocus());
    image = Grid.grab().toImage();
    EXPECT_EQ(pixel(image, cell.right() - 1, cell.top()), clCream);
    EXPECT_EQ(pixel(image, cell.right() - 1, cell.bottom()), clCream);

    // Equal colours give a solid highlight; the owner adjusts the canvas before the text and is told
    // after each cell.
    Grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid));
    Grid.setFocus();
    Grid.SetStartColorHi(RGB(10, 200, 30));
    Grid.SetEndColorHi(RGB(10, 200, 30));
    QStringList told;
    Grid.OnBeforeDrawCellText = [&](TFancierDBGrid*, int DataCol, const TColumn& Column, TGridDrawState State,
                                    QPainter& Canvas) {
        told << QStringLiteral("before %1 %2").arg(DataCol).arg(Column.FieldName);
        // Changes the brush for unselected cells of the second column only, so the highlight
        // checked below keeps its own colour.
        if (DataCol == 1 && !State.testFlag(TGridDrawStateFlag::gdSelected))
            Canvas.setBrush(QColor(200, 0, 0));
    };
    Grid.OnDrawColumnCell = [&](TFancierDBGrid*, const QRect& Rect, int DataCol, const TColumn&,
                                TGridDrawState, QPainter&) {
        told << QStringLiteral("after %1").arg(DataCol);
        // The rectangle passed to the callback leaves out the grid line, one pixel of the column
        // width when lines are shown.
        EXPECT_EQ(Rect.width(), Grid.columnWidth(DataCol) - (Grid.showGrid() ? 1 : 0));
    };
    image = Grid.grab().toImage();
    EXPECT_EQ(pixel(image, cell.right() - 1, cell.top()), RGB(10, 200, 30));
    EXPECT_EQ(pixel(image, cell.right() - 1, cell.bottom()), RGB(10, 200, 30));
    const QRect code = Grid.visualRect(Grid.model()->index(3, 1));
    EXPECT_EQ(pixel(image, code.right() - 1, code.top()), RGB(200, 0, 0));
    ASSERT_GE(told.size(), 4);
    // Cells are painted one after another, each finished before the next begins. Only the first
    // four entries are compared, which are the two cells of the first painted row.
    EXPECT_EQ(told.mid(0, 4), (QStringList{QStringLiteral("before 0 Title"), QStringLiteral("after 0"),
                                           QStringLiteral("before 1 Code"), QStringLiteral("after 1")}));
}

TEST_F(FancyGridsTest, AGridWithoutRecordsShowsNoRowsAndPaints)
{
    TFancierDBGrid empty;
    QAbstractItemModelTester tester(empty.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(empty.Color(), clCream);
    empty.resize(200, 100);
    empty.show();
    const QImage image = empty.grab().toImage();
    EXPECT_EQ(FromQColor(image.pixelColor(empty.viewport()->geometry().center())), clCream);
    Grid.SetDataSet(Data.get());
    // Closing the data set empties the grid without detaching it, so the data loaded next appears
    // by itself.
    Data->Close();
    EXPECT_EQ(Grid.model()->rowCount(), 0);
    Data->SetData(EntriesPacket(2));
    EXPECT_EQ(Grid.model()->rowCount(), 2);
}
