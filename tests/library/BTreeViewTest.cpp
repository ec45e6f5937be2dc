// The tree view: its rows as the tree changes, the painting of a row at its places, the selection by
// mouse and keys, expanding and collapsing, and the drag of selected nodes with its move points and veto.
#include "BTreeView.h"

#include "GuiTestSupport.h"
#include "ObedientStringGridTestSupport.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
const TColor Back = clWhite;
const TColor HiStart = RGB(0, 0, 200);
const TColor HiEnd = RGB(0, 200, 0);
const TColor Grey = RGB(128, 128, 128);
constexpr int RowHeight = 16;

// Alpha (A1 (A1a), A2), Beta (B1), Gamma; the data of each node is its own number in this order.
// Alpha and A1 are expanded: rows 0 Alpha, 1 A1, 2 A1a, 3 A2, 4 Beta, 5 Gamma. The view's client area
// is 300 x 160 (ten rows), white, with its current row in a blue-to-green gradient.
struct TreeWorld
{
    TreeWorld()
    {
        View.SetColor(Back);
        View.SetColorGradientStart(HiStart);
        View.SetColorGradientEnd(HiEnd);
        ShowWithClientSize(View, 300, 160);
        TBTreeViewNodes& roots = View.Nodes();
        Alpha = roots.Add(u"Alpha"_s, u"the first"_s, 1);
        A1 = roots.AddChild(u"A1"_s, {}, Alpha, 2);
        A1a = roots.AddChild(u"A1a"_s, {}, A1, 3);
        A2 = roots.AddChild(u"A2"_s, {}, Alpha, 4);
        Beta = roots.Add(u"Beta"_s, {}, 5);
        B1 = roots.AddChild(u"B1"_s, {}, Beta, 6);
        Gamma = roots.Add(u"Gamma"_s, {}, 7);
        Alpha->Expand();
        A1->Expand();
    }

    // A point of a row, Dx pixels from its left and Dy from its top.
    QPoint At(int Row, int Dx, int Dy) const { return View.CellRect(0, Row).topLeft() + QPoint(Dx, Dy); }
    // The point inside the expand box of a node of Level on Row.
    QPoint InBox(int Row, int Level) const { return At(Row, 20 + (Level - 1) * 20 + 4, 3 + 4); }
    // A point on the caption of a row.
    QPoint OnCaption(int Row) const { return At(Row, 150, 8); }

    void Press(QPoint P, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        SendMouse(View.viewport(), QEvent::MouseButtonPress, Button, P, M);
    }
    void Release(QPoint P, Qt::MouseButton Button = Qt::LeftButton)
    {
        SendMouse(View.viewport(), QEvent::MouseButtonRelease, Button, P);
    }
    void Click(QPoint P, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        Press(P, Button, M);
        Release(P, Button);
    }
    void MoveHeld(QPoint P)
    {
        SendMouse(View.viewport(), QEvent::MouseMove, Qt::NoButton, P, Qt::NoModifier, Qt::LeftButton);
    }
    void Hover(QPoint P) { SendMouse(View.viewport(), QEvent::MouseMove, Qt::NoButton, P); }
    // Presses on the caption of FromRow and moves far enough for the drag to start.
    void StartDrag(int FromRow, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        Press(OnCaption(FromRow), Qt::LeftButton, M);
        MoveHeld(OnCaption(FromRow) + QPoint(5, 0));
        ASSERT_TRUE(View.Dragging());
    }
    void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(&View, K, M); }

    QStringList Selection() const
    {
        QStringList captions;
        for (int i = 0; i < View.SelectedCount(); ++i)
            captions << View.GetSelectedNode(i)->Caption;
        return captions;
    }
    QStringList Rows() const
    {
        QStringList captions;
        for (int row = 0; row < View.RowCount(); ++row)
            if (const TBTreeViewNode* node = View.NodeAtRow(row))
                captions << QString(u' ').repeated(node->Level() - 1) + node->Caption;
        return captions;
    }
    QImage Grab() { return Grabbed(View); }

    TBTreeView View;
    TBTreeViewNode *Alpha, *A1, *A1a, *A2, *Beta, *B1, *Gamma;
};

