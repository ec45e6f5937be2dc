/*
 * Shows a tree of nodes as a one-column grid with a row for each shown node, and handles
 * selection, keys, hovering and the dragging of nodes. FRowMap translates between rows and nodes;
 * Rebuild refreshes it, and open BeginUpdate calls put that off until the outermost EndUpdate. The
 * selection is held twice, as a list that keeps its order and as a set for quick lookups, and both
 * must change together. A drag goes from MouseDown through MouseMove to MouseUp, with its target
 * in FDropRow, FDropNode and FMovePoint. NodeDestroyed clears a dying node out of the selection
 * and the drop target.
 */
#include "BTreeView.h"

#include "CtrlUtil.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {
const QString ExpandGlyphName = QStringLiteral("BMP_PLUS_CYAN");
const QString ExpandGlyphFallback = QStringLiteral("BMP_TREE_EXPAND");
const QString CollapseGlyphName = QStringLiteral("BMP_MINUS_CYAN");
const QString CollapseGlyphFallback = QStringLiteral("BMP_TREE_COLLAPSE");
const QString TickGlyphName = QStringLiteral("BMP_OK");
const QString ExpandBoxHint = QStringLiteral(
    "Left-click to expand / collapse. Hold <CTRL> to expand / collapse ALL child nodes as well.");

constexpr int GlyphSize = 9;
constexpr int LevelImageWidth = 16;
constexpr TColor DropOntoStart = RGB(222, 180, 165);
constexpr TColor DropOntoEnd = RGB(244, 213, 207);
constexpr TColor LineColor = RGB(128, 128, 128);

// Fallback is loaded only when Name gives a null image. If both fail the result is null too.
QImage LoadGlyph(const QString& Name, const QString& Fallback)
{
    const QImage glyph = LoadBitmapResource(Name);
    return glyph.isNull() ? LoadBitmapResource(Fallback) : glyph;
}

// Ctrl without Shift and Alt.
bool CtrlAlone(TShiftState Shift)
{
    return Shift.testFlag(TShiftStateFlag::ssCtrl) && !Shift.testFlag(TShiftStateFlag::ssShift) &&
           !Shift.testFlag(TShiftStateFlag::ssAlt);
}

int Right(const QRect& Rect)
{
    return Rect.x() + Rect.width();
}

int Bottom(const QRect& Rect)
{
    return Rect.y() + Rect.height();
}
} // namespace

TBTreeView::TBTreeView(QWidget* Parent) : TObedientScrollingGrid(Parent)
{
    // No grid lines: they would be painted over the rows and cut every tree line at the rows' edges.
    SetOptions({});
    // DrawCell paints the whole row itself, background included.
    SetDefaultDrawing(false);
    SetDefaultRowHeight(16);
    SetColCount(1);
    SetRowCount(1);
    SetScrollBars(TScrollStyle::ssVertical);
    FExpandGlyph = LoadGlyph(ExpandGlyphName, ExpandGlyphFallback);
    FCollapseGlyph = LoadGlyph(CollapseGlyphName, CollapseGlyphFallback);
    FTickGlyph = LoadBitmapResource(TickGlyphName);
    // No setter has run yet, so this loads the images for the initial FLevelImageResourceIDs.
    LoadLevelImages();
}

TBTreeView::~TBTreeView()
{
    // A drag still under way has an override cursor on the application's stack, which would
    // outlive the tree.
    if (FDragging)
        QGuiApplication::restoreOverrideCursor();
    // The nodes go before the selection they may be in.
    FDestroying = true;
    // With FDestroying set, NodeDestroyed and EndUpdate do nothing, so clearing the nodes does not
    // rebuild a grid that is going away.
    FNodes.Clear();
}

// ---------------------------------------------------------------------------------------------------------
// Properties

void TBTreeView::SetAllowNodeMoving(bool Value)
{
    FAllowNodeMoving = Value;
}

// Together with SetMultiSelect this keeps the rule that multiple selection implies selection:
// switching selection off ends multiple selection, and switching multiple selection on allows
// selection. The nodes already selected stay in FSelection; only their ticks are no longer drawn.
void TBTreeView::SetAllowSelection(bool Value)
{
    FAllowSelection = Value;
    if (!Value)
        FMultiSelect = false;
    InvalidateGrid();
}

