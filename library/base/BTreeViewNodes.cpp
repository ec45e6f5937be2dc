/*
 * Builds and changes a tree in which each list owns its nodes and each node owns the list of its
 * children, while the links back to parent and list are plain pointers. Insert sets those links
 * and Extract clears them; adding, moving and removing single nodes go through these two. Update
 * brackets nest, so a compound change such as a move reaches the view as one. The iterator copies
 * node pointers into a flat list that does not own them, so it must be refreshed after nodes are
 * freed.
 */
#include "BTreeViewNodes.h"

#include "OwnedList.h"

#include <algorithm>

// --- TBTreeViewNodes -------------------------------------------------------------------------------------

TBTreeViewNodes::TBTreeViewNodes(IBTreeViewUpdates* View, TBTreeViewNode* Owner) : FView(View), FOwner(Owner)
{
}

// Defined where TBTreeViewNode is complete, since deleting the owned nodes needs its full type.
TBTreeViewNodes::~TBTreeViewNodes() = default;

TBTreeViewNode* TBTreeViewNodes::Add(const QString& Caption, const QString& Hint, const QVariant& Data,
                                     int Index)
{
    auto node = std::make_unique<TBTreeViewNode>(FView, FOwner ? FOwner->Level() + 1 : 1);
    node->Caption = Caption;
    node->Hint = Hint;
    node->Data = Data;
    // Taken before the move below, which leaves node empty.
    TBTreeViewNode* added = node.get();
    Insert(std::move(node), Index);
    return added;
}

TBTreeViewNode* TBTreeViewNodes::AddChild(const QString& Caption, const QString& Hint,
                                          TBTreeViewNode* ParentNode, const QVariant& Data, int Index)
{
    if (!ParentNode)
        return nullptr;
    TTreeViewUpdate bracket(FView);
    return ParentNode->Children().Add(Caption, Hint, Data, Index);
}

TBTreeViewNode* TBTreeViewNodes::GetItem(int Index) const
{
    return OwnedAt(FItems, Index);
}

int TBTreeViewNodes::TotalCount() const
{
    int total = Count();
    // Two roots, one of them with three childless children, give 2 + 3 = 5.
    for (const auto& node : FItems)
        total += node->Children().TotalCount();
    return total;
}

int TBTreeViewNodes::IndexOf(const TBTreeViewNode* Node) const
{
    return IndexOfOwned(FItems, Node);
}

TBTreeViewNode* TBTreeViewNodes::Last() const
{
    return FItems.empty() ? nullptr : FItems.back().get();
}

void TBTreeViewNodes::Insert(std::unique_ptr<TBTreeViewNode> Node, int Index)
{
    if (!Node)
        return;
    TTreeViewUpdate bracket(FView);
    Node->FParent = FOwner;
    Node->FList = this;
    // Add creates its node at the right level, so the shift is 0 there; a level 3 node put into
    // the root list gets 1 - 3 = -2, and its subtree shifts alike.
    Node->ShiftLevels((FOwner ? FOwner->Level() + 1 : 1) - Node->Level());
    InsertOwned(FItems, std::move(Node), Index);
}

// Opens no update bracket itself; Remove and MoveTo hold one around the call.
std::unique_ptr<TBTreeViewNode> TBTreeViewNodes::Extract(TBTreeViewNode* Node)
{
    std::unique_ptr<TBTreeViewNode> taken = TakeOwned(FItems, Node);
    if (!taken)
        return nullptr;
    taken->FList = nullptr;
    taken->FParent = nullptr;
    return taken;
}

void TBTreeViewNodes::Remove(TBTreeViewNode* Node)
{
    // Checked before the bracket opens, so that a node of another list causes no update of the
    // view.
    if (IndexOf(Node) < 0)
        return;
    TTreeViewUpdate bracket(FView);
    Extract(Node).reset();
}

void TBTreeViewNodes::Clear()
{
    TTreeViewUpdate bracket(FView);
    FItems.clear();
}

// --- TBTreeViewNode --------------------------------------------------------------------------------------

TBTreeViewNode::TBTreeViewNode(IBTreeViewUpdates* View, int Level)
    : FView(View), FLevel(Level), FChildren(std::make_unique<TBTreeViewNodes>(View, this))
{
}