const QCursor* OverrideCursor()
{
    return QGuiApplication::overrideCursor();
}
} // namespace

TEST(BTreeViewTest, RowsFollowTheTreeWhenTheOutermostBracketCloses)
{
    TBTreeView empty;
    EXPECT_EQ(empty.RowCount(), 1);
    EXPECT_EQ(empty.GetCurrentNode(), nullptr);
    EXPECT_EQ(empty.NodeAtRow(0), nullptr);
    ShowWithClientSize(empty, 100, 40);
    EXPECT_EQ(CountPixels(Grabbed(empty), QRect(0, 0, 100, 40), FromQColor(Grabbed(empty).pixelColor(0, 0))),
              100 * 40)
        << "the one row paints nothing";

    TreeWorld w;
    EXPECT_EQ(w.Rows(), (QStringList{u"Alpha"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u"Beta"_s, u"Gamma"_s}));
    w.View.BeginUpdate();
    w.View.BeginUpdate();
    w.Alpha->Collapse();
    w.View.Nodes().Add(u"Delta"_s, {}, 8);
    w.View.EndUpdate();
    EXPECT_EQ(w.View.RowCount(), 6) << "not yet: an outer bracket is open";
    w.View.EndUpdate();
    EXPECT_EQ(w.Rows(), (QStringList{u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s}));
    EXPECT_EQ(w.View.RowOfNode(w.A1), -1);
    EXPECT_EQ(w.View.NodeAtRow(-1), nullptr);
    EXPECT_EQ(w.View.NodeAtRow(4), nullptr);

    // FindNodeByData looks through collapsed nodes; GotoNode expands the way to the node.
    EXPECT_EQ(w.View.FindNodeByData(3), w.A1a);
    EXPECT_EQ(w.View.FindNodeByData(99), nullptr);
    EXPECT_EQ(w.View.FindNodeByData(QVariant()), nullptr);
    w.A1->Collapse();
    EXPECT_TRUE(w.View.GotoNode(w.A1a));
    EXPECT_TRUE(w.Alpha->Expanded() && w.A1->Expanded());
    EXPECT_EQ(w.View.GetCurrentNode(), w.A1a);
    EXPECT_FALSE(w.View.GotoNode(nullptr));

    w.View.Clear();
    EXPECT_EQ(w.View.RowCount(), 1);
    EXPECT_EQ(w.View.Nodes().Count(), 0);
}