void TBTreeView::SetMultiSelect(bool Value)
{
    FMultiSelect = Value;
    if (Value)
        FAllowSelection = true;
    InvalidateGrid();
}

void TBTreeView::SetExtendedSelection(bool Value)
{
    FExtendedSelection = Value;
}

void TBTreeView::SetColorGradientStart(TColor Value)
{
    FColorGradientStart = Value;
    InvalidateGrid();
}

void TBTreeView::SetColorGradientEnd(TColor Value)
{
    FColorGradientEnd = Value;
    InvalidateGrid();
}

void TBTreeView::SetLevelIndentation(int Value)
{
    if (Value == FLevelIndentation)
        return;
    FLevelIndentation = Value;
    InvalidateGrid();
}

void TBTreeView::SetShowLines(bool Value)
{
    FShowLines = Value;
    InvalidateGrid();
}

void TBTreeView::SetShowBitmaps(bool Value)
{
    FShowBitmaps = Value;
    InvalidateGrid();
}

void TBTreeView::SetLevelImageResourceIDs(const QStringList& Value)
{
    FLevelImageResourceIDs = Value;
    LoadLevelImages();
    InvalidateGrid();
}

// Cuts each strip into images LevelImageWidth wide and appends them, so several strips form one
// run of level images. A strip 48 pixels wide gives three images, one of 40 gives two and loses
// its last 8 columns, and one of 10 gives a single image 10 wide. A name that cannot be loaded is
// passed over, and the images after it move up a level.
void TBTreeView::LoadLevelImages()
{
    FLevelImages.clear();
    for (const QString& name : std::as_const(FLevelImageResourceIDs)) {
        const QImage strip = LoadBitmapResource(name.trimmed());
        if (strip.isNull())
            continue;
        const int count = std::max(1, strip.width() / LevelImageWidth);
        for (int i = 0; i < count; ++i)
            FLevelImages.push_back(
                strip.copy(i * LevelImageWidth, 0, std::min(LevelImageWidth, strip.width()), strip.height()));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Rows and nodes

void TBTreeView::BeginUpdate()
{
    ++FUpdateCount;
}

void TBTreeView::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count cannot drop below zero and
    // upset later pairs.
    if (FUpdateCount == 0)
        return;
    // Nested pairs rebuild once: a count going 1, 2, 1, 0 rebuilds at 0.
    if (--FUpdateCount == 0 && !FDestroying)
        Rebuild();
}

void TBTreeView::Rebuild()
{
    // The map is refreshed first because the row count comes from it. The grid keeps one row even
    // when the map is empty, so a row need not have a node.
    FRowMap.Refresh();
    SetRowCount(std::max(1, FRowMap.Count()));
    InvalidateGrid();
}

// Node is used only as an address here and is not dereferenced, since it is being destroyed.
void TBTreeView::NodeDestroyed(const TBTreeViewNode* Node)
{
    if (FDestroying)
        return;
    // The set tells at once whether the node is selected; the list is searched only if it is.
    if (FSelected.erase(Node) > 0)
        std::erase(FSelection, Node);
    // Without this a release of the mouse could drop the selection onto a freed node. The drag
    // itself goes on and may find another target.
    if (FDropNode == Node) {
        FDropNode = nullptr;
        FDropRow = -1;
        FMovePoint = NoMovePoint;
    }
}

// Climbs to the topmost ancestor and checks that it sits in FNodes. Null belongs to no tree, so
// the selection methods can take the result of NodeAtRow or GetCurrentNode unchecked.
bool TBTreeView::InThisTree(const TBTreeViewNode* Node) const
{
    if (!Node)
        return false;
    while (Node->Parent())
        Node = Node->Parent();
    return Node->List() == &FNodes;
}

void TBTreeView::Clear()
{
    // The drag and the selection are emptied before the nodes are freed, so no node has to be
    // searched for and taken out singly.
    EndDrag();
    FSelection.clear();
    FSelected.clear();
    FNodes.Clear();
}

void TBTreeView::SetAllExpanded(bool Value)
{
    // Row numbers change with expanding and collapsing, so the node is remembered instead of its
    // row.
    TBTreeViewNode* current = GetCurrentNode();
    {
        TTreeViewUpdate bracket(this);
        for (int i = 0; i < FNodes.Count(); ++i) {
            if (Value)
                FNodes.GetItem(i)->ExpandAll();
            else
                FNodes.GetItem(i)->CollapseAll();
        }
    }
    // If collapsing has hidden the current node, GotoNode expands its ancestors again: the branch
    // that leads to it stays open.
    GotoNode(current);
}

void TBTreeView::ExpandAll()
{
    SetAllExpanded(true);
}

void TBTreeView::CollapseAll()
{
    SetAllExpanded(false);
}

TBTreeViewNode* TBTreeView::GetCurrentNode() const
{
    return NodeAtRow(Row());
}

TBTreeViewNode* TBTreeView::NodeAtRow(int ARow) const
{
    if (ARow < 0 || ARow >= RowCount())
        return nullptr;
    return FRowMap.GetItem(ARow);
}

int TBTreeView::RowOfNode(const TBTreeViewNode* Node) const
{
    return Node ? FRowMap.IndexOf(Node) : -1;
}

// Makes the node's row current, expanding its ancestors first if it has no row. The block with the
// bracket ends before the row is looked up again. Returns false for null and for a node that still
// has no row, and leaves the current row alone then.
bool TBTreeView::GotoNode(TBTreeViewNode* Node)
{
    if (!Node)
        return false;
    if (RowOfNode(Node) < 0) {
        TTreeViewUpdate bracket(this);
        for (TBTreeViewNode* p = Node->Parent(); p; p = p->Parent())
            p->Expand();
    }
    const int row = RowOfNode(Node);
    if (row < 0)
        return false;
    SetRow(row);
    return true;
}

TBTreeViewNode* TBTreeView::FindNodeByData(const QVariant& Data) const
{
    // Null data matches no node, even if nodes without data exist.
    if (Data.isNull())
        return nullptr;
    // The last argument is false, so nodes inside collapsed branches are searched too. The first
    // match in the iterator's order is returned.
    TTreeNodesIterator all(FNodes, true, false);
    for (all.First(); !all.IsDone(); all.Next())
        if (all.CurrentItem()->Data == Data)
            return all.CurrentItem();
    return nullptr;
}

void TBTreeView::DeleteNode(TBTreeViewNode* Node)
{
    if (!InThisTree(Node))
        return;
    // Freeing the node takes it and its subtree out of the selection and the drag (NodeDestroyed).
    const int dropRow = FDropRow;
    // The node is removed from the list it sits in, which for a child is not FNodes. Node must not
    // be used after this call. The drop row was read beforehand because NodeDestroyed resets it,
    // and the row still shows the drop mark.
    Node->List()->Remove(Node);
    if (dropRow >= 0 && FDropRow < 0)
        InvalidateRow(dropRow);
}

// A node inside a collapsed branch has no row and needs no painting.
void TBTreeView::InvalidateNode(const TBTreeViewNode* Node)
{
    const int row = RowOfNode(Node);
    if (row >= 0)
        InvalidateRow(row);
}

// ---------------------------------------------------------------------------------------------------------
// Selection

TBTreeViewNode* TBTreeView::GetSelectedNode(int Index) const
{
    return Index >= 0 && Index < SelectedCount() ? FSelection[size_t(Index)] : nullptr;
}

bool TBTreeView::IsNodeSelected(const TBTreeViewNode* Node) const
{
    return FSelected.contains(Node);
}

// A node is appended once, at the end, so FSelection keeps the order in which nodes were selected.
// Adding it again only repaints its row.
void TBTreeView::AddToSelection(TBTreeViewNode* Node)
{
    if (!InThisTree(Node))
        return;
    if (FSelected.insert(Node).second)
        FSelection.push_back(Node);
    InvalidateNode(Node);
}

// With multiple selection and either Extend or the extended mode, the node flips in or out and the
// others stay. Otherwise it becomes the one selected node, even if it was selected before. With A
// and B selected, B with Extend leaves A; B without Extend, outside the extended mode, leaves B.
void TBTreeView::ToggleNodeSelection(TBTreeViewNode* Node, bool Extend)
{
    if (!InThisTree(Node))
        return;
    if (FMultiSelect && (Extend || FExtendedSelection)) {
        if (FSelected.erase(Node) > 0)
            std::erase(FSelection, Node);
        else
            AddToSelection(Node);
    } else {
        ClearSelection();
        AddToSelection(Node);
    }
    InvalidateNode(Node);
}

void TBTreeView::ClearSelection()
{
    // The rows are marked for painting while the list still tells which nodes lose their tick.
    for (const TBTreeViewNode* node : FSelection)
        InvalidateNode(node);
    FSelection.clear();
    FSelected.clear();
}

// Takes the nodes as given: the caller must pass nodes of this tree without duplicates, or list
// and set would disagree. The set is built from FSelection, as Nodes has been moved from.
void TBTreeView::SetSelection(std::vector<TBTreeViewNode*> Nodes)
{
    FSelection = std::move(Nodes);
    FSelected = std::unordered_set<const TBTreeViewNode*>(FSelection.begin(), FSelection.end());
    InvalidateGrid();
}

// Does nothing without multiple selection. OnlyShown leaves out the nodes of collapsed branches,
// and OnlyUnselected takes just the nodes not selected so far, which inverts the selection: of A,
// B and C with B selected, A and C remain.
void TBTreeView::SelectNodes(bool OnlyShown, bool OnlyUnselected)
{
    if (!FMultiSelect)
        return;
    std::vector<TBTreeViewNode*> nodes;
    const TTreeNodesIterator walk(FNodes, true, OnlyShown);
    // The new list is collected apart from FSelection because IsNodeSelected must answer from the
    // old selection until the walk is over.
    for (int i = 0; i < walk.Count(); ++i)
        if (!OnlyUnselected || !IsNodeSelected(walk.GetItem(i)))
            nodes.push_back(walk.GetItem(i));
    SetSelection(std::move(nodes));
}

void TBTreeView::SelectAll()
{
    SelectNodes(false, false);
}

void TBTreeView::SelectVisible()
{
    SelectNodes(true, false);
}

void TBTreeView::InvertSelection()
{
    // Every node selected before goes, every other node is appended in pre-order.
    SelectNodes(false, true);
}

// Replaces the selection by the rows between the two, in either direction. They are added from the
// lowest row up: rows 2 to 5 go in as 5, 4, 3, 2. The order matters to DropNodes, which goes
// through the list backwards. A row without a node adds nothing.
void TBTreeView::SelectRange(int FromRow, int ToRow)
{
    TTreeViewUpdate bracket(this);
    ClearSelection();
    for (int row = std::max(FromRow, ToRow); row >= std::min(FromRow, ToRow); --row)
        AddToSelection(NodeAtRow(row));
}

// ---------------------------------------------------------------------------------------------------------
// Geometry and painting

TBTreeView::TRowGeometry TBTreeView::GeometryOf(const QRect& Cell, int Level) const
{
    TRowGeometry g;
    // Levels count from 1. At level 3 with an indentation of 16, in a cell at 0, 0 that is 16
    // high, the expand box starts at 20 + 2 * 16 = 52 and 3 pixels down. The bitmap box then
    // starts at 69 and the caption at 86, or at 69 without bitmaps. Painting and mouse handling
    // both take their boxes from here, so a click meets what is drawn.
    const int left = Cell.left() + 20 + (Level - 1) * FLevelIndentation;
    const int top = Cell.top() + (Cell.height() - GlyphSize) / 2;
    g.ExpandBox = QRect(left, top, GlyphSize, GlyphSize);
    g.BitmapBox = FShowBitmaps
                      ? MakeRect(Right(g.ExpandBox) + 8, top, Right(g.ExpandBox) + 17, top + GlyphSize)
                      : g.ExpandBox;
    g.Caption = MakeRect(Right(g.BitmapBox) + 8, Cell.top(), Right(Cell), Bottom(Cell));
    return g;
}

// Paints in layers, later ones over earlier ones: background, tick, caption, drop mark, expand
// glyph, level image, lines. OnPaintNode replaces all of this; the other handlers only adjust a
// colour, the font or the caption.
void TBTreeView::DrawCell(int ACol, int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State)
{
    TBTreeViewNode* node = ACol == 0 ? NodeAtRow(ARow) : nullptr;
    if (!node)
        return;
    if (OnPaintNode) {
        OnPaintNode(this, node, Canvas, Rect);
        return;
    }
    const int L = Rect.left();
    const int T = Rect.top();
    const int R = Right(Rect);
    const int B = Bottom(Rect);
    // The defaults are filled in before the handlers run, so a handler needs to set only what
    // should differ.
    TColor back = Color();
    TColor hiStart = FColorGradientStart;
    TColor hiEnd = FColorGradientEnd;
    if (OnGetColor)
        OnGetColor(this, node, back, hiStart, hiEnd);
    TFont font{this->font(), clWindowText};
    if (OnGetFont)
        OnGetFont(this, node, font);
    Canvas.setFont(font.Font);
    Canvas.setBrush(ToQColor(back));

    const bool dropRow = ARow == FDropRow;
    const QRect band = MakeRect(L, T, R, B - 1);
    // The drop target's gradient goes before the grid's own highlight. gdSelected is the grid's
    // state; the selection of nodes is separate and shows as the tick below.
    if (dropRow && FMovePoint == quint8(TTreeViewMovePoint::mpOnto))
        FillGradient(Canvas, band, DropOntoStart, DropOntoEnd, false);
    else if (State.testFlag(TGridDrawStateFlag::gdSelected))
        FillGradient(Canvas, band, hiStart, hiEnd, false);
    else
        Canvas.fillRect(Rect, ToQColor(back));

    if (FAllowSelection && IsNodeSelected(node))
        DrawTransparentBitmap(Canvas, FTickGlyph, L + 1, T - 1, clOlive);

    const TRowGeometry g = GeometryOf(Rect, node->Level());
    QString caption = node->Caption.trimmed();
    if (OnGetNodeCaption)
        OnGetNodeCaption(this, node, caption);
    Canvas.setPen(ToQColor(font.Color));
    Canvas.drawText(g.Caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(caption, Qt::ElideRight, g.Caption.width()));

    if (dropRow && FMovePoint == quint8(TTreeViewMovePoint::mpAbove))
        DrawHLine(Canvas, g.Caption.left(), g.Caption.left() + 50, T + 1, ToQColor(clRed));
    else if (dropRow && FMovePoint == quint8(TTreeViewMovePoint::mpBelow))
        DrawHLine(Canvas, g.Caption.left(), g.Caption.left() + 50, B - 2, ToQColor(clRed));

    if (node->HasChildren())
        DrawTransparentBitmap(Canvas, node->Expanded() ? FCollapseGlyph : FExpandGlyph, g.ExpandBox.left(),
                              g.ExpandBox.top(), clOlive);

    if (FShowBitmaps && !FLevelImages.empty()) {
        // Levels start at 1 and images at 0. With three images level 2 takes image 1, and level 5
        // takes the last one, as do all levels beyond the third.
        const size_t level = size_t(node->Level());
        const QImage& image = level <= FLevelImages.size() ? FLevelImages[level - 1] : FLevelImages.back();
        DrawTransparentBitmap(Canvas, image, g.BitmapBox.left(), g.BitmapBox.top(), clOlive);
    }

    if (FShowLines)
        DrawLines(Canvas, node, Rect, g.ExpandBox);
}

void TBTreeView::DrawLines(QPainter& Canvas, const TBTreeViewNode* Node, const QRect& Cell,
                           const QRect& ExpandBox) const
{
    // Each line ends one pixel below the row, where the next row's line goes on.
    const QColor grey = ToQColor(LineColor);
    const int T = Cell.top();
    const int B = Bottom(Cell);
    const int level = Node->Level();
    // The middle column of the expand box, four pixels in from its left. Lines of different levels
    // meet because these columns lie exactly one FLevelIndentation apart.
    const int x0 = ExpandBox.left() + ExpandBox.width() / 2;
    const int ym = T + Cell.height() / 2;
    // The stem to the children starts below the box, so it does not touch the glyph.
    if (Node->Expanded() && Node->HasChildren())
        DrawVLine(Canvas, x0, Bottom(ExpandBox) + 2, B + 1, grey);
    // The column of the parent's stem, which the lines to this node join.
    int x = x0 - FLevelIndentation;
    if (level != 1)
        DrawVLine(Canvas, x, T, Node->IsLastSibling() ? ym : B + 1, grey);
    // The branch stops two pixels short of the box of a node with children. Without a box it runs
    // on to where the box would have ended.
    if (level > 1)
        DrawHLine(Canvas, x, Node->HasChildren() ? ExpandBox.left() - 2 : Right(ExpandBox), ym, grey);
    // The lines of the ancestors that have siblings below them.
    const TBTreeViewNode* ancestor = Node->Parent();
    // Level 1 nodes are not joined to each other, so the walk ends at the ancestor of level 2. For
    // a node of level 4 it checks the ancestors of levels 3 and 2 and draws two and three
    // indentations left of x0. A last sibling has nothing below it to lead to, so its column stays
    // empty.
    for (int k = level - 1; k >= 2 && ancestor; --k, ancestor = ancestor->Parent()) {
        x -= FLevelIndentation;
        if (!ancestor->IsLastSibling())
            DrawVLine(Canvas, x, T, B + 1, grey);
    }
}

void TBTreeView::Resize()
{
    TObedientScrollingGrid::Resize();
    StretchSingleColumn(this);
}

// ---------------------------------------------------------------------------------------------------------
// Mouse

bool TBTreeView::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // Read before the click changes the row; ClickExpandBox needs it to keep the current node in
    // place.
    TBTreeViewNode* current = GetCurrentNode();
    int col = -1;
    int row = -1;
    MouseToCell(X, Y, col, row);
    TBTreeViewNode* node = NodeAtRow(row);
    // The range starts at the row that was current before this click. That works because the base
    // class, called at the end, has not yet seen the press.
    if (Button == Qt::LeftButton && Shift.testFlag(TShiftStateFlag::ssShift) && FMultiSelect) {
        // A range needs a row at its end: a click below the last row selects nothing.
        if (row >= 0)
            SelectRange(Row(), row);
    } else if (Button == Qt::RightButton) {
        if (row >= 0)
            SetRow(row);
        if (node)
            ToggleNodeSelection(node, false);
    } else if (Button == Qt::LeftButton) {
        // Kept for MouseMove, which starts a drag once the mouse has moved far enough from this
        // point with the button down.
        FMouseDownAt = QPoint(X, Y);
        FLeftDown = true;
        if (node) {
            const TRowGeometry g = GeometryOf(CellRect(0, row), node->Level());
            if (node->HasChildren() && g.ExpandBox.contains(X, Y)) {
                // A click on the expand box changes neither the selection nor, through the base
                // class, the current row, so it returns without calling the base.
                ClickExpandBox(node, Shift.testFlag(TShiftStateFlag::ssCtrl), current);
                return false;
            }
            ToggleNodeSelection(node, Shift.testFlag(TShiftStateFlag::ssCtrl));
            SetRow(row);
        }
    }
    return TObedientScrollingGrid::MouseDown(Button, Shift, X, Y);
}