TBTreeViewNode::~TBTreeViewNode()
{
    // The children are a member and are freed after this body, so the view hears of a parent
    // before its descendants, while the subtree is still whole.
    if (FView)
        FView->NodeDestroyed(this);
}

void TBTreeViewNode::SetExpanded(bool Value)
{
    if (Value == FExpanded)
        return;
    TTreeViewUpdate bracket(FView);
    FExpanded = Value;
}

void TBTreeViewNode::SetAllExpanded(bool Value)
{
    TTreeViewUpdate bracket(FView);
    SetExpanded(Value);
    // This snapshot includes collapsed branches and does not depend on expanded states, so they
    // can change during the walk.
    TTreeNodesIterator below(*FChildren, true, false);
    for (below.First(); !below.IsDone(); below.Next())
        below.CurrentItem()->SetExpanded(Value);
}

void TBTreeViewNode::ExpandAll()
{
    SetAllExpanded(true);
}

void TBTreeViewNode::CollapseAll()
{
    SetAllExpanded(false);
}

bool TBTreeViewNode::IsDescendantOf(const TBTreeViewNode* Node) const
{
    if (!Node)
        return false;
    for (const TBTreeViewNode* p = FParent; p; p = p->FParent)
        if (p == Node)
            return true;
    return false;
}

bool TBTreeViewNode::IsLastSibling() const
{
    return FList && FList->Last() == this;
}

void TBTreeViewNode::ShiftLevels(int Delta)
{
    if (Delta == 0)
        return;
    FLevel += Delta;
    for (int i = 0; i < FChildren->Count(); ++i)
        FChildren->GetItem(i)->ShiftLevels(Delta);
}

bool TBTreeViewNode::MoveTo(TBTreeViewNode* Target, TTreeViewMovePoint MovePoint)
{
    if (!Target || Target == this || Target->IsDescendantOf(this) || !FList || !Target->FList)
        return false;
    TTreeViewUpdate bracket(FView);
    TBTreeViewNodes& newList = MovePoint == TTreeViewMovePoint::mpOnto ? Target->Children() : *Target->FList;
    // self keeps this node alive while no list owns it.
    std::unique_ptr<TBTreeViewNode> self = FList->Extract(this);
    // With siblings A, B, C, moving A below C first leaves B, C; C is then at 1, so A goes in at
    // 2, the end. For mpOnto the index stays -1, which appends.
    int index = -1;
    if (MovePoint == TTreeViewMovePoint::mpAbove)
        index = newList.IndexOf(Target);
    else if (MovePoint == TTreeViewMovePoint::mpBelow)
        index = newList.IndexOf(Target) + 1;
    newList.Insert(std::move(self), index);
    return true;
}

// --- TTreeNodesIterator ----------------------------------------------------------------------------------

TTreeNodesIterator::TTreeNodesIterator(const TBTreeViewNodes& Nodes, bool Recursive, bool OnlyExpanded)
    : FNodes(Nodes), FRecursive(Recursive), FOnlyExpanded(OnlyExpanded)
{
    Refresh();
}

void TTreeNodesIterator::Refresh()
{
    FSnapshot.clear();
    Collect(FNodes);
    FPosition = 0;
}

void TTreeNodesIterator::Collect(const TBTreeViewNodes& Nodes)
{
    for (int i = 0; i < Nodes.Count(); ++i) {
        TBTreeViewNode* node = Nodes.GetItem(i);
        FSnapshot.push_back(node);
        if (FRecursive && (!FOnlyExpanded || node->Expanded()))
            Collect(node->Children());
    }
}

int TTreeNodesIterator::IndexOf(const TBTreeViewNode* Node) const
{
    const auto it = std::find(FSnapshot.begin(), FSnapshot.end(), Node);
    return it == FSnapshot.end() ? -1 : int(it - FSnapshot.begin());
}

TBTreeViewNode* TTreeNodesIterator::GetItem(int Index) const
{
    // CurrentItem relies on this bound: past the end it yields nullptr.
    return Index >= 0 && Index < Count() ? FSnapshot[size_t(Index)] : nullptr;
}