TEST(BTreeViewTest, PaintsGradientTickGlyphsAndLinesAtTheirPlaces)
{
    TreeWorld w;
    w.View.SetRow(4); // Beta
    w.View.AddToSelection(w.A2);
    const QImage image = w.Grab();
    const int width = w.View.CellRect(0, 0).width();
    const auto top = [&](int Row) { return w.View.CellRect(0, Row).top(); };

    // The current row: the gradient over the whole row, ending in the end colour; other rows white.
    QImage reference(width, RowHeight, QImage::Format_RGB32);
    {
        QPainter p(&reference);
        FillGradient(p, MakeRect(0, 0, width, RowHeight - 1), HiStart, HiEnd, false);
    }
    for (int y = 0; y < RowHeight; ++y)
        EXPECT_EQ(PixelAt(image, width - 2, top(4) + y), PixelAt(reference, width - 2, y)) << y;
    EXPECT_EQ(PixelAt(image, width - 2, top(4) + RowHeight - 1), HiEnd);
    EXPECT_EQ(PixelAt(image, width - 2, top(3) + 8), Back);

    // The tick of the selected A2 at (L + 1, T - 1); the boxes at (L + 20 + (V - 1) x 20, T + 3).
    EXPECT_TRUE(ShowsPicture(image, LoadBitmapResource(u"BMP_OK"_s), 1, top(3) - 1));
    const QImage plus = LoadBitmapResource(u"BMP_PLUS_CYAN"_s);
    const QImage minus = LoadBitmapResource(u"BMP_MINUS_CYAN"_s);
    EXPECT_TRUE(ShowsPicture(image, minus, 20, top(0) + 3)) << "Alpha, expanded";
    EXPECT_TRUE(ShowsPicture(image, minus, 40, top(1) + 3)) << "A1, expanded";
    EXPECT_TRUE(ShowsPicture(image, plus, 20, top(4) + 3)) << "Beta, collapsed";
    EXPECT_EQ(CountPixels(image, QRect(20, top(5) + 3, 9, 9), Back), 81) << "Gamma has no children";
    EXPECT_EQ(CountPixels(image, QRect(0, top(0), 19, RowHeight * 6), Grey), 0) << "no tick, no line there";

    // The lines: from below the box of an expanded node down, to the centre of a last sibling or through
    // a row, across to the box (short of a box with children), and on for ancestors with siblings below.
    struct Line
    {
        const char* Name;
        QRect Pixels; // in the row's coordinates
        int Row;
        bool Grey;
    };
    const Line lines[] = {
        {"Alpha down from its box", QRect(24, 14, 1, 2), 0, true},
        {"Alpha: gap below its box", QRect(24, 12, 1, 2), 0, false},
        {"A1 through its row (A2 follows)", QRect(24, 0, 1, 16), 1, true},
        {"A1 across, short of its box", QRect(24, 8, 14, 1), 1, true},
        {"A1: gap before its box", QRect(38, 8, 2, 1), 1, false},
        {"A1a down to its centre", QRect(44, 0, 1, 9), 2, true},
        {"A1a: nothing below the centre", QRect(44, 9, 1, 7), 2, false},
        {"A1a across to its box's right", QRect(44, 8, 25, 1), 2, true},
        {"A1a: Alpha's line goes on for A2", QRect(24, 0, 1, 16), 2, true},
        {"A2 down to its centre (last)", QRect(24, 0, 1, 9), 3, true},
        {"A2: nothing below the centre", QRect(24, 9, 1, 7), 3, false},
        {"Gamma: roots are not joined", QRect(0, 0, 20, 16), 5, false},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.Name);
        const QRect area = line.Pixels.translated(0, top(line.Row));
        EXPECT_EQ(CountPixels(image, area, Grey), line.Grey ? area.width() * area.height() : 0);
    }

    w.View.SetShowLines(false);
    EXPECT_EQ(CountPixels(w.Grab(), QRect(0, 0, width, RowHeight * 6), Grey), 0);
}

TEST(BTreeViewTest, LevelPicturesMoveTheCaptionAndTheLastPictureServesDeeperLevels)
{
    TreeWorld w;
    w.View.SetShowLines(false);
    w.View.SetLevelImageResourceIDs(
        {u"BMP_SIZE_HANDLE"_s, u"BMP_NO_SUCH_PICTURE"_s, u"BMP_CHECK_GREEN_12X12"_s});
    EXPECT_EQ(w.View.LevelImageCount(), 2);
    w.View.SetShowBitmaps(true);
    const QImage image = w.Grab();
    const int top2 = w.View.CellRect(0, 2).top();
    // The bitmap box starts 8 pixels right of the expand box, at its top.
    EXPECT_TRUE(ShowsPicture(image, LoadBitmapResource(u"BMP_SIZE_HANDLE"_s), 37, 3)) << "level 1";
    EXPECT_TRUE(ShowsPicture(image, LoadBitmapResource(u"BMP_CHECK_GREEN_12X12"_s), 77, top2 + 3))
        << "level 3 takes the last picture";
}