// A plain click flips this node alone. With Ctrl the whole subtree follows, in the direction
// opposite to the node's present state.
void TBTreeView::ClickExpandBox(TBTreeViewNode* Node, bool Ctrl, TBTreeViewNode* Current)
{
    if (!Ctrl)
        Node->SetExpanded(!Node->Expanded());
    else if (Node->Expanded())
        Node->CollapseAll();
    else
        Node->ExpandAll();
    // A current node hidden in the collapsed subtree hands the current row to the clicked node.
    TBTreeViewNode* keep = Current && Current->IsDescendantOf(Node) ? Node : Current;
    // Looked up after the expanding or collapsing, which shifts the rows below the clicked node.
    const int row = RowOfNode(keep);
    if (row >= 0) {
        TTreeViewUpdate bracket(this);
        SetRow(row);
    }
}

void TBTreeView::MouseMove(TShiftState Shift, int X, int Y)
{
    TObedientScrollingGrid::MouseMove(Shift, X, Y);
    int col = -1;
    int row = -1;
    MouseToCell(X, Y, col, row);
    TBTreeViewNode* node = NodeAtRow(row);
    // Off the rows the last drop target stays marked; MouseUp looks up the row again and drops
    // nothing if there is no node under the mouse.
    if (!node)
        return;
    if (FDragging) {
        DragOverRow(row, node, Y);
    } else if (FLeftDown && Shift.testFlag(TShiftStateFlag::ssLeft)) {
        // Small movements do not start a drag. After a press at 100, 50 the mouse may stay within
        // columns 98 to 101 and rows 48 to 51.
        const QRect still(FMouseDownAt - QPoint(2, 2), QSize(4, 4));
        if (FAllowNodeMoving && !still.contains(X, Y))
            StartDrag();
    } else {
        ShowHover(node, X, Y, CellRect(0, row));
    }
}

