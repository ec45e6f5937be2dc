#pragma once

// TBTreeView: the category tree control. A one-column grid that shows a tree of TBTreeViewNode, one row
// per shown node, top to bottom in pre-order (a node is shown when all its ancestors are expanded). It
// paints every row itself: the current row in a vertical gradient, the caption ended by an ellipsis when
// too long, the expand box of nodes with children, the tree lines, an optional bitmap per level and the
// tick of selected nodes. The selection is a list of nodes of its own, apart from the current row.
//
// The user expands and collapses nodes with the expand box (with Ctrl: the whole subtree), selects with
// clicks (Shift: a range, Ctrl: one more node), and, with AllowNodeMoving, drags the selected nodes above,
// onto (as last child) or below another node; OnCanMoveNode may veto each move. Keys:
//   Space         toggles the selection of the current node
//   Ctrl+P/Ctrl+L expands/collapses every node
//   Ctrl+A        selects every node, Ctrl+Shift+A every shown node
//   Ctrl+D        clears the selection, Ctrl+I inverts it
//   Esc           cancels a drag
//
// Every change of the tree runs inside BeginUpdate/EndUpdate; the rows are rebuilt when the outermost
// bracket closes. The row geometry (cell rectangle L, T, R, B; row height H; node level V):
//   expand box  9 x 9 at (L + 20 + (V - 1) x LevelIndentation, T + (H - 9) / 2)
//   bitmap box  9 wide, 8 pixels right of the expand box (with ShowBitmaps; else the expand box)
//   caption     from 8 pixels right of the bitmap box to R
//   tick        top-left corner at (L + 1, T - 1)

#include "BTreeViewNodes.h"
#include "Gui.h"
#include "ObedientStringGrid.h"

#include <QImage>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <unordered_set>
#include <vector>

class TBTreeView;

// Row colours: the background and the two colours of the current row's gradient.
using TTreeviewGetColorEvent = std::function<void(TBTreeView* Sender, TBTreeViewNode* Node, TColor& cBack,
                                                  TColor& cHiStart, TColor& cHiEnd)>;
// The font (and its colour) of the row.
using TTreeviewGetFontEvent = std::function<void(TBTreeView* Sender, TBTreeViewNode* Node, TFont& AFont)>;
// The caption drawn for a node, or the hint shown for it.
using TTreeviewGetNodeTextEvent =
    std::function<void(TBTreeView* Sender, TBTreeViewNode* Node, QString& sText)>;
// Paints the whole row of ANode in R instead of the view.
using TTreeviewPaintNodeEvent =
    std::function<void(TBTreeView* Sender, TBTreeViewNode* ANode, QPainter& Canvas, const QRect& R)>;
// Asked per selected node before a move to NewParentNode (the target): CanMove comes in with the verdict
// so far; the handler may refuse, or change where the node goes.
using TTreeviewCanMoveNodeEvent =
    std::function<void(TBTreeView* Sender, TBTreeViewNode* NodeMoved, TBTreeViewNode* NewParentNode,
                       TTreeViewMovePoint& MovePoint, bool& CanMove)>;
// After each moved node, with its new parent (nullptr for a root).
using TTreeviewMoveNodeEvent =
    std::function<void(TBTreeView* Sender, TBTreeViewNode* NodeMoved, TBTreeViewNode* NewParentNode)>;

class TBTreeView : public TObedientScrollingGrid, public IBTreeViewUpdates
{
    Q_OBJECT

public:
    explicit TBTreeView(QWidget* Parent = nullptr);
    ~TBTreeView() override;

    // The root nodes.
    TBTreeViewNodes& Nodes() noexcept { return FNodes; }
    const TBTreeViewNodes& Nodes() const noexcept { return FNodes; }