TEST(BTreeViewTest, ACaptionTooLongForItsRowEndsInAnEllipsis)
{
    const QString caption = u"The knowledge base of every category in the whole wide world"_s;
    const auto paint = [](const QString& Caption) {
        TBTreeView view;
        view.SetColor(Back);
        view.SetRow(0);
        view.Nodes().Add(u"  "_s + Caption + u" "_s, {}, 1);
        ShowWithClientSize(view, 160, 16);
        return Grabbed(view);
    };
    // The caption rectangle of a root: from 37 to the right edge.
    const QString elided = QFontMetrics(TBTreeView().font()).elidedText(caption, Qt::ElideRight, 160 - 37);
    ASSERT_NE(elided, caption);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_EQ(paint(caption), paint(elided)) << "trimmed, then cut to the ellipsis";
}

TEST(BTreeViewTest, ClicksSelectToggleAndSpanRanges)
{
    TreeWorld w;
    w.Click(w.OnCaption(1));
    w.Click(w.OnCaption(3));
    EXPECT_EQ(w.Selection(), QStringList{u"A2"_s}) << "a plain click selects alone";
    EXPECT_EQ(w.View.Row(), 3);

    w.View.SetMultiSelect(true);
    w.Click(w.OnCaption(0), Qt::LeftButton, Qt::ControlModifier);
    w.Click(w.OnCaption(5), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.Selection(), (QStringList{u"A2"_s, u"Alpha"_s, u"Gamma"_s}));
    w.Click(w.OnCaption(0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.Selection(), (QStringList{u"A2"_s, u"Gamma"_s})) << "Ctrl toggles";
    w.Click(w.OnCaption(4), Qt::RightButton);
    EXPECT_EQ(w.Selection(), QStringList{u"Beta"_s}) << "a right click selects alone";
    EXPECT_EQ(w.View.Row(), 4);
    w.View.SetExtendedSelection(true);
    w.Click(w.OnCaption(2));
    w.Click(w.OnCaption(4));
    EXPECT_EQ(w.Selection(), QStringList{u"A1a"_s}) << "with extended selection a plain click toggles";

    // Shift spans from the current row to the clicked one, taken from the bottom row upwards.
    w.View.SetRow(5);
    w.Click(w.OnCaption(2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w.Selection(), (QStringList{u"Gamma"_s, u"Beta"_s, u"A2"_s, u"A1a"_s}));
    EXPECT_EQ(w.View.Row(), 2);
    // Below the last row there is nothing to span to.
    w.Click(QPoint(150, 6 * RowHeight + 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w.Selection(), (QStringList{u"Gamma"_s, u"Beta"_s, u"A2"_s, u"A1a"_s}));

    // Without AllowSelection the list is kept but no tick is drawn, and there is one node at a time.
    w.View.SetAllowSelection(false);
    EXPECT_FALSE(w.View.MultiSelect());
    w.Click(w.OnCaption(3), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.Selection(), QStringList{u"A2"_s});
    EXPECT_FALSE(ShowsPicture(w.Grab(), LoadBitmapResource(u"BMP_OK"_s), 1, w.View.CellRect(0, 3).top() - 1));
    w.View.SetMultiSelect(true);
    EXPECT_TRUE(w.View.AllowSelection());
}

TEST(BTreeViewTest, TheKeysRunTheirCommands)
{
    TreeWorld w;
    w.View.SetMultiSelect(true);
    w.View.SetRow(4); // Beta
    const QStringList all{u"Alpha"_s, u"A1"_s, u"A1a"_s, u"A2"_s, u"Beta"_s, u"B1"_s, u"Gamma"_s};
    const struct
    {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QStringList Selection; // after the key
    } keys[] = {
        {"Space toggles the current node", Qt::Key_Space, Qt::NoModifier, {u"Beta"_s}},
        {"Space again keeps it alone", Qt::Key_Space, Qt::NoModifier, {u"Beta"_s}},
        {"Ctrl+A selects every node", Qt::Key_A, Qt::ControlModifier, all},
        {"Ctrl+D clears", Qt::Key_D, Qt::ControlModifier, {}},
        {"Ctrl+Shift+A selects the shown nodes",
         Qt::Key_A,
         Qt::ControlModifier | Qt::ShiftModifier,
         {u"Alpha"_s, u"A1"_s, u"A1a"_s, u"A2"_s, u"Beta"_s, u"Gamma"_s}},
        {"Ctrl+I inverts", Qt::Key_I, Qt::ControlModifier, {u"B1"_s}},
        {"Ctrl+Alt+A is no command", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, {u"B1"_s}},
        {"Ctrl+Shift+D is no command", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, {u"B1"_s}},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Name);
        w.Key(k.Key, k.Modifiers);
        EXPECT_EQ(w.Selection(), k.Selection);
    }

    // Ctrl+P and Ctrl+L expand and collapse everything; the current node stays current.
    w.Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(w.Beta->Expanded() && w.A1a->Expanded());
    EXPECT_EQ(w.View.GetCurrentNode(), w.Beta);
    EXPECT_EQ(w.View.Row(), 4);
    w.View.SetRow(5); // B1
    w.Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(w.Rows(), (QStringList{u"Alpha"_s, u"Beta"_s, u" B1"_s, u"Gamma"_s}))
        << "the current node's way is opened again";
    EXPECT_EQ(w.View.GetCurrentNode(), w.B1);

    // Without MultiSelect the selection commands do nothing.
    w.View.SetMultiSelect(false);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w.Selection(), QStringList{u"B1"_s});
}

TEST(BTreeViewTest, TheExpandBoxTogglesWithoutTellingTheGrid)
{
    TreeWorld w;
    int pressesReported = 0;
    w.View.OnMouseDown = [&](TObedientScrollingGrid*, Qt::MouseButton, TShiftState, int, int, bool&) {
        ++pressesReported;
    };

    // The current node hidden by the collapse hands the current row to the collapsed node.
    w.View.SetRow(2); // A1a
    w.Click(w.InBox(0, 1));
    EXPECT_FALSE(w.Alpha->Expanded());
    EXPECT_EQ(w.View.GetCurrentNode(), w.Alpha);
    EXPECT_EQ(pressesReported, 0);
    EXPECT_EQ(w.Selection(), QStringList{}) << "a box click selects nothing";

    // Another node stays current, wherever its row goes.
    w.View.SetRow(2);       // Gamma
    w.Click(w.InBox(1, 1)); // Beta
    EXPECT_TRUE(w.Beta->Expanded());
    EXPECT_EQ(w.View.GetCurrentNode(), w.Gamma);

    // With Ctrl the whole subtree follows.
    w.A1->Collapse();
    w.Click(w.InBox(0, 1), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(w.Alpha->Expanded() && w.A1->Expanded() && w.A1a->Expanded());
    w.Click(w.InBox(0, 1), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(w.Alpha->Expanded() || w.A1->Expanded());

    // A leaf's box is only a row: the click selects and is reported.
    w.Click(w.InBox(w.View.RowOfNode(w.Gamma), 1));
    EXPECT_EQ(w.Selection(), QStringList{u"Gamma"_s});
    EXPECT_EQ(pressesReported, 1);
}

TEST(BTreeViewTest, TheMouseOverARowShowsTheNodesHintAndOverTheBoxHowToUseIt)
{
    TreeWorld w;
    w.View.OnGetNodeHint = [](TBTreeView*, TBTreeViewNode* Node, QString& Text) {
        if (Node->Caption == u"Beta"_s)
            Text = u"replaced"_s;
    };
    w.Hover(w.InBox(0, 1));
    EXPECT_EQ(w.View.viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.View.viewport()->statusTip(), u"Left-click to expand / collapse. Hold <CTRL> to expand / "
                                              u"collapse ALL child nodes as well."_s);
    w.Hover(w.OnCaption(0));
    EXPECT_EQ(w.View.viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.View.viewport()->statusTip(), u"the first"_s);
    w.Hover(w.InBox(4, 1));
    EXPECT_EQ(w.View.viewport()->statusTip(), u"Left-click to expand / collapse. Hold <CTRL> to expand / "
                                              u"collapse ALL child nodes as well."_s);
    w.Hover(w.OnCaption(4));
    EXPECT_EQ(w.View.viewport()->statusTip(), u"replaced"_s);
    w.Hover(w.InBox(5, 1));
    EXPECT_EQ(w.View.viewport()->cursor().shape(), Qt::ArrowCursor) << "Gamma has no box";
}

TEST(BTreeViewTest, ADragStartsOutsideTheStillSquareOnlyWhenNodesMayMove)
{
    TreeWorld w;
    const QPoint from = w.OnCaption(5);
    w.Press(from);
    w.MoveHeld(from + QPoint(5, 0));
    EXPECT_FALSE(w.View.Dragging()) << "AllowNodeMoving is off";
    w.Release(from + QPoint(5, 0));

    w.View.SetAllowNodeMoving(true);
    w.Press(from);
    w.MoveHeld(from + QPoint(-2, -2));
    w.MoveHeld(from + QPoint(1, 1));
    EXPECT_FALSE(w.View.Dragging()) << "inside the square around the press";
    w.MoveHeld(from + QPoint(2, 0));
    EXPECT_TRUE(w.View.Dragging());
    ASSERT_NE(OverrideCursor(), nullptr);
    EXPECT_EQ(OverrideCursor()->shape(), Qt::DragMoveCursor);
    w.Key(Qt::Key_Escape);
    EXPECT_FALSE(w.View.Dragging());
    EXPECT_EQ(OverrideCursor(), nullptr);
    w.Release(from + QPoint(2, 0));
    EXPECT_EQ(w.View.Nodes().Last(), w.Gamma) << "Esc moves nothing";
}

TEST(BTreeViewTest, ADropGoesAboveOntoOrBelowByTheQuarterOfTheRow)
{
    const struct
    {
        const char* Name;
        int Row;
        int Dy; // from the row's top
        QStringList Rows;
        const char* NewParent;
    } drops[] = {
        {"top quarter: above A1",
         1,
         4,
         {u"Alpha"_s, u" Gamma"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u"Beta"_s},
         "Alpha"},
        {"middle: onto A2",
         3,
         5,
         {u"Alpha"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u"  Gamma"_s, u"Beta"_s},
         "A2"},
        {"middle's end: onto A2",
         3,
         11,
         {u"Alpha"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u"  Gamma"_s, u"Beta"_s},
         "A2"},
        {"bottom quarter: below A1a",
         2,
         12,
         {u"Alpha"_s, u" A1"_s, u"  A1a"_s, u"  Gamma"_s, u" A2"_s, u"Beta"_s},
         "A1"},
        {"below Beta, a root",
         4,
         15,
         {u"Alpha"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u"Beta"_s, u"Gamma"_s},
         ""},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.Name);
        TreeWorld w;
        w.View.SetAllowNodeMoving(true);
        QStringList moved;
        w.View.OnMoveNode = [&](TBTreeView*, TBTreeViewNode* Node, TBTreeViewNode* Parent) {
            moved << Node->Caption + u" to "_s + (Parent ? Parent->Caption : QString());
        };
        w.StartDrag(5);
        w.MoveHeld(w.At(d.Row, 150, d.Dy));
        EXPECT_EQ(w.View.DropNode(), w.View.NodeAtRow(d.Row));
        w.Release(w.At(d.Row, 150, d.Dy));
        w.A2->Expand();
        EXPECT_EQ(w.Rows(), d.Rows);
        EXPECT_EQ(moved, QStringList{u"Gamma to "_s + QString::fromLatin1(d.NewParent)});
        EXPECT_EQ(w.View.SelectedCount(), 0);
        EXPECT_FALSE(w.View.Dragging());
        EXPECT_EQ(OverrideCursor(), nullptr);
    }
}

TEST(BTreeViewTest, TheDropRowShowsWhereTheNodesGo)
{
    TreeWorld w;
    w.View.SetAllowNodeMoving(true);
    w.StartDrag(5);
    const int captionLeft = 20 + 9 + 8 + 20; // a node of level 2
    const struct
    {
        const char* Name;
        int Dy;
        int LineY; // -1: no line, the row in the drop gradient
    } marks[] = {{"above", 2, 1}, {"below", 14, RowHeight - 2}, {"onto", 8, -1}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.Name);
        w.MoveHeld(w.At(3, 150, m.Dy));
        const QImage image = w.Grab();
        const int top = w.View.CellRect(0, 3).top();
        if (m.LineY < 0) {
            EXPECT_EQ(PixelAt(image, 290, top + RowHeight - 1), RGB(244, 213, 207));
            EXPECT_EQ(CountPixels(image, QRect(0, top, 300, RowHeight), clRed), 0);
        } else {
            EXPECT_EQ(CountPixels(image, QRect(captionLeft, top + m.LineY, 50, 1), clRed), 50);
            EXPECT_EQ(CountPixels(image, QRect(0, top, 300, RowHeight), clRed), 50);
            EXPECT_EQ(PixelAt(image, 290, top + RowHeight - 1), Back);
        }
    }
    w.Key(Qt::Key_Escape);
    EXPECT_EQ(CountPixels(w.Grab(), QRect(0, 0, 300, 160), clRed), 0);
}

TEST(BTreeViewTest, NoNodeGoesIntoItsOwnSubtreeAndTheHandlerMayVetoOrRedirect)
{
    TreeWorld w;
    w.View.SetAllowNodeMoving(true);
    QStringList asked;
    w.View.OnCanMoveNode = [&](TBTreeView*, TBTreeViewNode* Node, TBTreeViewNode* Target,
                               TTreeViewMovePoint& Point, bool& CanMove) {
        asked << Node->Caption + u" to "_s + Target->Caption + (CanMove ? u""_s : u" refused"_s);
        if (Target == w.Beta)
            CanMove = false;
        if (Target == w.A1a)
            CanMove = true; // too generous: a node never goes into its own subtree
        if (Target == w.Gamma)
            Point = TTreeViewMovePoint::mpBelow;
    };

    // Alpha over its own descendant: no drop there, whatever the handler says; it hears the refusal.
    w.StartDrag(0);
    w.MoveHeld(w.At(2, 150, 8));
    EXPECT_EQ(w.View.DropNode(), nullptr);
    EXPECT_EQ(w.View.DropRow(), -1);
    ASSERT_NE(OverrideCursor(), nullptr);
    EXPECT_EQ(OverrideCursor()->shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(asked, QStringList{u"Alpha to A1a refused"_s});
    w.Release(w.At(2, 150, 8));
    EXPECT_EQ(w.A1a->Parent(), w.A1);
    EXPECT_EQ(w.Alpha->Parent(), nullptr);

    // Vetoed by the handler.
    asked.clear();
    w.StartDrag(3); // A2
    w.MoveHeld(w.At(4, 150, 8));
    EXPECT_EQ(w.View.DropNode(), nullptr);
    EXPECT_EQ(OverrideCursor()->shape(), Qt::ForbiddenCursor);
    w.Release(w.At(4, 150, 8));
    EXPECT_EQ(w.A2->Parent(), w.Alpha);

    // Redirected: onto Gamma becomes below it.
    w.StartDrag(3);
    w.MoveHeld(w.At(5, 150, 8));
    EXPECT_EQ(w.View.DropMovePoint(), quint8(TTreeViewMovePoint::mpBelow));
    EXPECT_EQ(OverrideCursor()->shape(), Qt::DragMoveCursor);
    w.Release(w.At(5, 150, 8));
    EXPECT_EQ(w.View.Nodes().Last(), w.A2);
    EXPECT_EQ(w.A2->Level(), 1);
}

TEST(BTreeViewTest, SelectedNodesMoveFromTheLastSelectedToTheFirst)
{
    const struct
    {
        const char* Name;
        int Dy;
        QStringList Rows;
    } drops[] = {
        {"onto Alpha: in reverse selection order",
         8,
         {u"Alpha"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u" Gamma"_s, u" Beta"_s}},
        {"below Alpha: in selection order",
         14,
         {u"Alpha"_s, u" A1"_s, u"  A1a"_s, u" A2"_s, u"Beta"_s, u"Gamma"_s}},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.Name);
        TreeWorld w;
        w.Alpha->Collapse();
        w.View.SetAllowNodeMoving(true);
        w.View.SetMultiSelect(true);
        QStringList moved;
        w.View.OnMoveNode = [&](TBTreeView*, TBTreeViewNode* Node, TBTreeViewNode*) {
            moved << Node->Caption;
        };
        w.Click(w.OnCaption(1), Qt::LeftButton, Qt::ControlModifier); // Beta
        w.StartDrag(2, Qt::ControlModifier);                          // Gamma joins
        EXPECT_EQ(w.Selection(), (QStringList{u"Beta"_s, u"Gamma"_s}));
        w.MoveHeld(w.At(0, 150, d.Dy));
        w.Release(w.At(0, 150, d.Dy));
        w.Alpha->Expand();
        EXPECT_EQ(w.Rows(), d.Rows);
        EXPECT_EQ(moved, (QStringList{u"Gamma"_s, u"Beta"_s}));
    }
}

TEST(BTreeViewTest, FreedNodesLeaveTheSelectionAndTheDrag)
{
    TreeWorld w;
    w.View.SetMultiSelect(true);
    w.View.SetAllowNodeMoving(true);
    for (TBTreeViewNode* node : {w.A1a, w.Beta, w.B1, w.Gamma})
        w.View.AddToSelection(node);

    w.View.DeleteNode(w.A1a);
    EXPECT_EQ(w.Selection(), (QStringList{u"Beta"_s, u"B1"_s, u"Gamma"_s}));
    w.View.DeleteNode(w.Beta);
    EXPECT_EQ(w.Selection(), QStringList{u"Gamma"_s}) << "with its subtree";

    // Nodes freed through the tree itself leave the selection as well, so nothing later reaches them.
    TBTreeViewNode* delta = w.View.Nodes().AddChild(u"Delta"_s, {}, w.A2, 8);
    w.View.AddToSelection(delta);
    w.A2->Children().Clear();
    EXPECT_EQ(w.Selection(), QStringList{u"Gamma"_s});
    w.Grab();

    // A node of another tree is never taken in, nor deleted.
    TBTreeView other;
    TBTreeViewNode* stranger = other.Nodes().Add(u"Stranger"_s, {}, 9);
    w.View.AddToSelection(stranger);
    w.View.DeleteNode(stranger);
    EXPECT_EQ(w.Selection(), QStringList{u"Gamma"_s});
    EXPECT_EQ(other.Nodes().Count(), 1);

    // The drop node deleted during a drag: no drop mark, and the release moves nothing.
    w.StartDrag(w.View.RowOfNode(w.Gamma));
    w.MoveHeld(w.At(w.View.RowOfNode(w.A2), 150, 8));
    ASSERT_EQ(w.View.DropNode(), w.A2);
    const QPoint release = w.At(w.View.RowOfNode(w.A2), 150, 8);
    w.View.DeleteNode(w.A2);
    EXPECT_EQ(w.View.DropNode(), nullptr);
    EXPECT_EQ(w.View.DropRow(), -1);
    w.Release(release);
    EXPECT_EQ(w.Gamma->Parent(), nullptr);
    EXPECT_EQ(OverrideCursor(), nullptr);
}