void TBTreeView::ShowHover(TBTreeViewNode* Node, int X, int Y, const QRect& Cell)
{
    QString hint;
    if (Node->HasChildren() && GeometryOf(Cell, Node->Level()).ExpandBox.contains(X, Y)) {
        viewport()->setCursor(Qt::PointingHandCursor);
        hint = ExpandBoxHint;
    } else {
        viewport()->unsetCursor();
        hint = Node->Hint;
        if (OnGetNodeHint)
            OnGetNodeHint(this, Node, hint);
    }
    // This runs at each mouse move, so the hint is set again only when its text differs.
    if (hint != viewport()->statusTip())
        SetControlHint(viewport(), hint);
}

// Pushes one override cursor, which EndDrag or the destructor pops. In between DragOverRow uses
// changeOverrideCursor, which replaces the top cursor instead of pushing another.
void TBTreeView::StartDrag()
{
    FDragging = true;
    QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
}

void TBTreeView::DragOverRow(int ARow, TBTreeViewNode* Node, int Y)
{
    const int oldRow = FDropRow;
    const quint8 oldPoint = FMovePoint;
    // The target is cleared first and set again only if the move is allowed, so a refused row
    // leaves none behind.
    FDropRow = -1;
    FDropNode = nullptr;
    FMovePoint = NoMovePoint;
    const QRect cell = CellRect(0, ARow);
    // The upper quarter means above, the lower one below, the middle onto. In a cell from 32 to 48
    // the quarter is 4: Y up to 36 is above, 37 to 43 onto, and from 44 below.
    const int quarter = cell.height() / 4;
    TTreeViewMovePoint point = TTreeViewMovePoint::mpBelow;
    if (Y <= cell.top() + quarter)
        point = TTreeViewMovePoint::mpAbove;
    else if (Y < Bottom(cell) - quarter)
        point = TTreeViewMovePoint::mpOnto;
    // CanMoveTo takes point by reference, so it is stored only after the call.
    if (CanMoveTo(Node, point)) {
        FDropRow = ARow;
        FDropNode = Node;
        FMovePoint = quint8(point);
    }
    QGuiApplication::changeOverrideCursor(FDropNode ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    if (oldRow != FDropRow || oldPoint != FMovePoint) {
        InvalidateRow(oldRow);
        InvalidateRow(FDropRow);
    }
}

// One refusal blocks the move of the whole selection. The handler starts from the tree's own
// answer in canMove and may forbid a move, but the last line keeps it from allowing one into the
// moved subtree.
bool TBTreeView::CanMoveTo(TBTreeViewNode* Target, TTreeViewMovePoint& MovePoint)
{
    if (!Target)
        return false;
    // No node goes into itself or its own subtree, whatever the handler answers.
    const bool intoItself =
        std::any_of(FSelection.begin(), FSelection.end(), [Target](const TBTreeViewNode* node) {
            return node == Target || Target->IsDescendantOf(node);
        });
    bool canMove = !intoItself;
    if (OnCanMoveNode) {
        // A copy: the handler may change the selection.
        const std::vector<TBTreeViewNode*> selection = FSelection;
        // Stops at the first refusal: if the first of three nodes is refused, the other two are
        // not asked about.
        for (TBTreeViewNode* node : selection) {
            OnCanMoveNode(this, node, Target, MovePoint, canMove);
            if (!canMove)
                break;
        }
    }
    return canMove && !intoItself;
}

void TBTreeView::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TObedientScrollingGrid::MouseUp(Button, Shift, X, Y);
    if (Button == Qt::LeftButton)
        FLeftDown = false;
    if (!FDragging)
        return;
    int col = -1;
    int row = -1;
    MouseToCell(X, Y, col, row);
    TBTreeViewNode* target = NodeAtRow(row);
    // Asked again at the release, since the handler's answer may have changed after the last mouse
    // move. The point goes in a local copy, as CanMoveTo may alter it.
    TTreeViewMovePoint point = TTreeViewMovePoint(FMovePoint);
    if (target && FDropNode && FMovePoint != NoMovePoint && CanMoveTo(target, point))
        DropNodes(FDropNode, point);
    // Runs whether or not anything was dropped, so the cursor and the drop mark do not outlast the
    // drag.
    EndDrag();
}

