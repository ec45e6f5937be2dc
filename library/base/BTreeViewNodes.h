#pragma once

// The node model of the category tree control: TBTreeViewNode (one node), TBTreeViewNodes (an ordered,
// owning list of sibling nodes) and TTreeNodesIterator (a pre-order snapshot of nodes, which the control
// also uses as its map from rows to nodes). The model knows nothing about categories: a node carries a
// caption, a hint and a data value that the program sets (the category code). It needs no widget: the
// view it belongs to is reached through IBTreeViewUpdates, whose update bracket surrounds every change,
// so that the view rebuilds its rows once, when the outermost bracket closes. A model without a view
// (nullptr) simply has no brackets.

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TBTreeViewNode;

// The view side of the model: the update bracket of every change.
class IBTreeViewUpdates
{
public:
    virtual ~IBTreeViewUpdates() = default;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // A node of the view is being freed (each node of a freed subtree is told); the view forgets it
    // wherever it keeps it (a selection, a drag).
    virtual void NodeDestroyed(const TBTreeViewNode* Node) { (void)Node; }
};

// The update bracket of View (nothing without one) while the object lives.
class TTreeViewUpdate final
{
public:
    explicit TTreeViewUpdate(IBTreeViewUpdates* View) : FView(View)
    {
        if (FView)
            FView->BeginUpdate();
    }
    ~TTreeViewUpdate()
    {
        if (FView)
            FView->EndUpdate();
    }
    TTreeViewUpdate(const TTreeViewUpdate&) = delete;
    TTreeViewUpdate& operator=(const TTreeViewUpdate&) = delete;

private:
    IBTreeViewUpdates* FView;
};

// Where a moved node goes relative to its target: before it among its siblings, as its last child, or
// after it among its siblings. Stored in one byte; the view marks "no move point" with NoMovePoint.
enum class TTreeViewMovePoint : quint8
{
    mpAbove = 0,
    mpOnto = 1,
    mpBelow = 2
};
inline constexpr quint8 NoMovePoint = 255;

// An ordered list of sibling nodes that owns them: the children of Owner, or the view's root list when
// Owner is nullptr.
class TBTreeViewNodes final
{
public:
    explicit TBTreeViewNodes(IBTreeViewUpdates* View, TBTreeViewNode* Owner = nullptr);
    ~TBTreeViewNodes();
    TBTreeViewNodes(const TBTreeViewNodes&) = delete;
    TBTreeViewNodes& operator=(const TBTreeViewNodes&) = delete;

    IBTreeViewUpdates* View() const noexcept { return FView; }
    TBTreeViewNode* Owner() const noexcept { return FOwner; }

    // A new node in this list (Level = Owner's Level + 1, 1 in the root list; Parent = Owner), inserted
    // at Index, appended when Index < 0 or beyond the end.
    TBTreeViewNode* Add(const QString& Caption, const QString& Hint, const QVariant& Data, int Index = -1);
    // A new node among ParentNode's children; nullptr, adding nothing, when ParentNode is nullptr. The
    // list it is called on only supplies the view.
    TBTreeViewNode* AddChild(const QString& Caption, const QString& Hint, TBTreeViewNode* ParentNode,
                             const QVariant& Data, int Index = -1);

    int Count() const noexcept { return int(FItems.size()); }
    TBTreeViewNode* GetItem(int Index) const; // nullptr outside 0 .. Count() - 1
    // The nodes of this list and all their descendants, expanded or not.
    int TotalCount() const;
    int IndexOf(const TBTreeViewNode* Node) const; // -1 when absent
    TBTreeViewNode* Last() const;                  // nullptr when empty

    // Takes Node into this list at Index (appended when Index < 0 or beyond the end); it becomes a child
    // of Owner, and the levels of its subtree follow its new depth.
    void Insert(std::unique_ptr<TBTreeViewNode> Node, int Index);
    // Unlinks Node and hands it over, not freed; nullptr when it is not in this list.
    std::unique_ptr<TBTreeViewNode> Extract(TBTreeViewNode* Node);
    // Unlinks and frees Node with its subtree; nothing when it is not in this list.
    void Remove(TBTreeViewNode* Node);
    // Frees every node of the list.
    void Clear();

private:
    IBTreeViewUpdates* FView;
    TBTreeViewNode* FOwner;
    std::vector<std::unique_ptr<TBTreeViewNode>> FItems;
};

