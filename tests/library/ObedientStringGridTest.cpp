/*
 * Sends mouse, key, wheel and drag events to a scrolling grid and compares its current row, its
 * top row and the calls it makes to its owner. Several tests share a grid whose handlers write
 * each call into one log, so a single comparison shows which handlers ran and in what order.
 * Through the same handlers a test can refuse a cell or end a press, and then check what the grid
 * leaves undone. Other tests look at cell rectangles and painted pixels, partly with 100000 rows,
 * where the work must stay limited to the rows in view.
 */
#include "ObedientStringGrid.h"

#include "CtrlUtil.h"
#include "ObedientStringGridTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// A one-column row-select grid of Rows rows of 20 pixels without grid lines, in a client area of
// 300 x 200 (ten rows in view), that logs its events.
struct LoggedGrid
{
    // The grid is set up and shown before the handlers are attached, so this leaves nothing in the
    // log. The handlers capture this, so the object has to stay where it was built.
    explicit LoggedGrid(int Rows = 100)
    {
        Grid.SetOptions(TGridOption::goRowSelect);
        Grid.SetColCount(1);
        Grid.SetColWidths(0, 280);
        Grid.SetDefaultRowHeight(20);
        Grid.SetRowCount(Rows);
        Grid.SetDefaultDrawing(false);
        ShowWithClientSize(Grid, 300, 200);
        // Logs the current row as it is during the call, which shows that the press is reported
        // before the row changes.
        Grid.OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState Shift, int,
                                  int, bool& Handled) {
            Log << QStringLiteral("down %1%2 row %3")
                       .arg(Button == Qt::LeftButton ? QStringLiteral("left") : QStringLiteral("right"))
                       .arg(Shift.testFlag(TShiftStateFlag::ssDouble) ? QStringLiteral(" double") : QString())
                       .arg(Grid.Row());
            Handled = HandlesPresses;
        };
        // X and Y are turned into a cell again, so the log tells the row where the drag began
        // apart from the current row.
        Grid.OnBeginDrag = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState, int X,
                                  int Y) {
            int col = -1;
            int row = -1;
            Grid.MouseToCell(X, Y, col, row);
            Log << QStringLiteral("drag %1 from row %2, current %3")
                       .arg(Button == Qt::LeftButton ? QStringLiteral("left") : QStringLiteral("right"))
                       .arg(row)
                       .arg(Grid.Row());
        };
        Grid.OnDblClick = [this](TObedientScrollingGrid*) { Log << QStringLiteral("dblclick"); };
        Grid.OnMouseMove = [this](TObedientScrollingGrid*, TShiftState, int, int) {
            Log << QStringLiteral("move");
        };
        // The request is logged before the answer is given, so a refused row appears in the log as
        // well.
        Grid.OnSelectCell = [this](TObedientScrollingGrid*, int, int ARow, bool& CanSelect) {
            Log << QStringLiteral("select %1").arg(ARow);
            CanSelect = !Refused.contains(ARow);
        };
    }
    // Hands out the log and empties it, so each comparison covers only what happened since the
    // last call.
    QStringList Take() { return std::exchange(Log, {}); }

    TObedientScrollingGrid Grid;
    QStringList Log;
    QSet<int> Refused;
    bool HandlesPresses = false;
};
} // namespace