// Moves the selected nodes one by one, from the last selected to the first, and leaves nothing
// selected. The loop runs over a copy because handlers may change FSelection meanwhile.
void TBTreeView::DropNodes(TBTreeViewNode* Target, TTreeViewMovePoint MovePoint)
{
    TTreeViewUpdate bracket(this);
    const std::vector<TBTreeViewNode*> selection = FSelection;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        // The pointer may belong to a node that no longer exists. IsNodeSelected only compares
        // addresses, so it must come before MoveTo, which uses the node.
        TBTreeViewNode* node = *it;
        // A node freed by an earlier handler has left the selection.
        if (!IsNodeSelected(node) || !node->MoveTo(Target, MovePoint))
            continue;
        // Called after the move, so Parent() is the new parent, or null for a node now at the top
        // level.
        if (OnMoveNode)
            OnMoveNode(this, node, node->Parent());
    }
    FSelection.clear();
    FSelected.clear();
}

// Also works without a drag, as Clear calls it in any state: the cursor is restored only if
// StartDrag had set one.
void TBTreeView::EndDrag()
{
    const int dropRow = FDropRow;
    FDropRow = -1;
    FDropNode = nullptr;
    FMovePoint = NoMovePoint;
    // Otherwise, after Escape with the button still held, the next mouse move would start a new
    // drag.
    FLeftDown = false;
    if (FDragging) {
        FDragging = false;
        QGuiApplication::restoreOverrideCursor();
    }
    InvalidateRow(dropRow);
}