    bool AllowNodeMoving() const { return FAllowNodeMoving; }
    void SetAllowNodeMoving(bool Value);
    // Ticks are drawn for selected nodes; False also turns MultiSelect off.
    bool AllowSelection() const { return FAllowSelection; }
    void SetAllowSelection(bool Value);
    // More than one node can be selected; True also turns AllowSelection on.
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    // With MultiSelect, a plain click toggles a node instead of selecting it alone.
    bool ExtendedSelection() const { return FExtendedSelection; }
    void SetExtendedSelection(bool Value);
    TColor ColorGradientStart() const { return FColorGradientStart; }
    void SetColorGradientStart(TColor Value);
    TColor ColorGradientEnd() const { return FColorGradientEnd; }
    void SetColorGradientEnd(TColor Value);
    // Pixels per level.
    int LevelIndentation() const { return FLevelIndentation; }
    void SetLevelIndentation(int Value);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value);
    bool ShowBitmaps() const { return FShowBitmaps; }
    void SetShowBitmaps(bool Value);
    // Line N names the bitmap resource of level N + 1; a bitmap wider than 16 pixels holds one picture
    // per 16 pixels, each a level of its own. Setting the lines reloads the level pictures.
    const QStringList& LevelImageResourceIDs() const { return FLevelImageResourceIDs; }
    void SetLevelImageResourceIDs(const QStringList& Value);
    // The level pictures loaded from LevelImageResourceIDs, in order.
    int LevelImageCount() const { return int(FLevelImages.size()); }

    // The update bracket; the rows are rebuilt when the outermost EndUpdate runs.
    void BeginUpdate() override;
    void EndUpdate() override;
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Frees every node, empties the selection, ends a drag and rebuilds the rows.
    void Clear();
    // Every node expanded (collapsed); the current node stays current, shown.
    void ExpandAll();
    void CollapseAll();

    // The node of the current row; nullptr when none.
    TBTreeViewNode* GetCurrentNode() const;
    // The node shown in ARow; nullptr outside the rows or for a row without a node.
    TBTreeViewNode* NodeAtRow(int ARow) const;
    // The row of the node; -1 when it is not shown.
    int RowOfNode(const TBTreeViewNode* Node) const;
    // Makes the node current, expanding its ancestors when it is hidden. False for nullptr or a node
    // that has no row then.
    bool GotoNode(TBTreeViewNode* Node);
    // The first node in pre-order over the whole tree, expanded or not, whose Data equals Data; nullptr
    // for a null Data or when none.
    TBTreeViewNode* FindNodeByData(const QVariant& Data) const;
    // Takes the node out of the tree and frees it with its subtree; they leave the selection and a
    // running drag. Nothing for nullptr or a node of another tree.
    void DeleteNode(TBTreeViewNode* Node);
    // Repaints the node's row when it is shown.
    void InvalidateNode(const TBTreeViewNode* Node);

    // The selection: nodes of this tree in the order they were added.
    int SelectedCount() const { return int(FSelection.size()); }
    TBTreeViewNode* GetSelectedNode(int Index) const; // nullptr outside 0 .. SelectedCount() - 1
    bool IsNodeSelected(const TBTreeViewNode* Node) const;
    // Appends the node unless it is selected; nothing for nullptr or a node of another tree.
    void AddToSelection(TBTreeViewNode* Node);
    // With MultiSelect and (Extend or ExtendedSelection) the node is added or removed; otherwise it
    // becomes the only selected node.
    void ToggleNodeSelection(TBTreeViewNode* Node, bool Extend);
    void ClearSelection();
    // With MultiSelect only: every node of the tree, every shown node, or every node not selected
    // before, in pre-order.
    void SelectAll();
    void SelectVisible();
    void InvertSelection();

    // Whether the selected nodes may go to MovePoint of Target: never when one of them is Target or an
    // ancestor of it; then OnCanMoveNode is asked per selected node until one refuses (and may change
    // MovePoint).
    bool CanMoveTo(TBTreeViewNode* Target, TTreeViewMovePoint& MovePoint);

    // The drag of nodes: running, the row and node where the nodes would go (-1 and nullptr when none)
    // and the move point there (NoMovePoint when none).
    bool Dragging() const { return FDragging; }
    int DropRow() const { return FDropRow; }
    TBTreeViewNode* DropNode() const { return FDropNode; }
    quint8 DropMovePoint() const { return FMovePoint; }

    TTreeviewGetColorEvent OnGetColor;
    TTreeviewGetFontEvent OnGetFont;
    TTreeviewGetNodeTextEvent OnGetNodeCaption;
    TTreeviewGetNodeTextEvent OnGetNodeHint;
    TTreeviewPaintNodeEvent OnPaintNode;
    TTreeviewCanMoveNodeEvent OnCanMoveNode;
    TTreeviewMoveNodeEvent OnMoveNode;

protected:
    bool MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(int& Key, TShiftState Shift) override;
    void DrawCell(int ACol, int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State) override;
    void Resize() override;

private:
    struct TRowGeometry
    {
        QRect ExpandBox;
        QRect BitmapBox;
        QRect Caption;
    };

    void NodeDestroyed(const TBTreeViewNode* Node) override;
    void Rebuild();
    void SetAllExpanded(bool Value);
    bool InThisTree(const TBTreeViewNode* Node) const;
    TRowGeometry GeometryOf(const QRect& Cell, int Level) const;
    void ClickExpandBox(TBTreeViewNode* Node, bool Ctrl, TBTreeViewNode* Current);
    void SelectRange(int FromRow, int ToRow);
    void SetSelection(std::vector<TBTreeViewNode*> Nodes);
    // With MultiSelect: the nodes of the tree (only the shown ones, only those not selected) in pre-order
    // become the selection.
    void SelectNodes(bool OnlyShown, bool OnlyUnselected);
    void DragOverRow(int ARow, TBTreeViewNode* Node, int Y);
    void StartDrag();
    void DropNodes(TBTreeViewNode* Target, TTreeViewMovePoint MovePoint);
    void EndDrag();
    void ShowHover(TBTreeViewNode* Node, int X, int Y, const QRect& Cell);
    void DrawLines(QPainter& Canvas, const TBTreeViewNode* Node, const QRect& Cell,
                   const QRect& ExpandBox) const;
    void LoadLevelImages();

    bool FAllowNodeMoving = false;
    bool FAllowSelection = true;
    bool FMultiSelect = false;
    bool FExtendedSelection = false;
    TColor FColorGradientStart = RGB(185, 199, 202);
    TColor FColorGradientEnd = RGB(227, 233, 234);
    int FLevelIndentation = 20;
    bool FShowLines = true;
    bool FShowBitmaps = false;
    QStringList FLevelImageResourceIDs;

    TBTreeViewNodes FNodes{this};
    TTreeNodesIterator FRowMap{FNodes, true, true};
    int FUpdateCount = 0;
    bool FDestroying = false;
    std::vector<TBTreeViewNode*> FSelection;
    std::unordered_set<const TBTreeViewNode*> FSelected;

    // The press of the left button that may become a drag (held until it is released), and the drag.
    bool FLeftDown = false;
    QPoint FMouseDownAt;
    bool FDragging = false;
    int FDropRow = -1;
    TBTreeViewNode* FDropNode = nullptr;
    quint8 FMovePoint = NoMovePoint;

    QImage FExpandGlyph;
    QImage FCollapseGlyph;
    QImage FTickGlyph;
    std::vector<QImage> FLevelImages;
};