TEST(ObedientStringGridTest, APressFocusesReportsAndThenMovesTheCurrentRowAndNothingElse)
{
    LoggedGrid g;

    // A right click makes its row current after OnMouseDown ran.
    ClickRow(g.Grid, 3, Qt::RightButton);
    EXPECT_EQ(g.Take(), (QStringList{QStringLiteral("down right row 0"), QStringLiteral("select 3")}));
    EXPECT_EQ(g.Grid.Row(), 3);

    // A double click calls the double-click handling before OnMouseDown; clicking the current row
    // asks nothing.
    const QPoint at = g.Grid.CellRect(0, 5).center();
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at);
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
    // The first press has already made row 5 current, so the second press of the double click
    // brings no further select entry.
    EXPECT_EQ(g.Take(), (QStringList{QStringLiteral("down left row 3"), QStringLiteral("select 5"),
                                     QStringLiteral("dblclick"), QStringLiteral("down left double row 5")}));

    // Moving with the button held only reports the move; no range is selected, no row follows.
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at);
    // The centre of row 8 lies 60 pixels below that of row 5. The event is built by hand to have
    // the left button held during the move.
    QMouseEvent drag(QEvent::MouseMove, QPointF(g.Grid.CellRect(0, 8).center()),
                     QPointF(g.Grid.viewport()->mapToGlobal(g.Grid.CellRect(0, 8).center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.Grid.viewport(), &drag);
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, g.Grid.CellRect(0, 8).center());
    // The drag is reported with the row where the button went down, not with the row the mouse has
    // reached.
    EXPECT_EQ(g.Take(), (QStringList{QStringLiteral("down left row 5"), QStringLiteral("move"),
                                     QStringLiteral("drag left from row 5, current 5")}));
    EXPECT_EQ(g.Grid.Row(), 5);

    // Below the last row there is no cell: the press is reported and the row stays.
    g.Grid.SetRowCount(4);
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 150));
    // Four rows end at y = 80, so the press at 150 hits no cell. Reducing the rows moved the
    // current row from 5 to 3 without asking OnSelectCell, as the missing select entry shows.
    EXPECT_EQ(g.Take(), QStringList{QStringLiteral("down left row 3")});
    EXPECT_EQ(g.Grid.Row(), 3);

    // A refused cell stays where it was.
    g.Refused = {1};
    ClickRow(g.Grid, 1);
    // The owner is asked and says no, so the question is in the log but the current row does not
    // change.
    EXPECT_EQ(g.Take(), (QStringList{QStringLiteral("down left row 3"), QStringLiteral("select 1")}));
    EXPECT_EQ(g.Grid.Row(), 3);
}

TEST(ObedientStringGridTest, AnOwnerThatHandlesThePressEndsItThere)
{
    LoggedGrid g;
    g.HandlesPresses = true;
    const QPoint at = g.Grid.CellRect(0, 4).center();
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at);
    // 60 pixels with the button held would otherwise be enough to start a drag; since the owner
    // handled the press, only the move is reported.
    SendMouse(g.Grid.viewport(), QEvent::MouseMove, Qt::NoButton, at + QPoint(0, 60), Qt::NoModifier,
              Qt::LeftButton);
    SendMouse(g.Grid.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at + QPoint(0, 60));
    EXPECT_EQ(g.Take(), (QStringList{QStringLiteral("down left row 0"), QStringLiteral("move")}))
        << "no row selected, no drag";
    EXPECT_EQ(g.Grid.Row(), 0);
}