// One node. Caption, Hint and Data are the caller's; the model never interprets Data.
class TBTreeViewNode final
{
public:
    // A node at Level with an empty children list for the same view.
    TBTreeViewNode(IBTreeViewUpdates* View, int Level);
    ~TBTreeViewNode();
    TBTreeViewNode(const TBTreeViewNode&) = delete;
    TBTreeViewNode& operator=(const TBTreeViewNode&) = delete;

    QString Caption; // drawn trimmed; the view's OnGetNodeCaption may replace it
    QString Hint;    // the view's OnGetNodeHint may replace it
    QVariant Data;

    TBTreeViewNode* Parent() const noexcept { return FParent; }
    TBTreeViewNodes& Children() const noexcept { return *FChildren; }
    // The list that holds the node: its parent's children, the root list, or nullptr while unlinked.
    TBTreeViewNodes* List() const noexcept { return FList; }
    bool Expanded() const noexcept { return FExpanded; }
    int Level() const noexcept { return FLevel; } // 1 for a root node

    // Sets Expanded inside the view's update bracket; nothing when it is already Value.
    void SetExpanded(bool Value);
    void Expand() { SetExpanded(true); }
    void Collapse() { SetExpanded(false); }
    // The node and all its descendants, expanded or not, in one update bracket.
    void ExpandAll();
    void CollapseAll();

    bool HasChildren() const { return FChildren->Count() > 0; }
    // Node is the parent, grandparent or a further ancestor; false for the node itself.
    bool IsDescendantOf(const TBTreeViewNode* Node) const;
    // The last of its list.
    bool IsLastSibling() const;
    // Level + Delta for this node and every descendant.
    void ShiftLevels(int Delta);

    // Moves the node with its subtree: mpAbove / mpBelow before / after Target among Target's siblings
    // (positions taken after the node was taken out), mpOnto as Target's last child. The node keeps its
    // children and its expanded state. Refused (false, nothing changes) when Target is nullptr, the node
    // itself or inside the node's subtree, or when either is not in a list.
    bool MoveTo(TBTreeViewNode* Target, TTreeViewMovePoint MovePoint);

private:
    friend class TBTreeViewNodes;
    void SetAllExpanded(bool Value);

    IBTreeViewUpdates* FView;
    TBTreeViewNode* FParent = nullptr;
    TBTreeViewNodes* FList = nullptr;
    bool FExpanded = false;
    int FLevel;
    std::unique_ptr<TBTreeViewNodes> FChildren;
};

// A pre-order snapshot of the nodes of one list: each node, then (when Recursive, and when not
// OnlyExpanded or the node is expanded) its children in the same way. (true, true) lists exactly the rows
// the view shows, top to bottom; (true, false) every node. The snapshot does not follow later changes of
// the tree until Refresh.
class TTreeNodesIterator final
{
public:
    TTreeNodesIterator(const TBTreeViewNodes& Nodes, bool Recursive, bool OnlyExpanded);

    // Takes the snapshot again and goes to its first node.
    void Refresh();
    void First() { FPosition = 0; }
    void Next() { ++FPosition; }
    bool IsDone() const { return FPosition >= Count(); }
    TBTreeViewNode* CurrentItem() const { return GetItem(FPosition); }
    int Count() const { return int(FSnapshot.size()); }
    int IndexOf(const TBTreeViewNode* Node) const; // -1 when absent
    TBTreeViewNode* GetItem(int Index) const;      // nullptr outside the snapshot

private:
    void Collect(const TBTreeViewNodes& Nodes);

    const TBTreeViewNodes& FNodes;
    bool FRecursive;
    bool FOnlyExpanded;
    std::vector<TBTreeViewNode*> FSnapshot;
    int FPosition = 0;
};