// ---------------------------------------------------------------------------------------------------------
// Keyboard

void TBTreeView::KeyDown(int& Key, TShiftState Shift)
{
    // The base class handles the key first, and the switch looks at whatever it leaves in Key.
    TObedientScrollingGrid::KeyDown(Key, Shift);
    const bool ctrl = CtrlAlone(Shift);
    const bool ctrlShift = Shift.testFlag(TShiftStateFlag::ssCtrl) &&
                           Shift.testFlag(TShiftStateFlag::ssShift) &&
                           !Shift.testFlag(TShiftStateFlag::ssAlt);
    switch (Key) {
    // Without a drag Escape keeps its value, so it stays available to whoever looks at Key next.
    case Qt::Key_Escape:
        if (!FDragging)
            return;
        EndDrag();
        break;
    case Qt::Key_Space:
        ToggleNodeSelection(GetCurrentNode(), false);
        break;
    case Qt::Key_P:
        if (!ctrl)
            return;
        ExpandAll();
        break;
    case Qt::Key_L:
        if (!ctrl)
            return;
        CollapseAll();
        break;
    // Ctrl+A also takes the nodes inside collapsed branches, Ctrl+Shift+A only those shown. Both
    // need multiple selection to have an effect, but the key counts as handled either way.
    case Qt::Key_A:
        if (ctrl)
            SelectAll();
        else if (ctrlShift)
            SelectVisible();
        else
            return;
        break;
    case Qt::Key_D:
        if (!ctrl)
            return;
        ClearSelection();
        break;
    case Qt::Key_I:
        if (!ctrl)
            return;
        InvertSelection();
        break;
    default:
        return;
    }
    // Reached only by the keys handled above; the others return earlier and keep their value.
    Key = 0;
}