TEST(ObedientStringGridTest, ADragBeginsOnlyPastTheDragDistanceOncePerPress)
{
    const int distance = QApplication::startDragDistance();
    // With a distance of 1 the case that stays one pixel short would not move the mouse at all and
    // would prove nothing.
    ASSERT_GT(distance, 1);
    struct Move
    {
        QPoint By; // from the press point
        // The buttons that the move event reports as held, which may differ from the button
        // pressed before.
        Qt::MouseButtons Held;
    };
    // The distance is the sum of both axes: with 10 as the start distance, the offset (5, 4) gives
    // 9 and is still too short. In the last case the first move arrives with no button held, which
    // ends the press, so the later move starts no drag although it reports the left button again.
    const struct
    {
        const char* Name;
        Qt::MouseButton Button;
        QList<Move> Moves;
        bool Release; // the button comes up before the moves
        QStringList Drags;
    } cases[] = {
        {"short of the distance", Qt::LeftButton, {{QPoint(distance - 1, 0), Qt::LeftButton}}, false, {}},
        {"short along both axes",
         Qt::LeftButton,
         {{QPoint(distance / 2, distance / 2 - 1), Qt::LeftButton}},
         false,
         {}},
        {"past it after a short move",
         Qt::LeftButton,
         {{QPoint(0, 2), Qt::LeftButton}, {QPoint(0, distance + 1), Qt::LeftButton}},
         false,
         {QStringLiteral("drag left from row 3, current 3")}},
        {"once however far it goes",
         Qt::LeftButton,
         {{QPoint(0, distance + 1), Qt::LeftButton}, {QPoint(0, 3 * distance), Qt::LeftButton}},
         false,
         {QStringLiteral("drag left from row 3, current 3")}},
        {"with the right button",
         Qt::RightButton,
         {{QPoint(distance + 1, 0), Qt::RightButton}},
         false,
         {QStringLiteral("drag right from row 3, current 3")}},
        {"after the release", Qt::LeftButton, {{QPoint(0, 3 * distance), Qt::NoButton}}, true, {}},
        {"with the button let go outside the grid",
         Qt::LeftButton,
         {{QPoint(0, 1), Qt::NoButton}, {QPoint(0, 3 * distance), Qt::LeftButton}},
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh grid for each case keeps a press or drag that was left open from reaching into
        // the next one.
        LoggedGrid g;
        const QPoint at = g.Grid.CellRect(0, 3).center();
        // This press also makes row 3 current, which is why the drag entries name 3 as the current
        // row.
        SendMouse(g.Grid.viewport(), QEvent::MouseButtonPress, c.Button, at);
        if (c.Release)
            SendMouse(g.Grid.viewport(), QEvent::MouseButtonRelease, c.Button, at);
        for (const Move& m : c.Moves)
            SendMouse(g.Grid.viewport(), QEvent::MouseMove, Qt::NoButton, at + m.By, Qt::NoModifier, m.Held);
        QStringList drags;
        // The press and the moves are in the log as well; only the drag entries matter here.
        for (const QString& line : g.Take())
            if (line.startsWith(QStringLiteral("drag")))
                drags << line;
        EXPECT_EQ(drags, c.Drags);
    }
}

TEST(ObedientStringGridTest, DropsArriveInTheViewportsCoordinatesAndRefusalsGoOnToTheWindow)
{
    // A window that takes every drag its children leave.
    class Window final : public QWidget
    {
    public:
        int Drops = 0;

    protected:
        void dragEnterEvent(QDragEnterEvent* Event) override { Event->acceptProposedAction(); }
        void dragMoveEvent(QDragMoveEvent* Event) override { Event->acceptProposedAction(); }
        void dropEvent(QDropEvent* Event) override
        {
            ++Drops;
            Event->acceptProposedAction();
        }
    };
    Window window;
    // Without this the window would not get the drags that the grid passes on.
    window.setAcceptDrops(true);
    auto* grid = new TObedientScrollingGrid(&window);
    grid->SetColCount(1);
    grid->SetColWidths(0, 200);
    grid->SetDefaultRowHeight(20);
    grid->SetRowCount(20);
    grid->setFrameShape(QFrame::Box);
    grid->setLineWidth(3);
    // The offset inside the window is more than one row high, so a position left in the window's
    // coordinates would be reported as a later row.
    grid->setGeometry(15, 25, 260, 200);
    window.resize(300, 300);
    window.show();
    ASSERT_GT(grid->viewport()->pos().y(), 0) << "the frame puts the viewport inside the grid";

    QStringList log;
    const auto rowAt = [&](int X, int Y) {
        int col = -1;
        int row = -1;
        grid->MouseToCell(X, Y, col, row);
        return row;
    };
    // Once set, the handlers stay on the grid for the remaining cases, so the case without
    // handlers has to come first.
    const auto handle = [&] {
        grid->OnDragOver = [&](TObedientScrollingGrid*, QObject*, const QMimeData* Data, int X, int Y,
                               bool& Accept) {
            log << QStringLiteral("over %1").arg(rowAt(X, Y));
            // Rows the owner takes; other programs' files go to the window.
            Accept = Data->text() == QStringLiteral("row") && rowAt(X, Y) != 7;
        };
        grid->OnDragDrop = [&](TObedientScrollingGrid*, QObject*, const QMimeData*, int X, int Y) {
            log << QStringLiteral("drop %1").arg(rowAt(X, Y));
        };
    };
    const struct
    {
        const char* Name;
        bool Handlers;
        QString Text;
        QList<int> Rows; // entered at the first, then moved over each, dropped at the last
        // Entering asks the owner once and each move asks again, so rows 5 and 6 give over 5, over
        // 5, over 6. If the grid refuses on entering, the window takes the drag and the moves no
        // longer reach the owner, which leaves a single entry.
        QStringList Log;
        int WindowDrops;
        // False only for the drag that the grid took on entering and refused at its last row: it
        // stays with the grid, so the window does not get the drop instead.
        bool Dropped;
    } cases[] = {
        {"a grid without drop handlers", false, QStringLiteral("row"), {3}, {}, 1, true},
        {"taken by the owner",
         true,
         QStringLiteral("row"),
         {5, 6},
         {QStringLiteral("over 5"), QStringLiteral("over 5"), QStringLiteral("over 6"),
          QStringLiteral("drop 6")},
         0,
         true},
        {"refused as it enters", true, QStringLiteral("file"), {5, 6}, {QStringLiteral("over 5")}, 1, true},
        {"refused at one row",
         true,
         QStringLiteral("row"),
         {5, 7},
         {QStringLiteral("over 5"), QStringLiteral("over 5"), QStringLiteral("over 7")},
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        window.Drops = 0;
        if (c.Handlers)
            handle();
        QMimeData data;
        data.setText(c.Text);
        // As the window system delivers a drag to the widget under the mouse: the viewport.
        const QPoint first = grid->CellRect(0, c.Rows.first()).center();
        QDragEnterEvent enter(first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        bool droppable = true;
        for (const int row : c.Rows) {
            QDragMoveEvent move(grid->CellRect(0, row).center(), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &move);
            // Only the answer to the last move counts, since that is where the mouse is when the
            // button comes up.
            droppable = move.isAccepted();
        }
        // A drag system drops only where the last move was accepted and otherwise tells the widget
        // that the drag has left, so the test does the same.
        if (droppable) {
            QDropEvent drop(grid->CellRect(0, c.Rows.last()).center(), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &drop);
            droppable = drop.isAccepted();
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(grid->viewport(), &leave);
        }
        EXPECT_EQ(droppable, c.Dropped);
        EXPECT_EQ(log.join(QStringLiteral(", ")), c.Log.join(QStringLiteral(", ")));
        EXPECT_EQ(window.Drops, c.WindowDrops);
    }
}

TEST(ObedientStringGridTest, APressTakesTheFocus)
{
    QWidget window;
    auto* grid = new TObedientScrollingGrid(&window);
    grid->setGeometry(0, 0, 200, 100);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(0, 100, 200, 20);
    grid->setFocusPolicy(Qt::TabFocus); // not on a click: the grid takes it itself
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus starts at another widget, so the check after the click can't pass merely because
    // the grid had it from the beginning.
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    ClickRow(*grid, 1);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->Row(), 1);
}

TEST(ObedientStringGridTest, KeysMoveTheCurrentRowAndScrollAsAStringGridDoes)
{
    // Ten rows in view; a page is nine rows (one stays in view).
    const struct
    {
        const char* Name;
        int StartRow;
        int StartTop;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Row;
        int Top;
    } cases[] = {
        {"Down", 0, 0, Qt::Key_Down, Qt::NoModifier, 1, 0},
        {"Down off the page scrolls one row", 9, 0, Qt::Key_Down, Qt::NoModifier, 10, 1},
        {"Up at the top stays", 0, 0, Qt::Key_Up, Qt::NoModifier, 0, 0},
        {"Up above the page scrolls", 20, 20, Qt::Key_Up, Qt::NoModifier, 19, 19},
        {"PageDown moves row and top by a page", 2, 0, Qt::Key_PageDown, Qt::NoModifier, 11, 9},
        {"PageDown stops at the end", 95, 90, Qt::Key_PageDown, Qt::NoModifier, 99, 90},
        {"PageUp", 30, 25, Qt::Key_PageUp, Qt::NoModifier, 21, 16},
        {"PageUp stops at the start", 4, 2, Qt::Key_PageUp, Qt::NoModifier, 0, 0},
        {"Home goes to the first row", 50, 45, Qt::Key_Home, Qt::NoModifier, 0, 0},
        {"End goes to the last row", 3, 0, Qt::Key_End, Qt::NoModifier, 99, 90},
        {"Ctrl+Down scrolls only", 3, 0, Qt::Key_Down, Qt::ControlModifier, 3, 1},
        {"Ctrl+Up scrolls only", 30, 25, Qt::Key_Up, Qt::ControlModifier, 30, 24},
        {"Ctrl+PageDown goes to the last row in view", 3, 10, Qt::Key_PageDown, Qt::ControlModifier, 19, 10},
        {"Ctrl+PageUp goes to the top row", 15, 10, Qt::Key_PageUp, Qt::ControlModifier, 10, 10},
        {"Ctrl+End", 3, 0, Qt::Key_End, Qt::ControlModifier, 99, 90},
        {"Ctrl+Home", 60, 55, Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {"Shift+Down moves as Down", 5, 0, Qt::Key_Down, Qt::ShiftModifier, 6, 0},
    };
    LoggedGrid g;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g.Grid.SetTopRow(c.StartTop);
        g.Grid.SetRow(c.StartRow);
        // Set again because making a row current can scroll it into view. In the Ctrl+PageDown
        // case row 3 lies above the wanted top row 10.
        g.Grid.SetTopRow(c.StartTop);
        ASSERT_EQ(g.Grid.TopRow(), c.StartTop);
        // Throws away the select entries of the setup, so that only those caused by the key are
        // compared.
        g.Take();
        QTest::keyClick(&g.Grid, Qt::Key(c.Key), c.Modifiers);
        EXPECT_EQ(g.Grid.Row(), c.Row);
        EXPECT_EQ(g.Grid.TopRow(), c.Top);
        // SelectCell is asked exactly when the row changes.
        EXPECT_EQ(g.Take(),
                  c.Row == c.StartRow ? QStringList() : QStringList{QStringLiteral("select %1").arg(c.Row)});
    }

    // A handler that clears the key keeps the grid from handling it.
    g.Grid.SetRow(5);
    // The key comes by reference, and setting it to 0 tells the grid that nothing is left to
    // handle.
    g.Grid.OnKeyDown = [](TObedientScrollingGrid*, int& Key, TShiftState) {
        if (Key == Qt::Key_Down)
            Key = 0;
    };
    QTest::keyClick(&g.Grid, Qt::Key_Down);
    EXPECT_EQ(g.Grid.Row(), 5);
}

TEST(ObedientStringGridTest, KeysMoveTheColumnWithoutRowSelect)
{
    TObedientScrollingGrid grid;
    // With no options there is no row select, so Home and End work on the column and only Ctrl
    // takes them to the first or last cell of the grid.
    grid.SetOptions({});
    grid.SetColCount(4);
    grid.SetRowCount(3);
    grid.SetDefaultColWidth(50);
    ShowWithClientSize(grid, 300, 200);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 1);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 0);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.Col(), 0);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 2);

    // With row select the column stays 0 and Left and Right scroll instead.
    grid.SetOptions(TGridOption::goRowSelect);
    // Switching to row select pulls the column back from 3 to 0 without a key.
    EXPECT_EQ(grid.Col(), 0);
    // At 50 pixels the four columns fit into the 300 of the client area and there would be nothing
    // to scroll; at 200 they need 800.
    grid.SetDefaultColWidth(200);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.LeftCol(), 1);
}

TEST(ObedientStringGridTest, TheWheelMovesTheCurrentRowOneRowPerNotch)
{
    LoggedGrid g;
    // One notch is 120 and turning towards the user is negative, so -240 moves two rows down.
    Wheel(g.Grid, -240);
    EXPECT_EQ(g.Grid.Row(), 2);
    Wheel(g.Grid, 60); // half a notch moves nothing yet
    EXPECT_EQ(g.Grid.Row(), 2);
    // The second half adds to the one kept from before, 60 + 60 = 120, and the row goes up by one.
    Wheel(g.Grid, 60);
    EXPECT_EQ(g.Grid.Row(), 1);
    // Three notches up from row 1 stop at the first row.
    Wheel(g.Grid, 360);
    EXPECT_EQ(g.Grid.Row(), 0);
    g.Grid.SetRow(99);
    Wheel(g.Grid, -120);
    EXPECT_EQ(g.Grid.Row(), 99);
    // The wheel changes nothing at the last row, and the view stays at its lowest position, 100 -
    // 10 = 90.
    EXPECT_EQ(g.Grid.TopRow(), 90);
}

TEST(ObedientStringGridTest, TheScrollBarMovesTheTopRowOnlyWithinTheGrid)
{
    LoggedGrid g;
    g.Grid.SetScrollBars(TScrollStyle::ssVertical);
    QScrollBar* bar = g.Grid.verticalScrollBar();
    // The bar's value is the top row, so it ends where the last row just comes into view at the
    // bottom.
    EXPECT_EQ(bar->maximum(), 100 - g.Grid.VisibleRowCount());
    bar->setValue(50);
    EXPECT_EQ(g.Grid.TopRow(), 50);
    EXPECT_EQ(g.Grid.Row(), 0);
    // Scrolling leaves the current row alone and therefore does not ask the owner about a cell.
    EXPECT_TRUE(g.Take().isEmpty());

    // Fewer rows pull the top row and the current row back into the grid.
    g.Grid.SetRow(70);
    // Row 70 no longer exists, so the last one, 29, becomes current, and with ten rows in view the
    // top row becomes 20.
    g.Grid.SetRowCount(30);
    EXPECT_EQ(g.Grid.Row(), 29);
    EXPECT_EQ(g.Grid.TopRow(), 30 - g.Grid.VisibleRowCount());
    EXPECT_EQ(bar->value(), g.Grid.TopRow());
    g.Grid.SetRowCount(0);
    // The grid keeps at least one row, so a count of 0 becomes 1 and row 0 stays valid.
    EXPECT_EQ(g.Grid.RowCount(), 1);
    EXPECT_TRUE(IsValidGridRow(&g.Grid, 0));
    EXPECT_FALSE(IsValidGridRow(&g.Grid, 1));
}

TEST(ObedientStringGridTest, PaintingAndGeometryTouchOnlyTheRowsInView)
{
    // With this many rows a loop over the whole grid would show up in the list of painted rows.
    LoggedGrid g(100000);
    g.Grid.SetOptions(TGridOptions(TGridOption::goRowSelect) | TGridOption::goHorzLine);
    g.Grid.SetRowHeights(50003, 41); // one tall row among default ones
    QList<int> painted;
    g.Grid.OnDrawCell = [&](TObedientScrollingGrid*, int, int ARow, QPainter&, const QRect& Rect,
                            TGridDrawState) {
        painted << ARow;
        // The rectangle given for painting is the one CellRect reports, without the line below the
        // row.
        EXPECT_EQ(Rect, g.Grid.CellRect(0, ARow));
    };

    g.Grid.SetTopRow(50000);
    g.Grid.grab();
    // Rows of 20 pixels and a line: 50000..50002 at 0, 21, 42, the tall row at 63, then 105, 126, ...
    EXPECT_EQ(painted, (QList<int>{50000, 50001, 50002, 50003, 50004, 50005, 50006, 50007, 50008}));
    // The tall row takes 41 pixels and its line one more, so the next row starts at 63 + 41 + 1 =
    // 105.
    EXPECT_EQ(g.Grid.CellRect(0, 50003), QRect(0, 63, 280, 41));
    EXPECT_TRUE(g.Grid.CellRect(0, 49999).isEmpty());
    EXPECT_TRUE(g.Grid.CellRect(0, 50009).isEmpty());
    // Row 50008 starts at 189 and would end beyond the 200 pixels in view. It is painted but does
    // not count as visible, hence nine painted rows and a count of eight.
    EXPECT_EQ(g.Grid.VisibleRowCount(), 8);

    // A point on the line after a row belongs to that row; past the column there is no cell.
    const struct
    {
        int X;
        int Y;
        int Col;
        int Row;
    } points[] = {{0, 0, 0, 50000},    {10, 20, 0, 50000},  {10, 21, 0, 50001}, {10, 103, 0, 50003},
                  {10, 104, 0, 50003}, {10, 105, 0, 50004}, {281, 5, -1, -1},   {-1, 5, -1, -1}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        // Both start at 0, so an expected -1 can only come from MouseToCell writing it.
        int col = 0;
        int row = 0;
        g.Grid.MouseToCell(p.X, p.Y, col, row);
        EXPECT_EQ(col, p.Col);
        EXPECT_EQ(row, p.Row);
    }

    // Keys at the far end of the grid cost what they cost at its start.
    painted.clear();
    QTest::keyClick(&g.Grid, Qt::Key_End);
    g.Grid.grab();
    EXPECT_EQ(painted.first(), g.Grid.TopRow());
    EXPECT_EQ(painted.last(), 99999);
    // In 200 pixels at 21 for each row there is room for nine full rows and a part of a tenth.
    EXPECT_LE(painted.size(), 10);
}

TEST(ObedientStringGridTest, DefaultDrawingWritesTheCellsAndHighlightsTheCurrentOne)
{
    TObedientScrollingGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    // The drawing of the selected cell is switched on here, because the grid need not have the
    // focus when it is grabbed.
    grid.SetOptions(TGridOptions(TGridOption::goVertLine) | TGridOption::goHorzLine |
                    TGridOption::goDrawFocusSelected);
    grid.SetColor(clWhite);
    ShowWithClientSize(grid, 200, 100);
    grid.SetCells(1, 2, QStringLiteral("text"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("text"));
    grid.SetCol(1);
    grid.SetRow(2);
    const QImage image = grid.grab().toImage();
    const QRect current = grid.CellRect(1, 2);
    const QRect other = grid.CellRect(0, 1);
    // The current cell is highlighted, focused or not; others are in the grid colour.
    EXPECT_EQ(image.pixelColor(current.right() - 2, current.bottom() - 2), ToQColor(clHighlight));
    EXPECT_EQ(image.pixelColor(other.center()), QColor(Qt::white));
    // The line after a cell is silver.
    EXPECT_EQ(image.pixelColor(other.right() + 1, other.center().y()), ToQColor(clSilver));
    // The text is written from (2, 2) inside the cell.
    bool inked = false;
    // Looks for a pixel that differs from the highlight colour in the area where the text begins;
    // which pixels those are depends on the font.
    for (int x = current.left() + 2; x < current.left() + 20; ++x)
        for (int y = current.top() + 2; y < current.bottom(); ++y)
            inked |= image.pixelColor(x, y) != ToQColor(clHighlight);
    EXPECT_TRUE(inked);
}
