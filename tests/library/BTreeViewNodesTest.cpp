// The node model of the tree view: levels and parents as nodes are added and moved, the snapshots of
// the iterator, and the update brackets the view sees.
#include "BTreeViewNodes.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// A view that counts its brackets: Rebuilds is the number of outermost brackets closed.
class TCountingView final : public IBTreeViewUpdates
{
public:
    void BeginUpdate() override { ++FDepth; }
    void EndUpdate() override
    {
        // Begin, Begin, End, End takes the depth through 1, 2, 1, 0 and counts one rebuild, at the
        // last End.
        if (--FDepth == 0)
            ++Rebuilds;
    }
    int Rebuilds = 0;

private:
    int FDepth = 0;
};

// Joins each visited node's caption and level with spaces, parents before their children. Roots
// have level 1, so A1 with its child B1 reads "A11 B12".
QString Captions(const TBTreeViewNodes& Nodes, bool Recursive, bool OnlyExpanded)
{
    QStringList captions;
    TTreeNodesIterator it(Nodes, Recursive, OnlyExpanded);
    for (it.First(); !it.IsDone(); it.Next())
        captions << it.CurrentItem()->Caption + QString::number(it.CurrentItem()->Level());
    return captions.join(u' ');
}

// A1 (B1 (C1, C2), B2), A2 (B3): every node by caption.
struct Tree
{
    Tree()
    {
        A1 = Nodes.Add(u"A1"_s, {}, 1);
        A2 = Nodes.Add(u"A2"_s, {}, 2);
        B1 = Nodes.AddChild(u"B1"_s, {}, A1, 11);
        B2 = Nodes.AddChild(u"B2"_s, {}, A1, 12);
        // Added through the list of A2's children rather than with AddChild, so that both ways of
        // making a child are covered.
        B3 = A2->Children().Add(u"B3"_s, {}, 21);
        C1 = Nodes.AddChild(u"C1"_s, {}, B1, 111);
        C2 = Nodes.AddChild(u"C2"_s, {}, B1, 112);
    }
    // Declared before Nodes, which is given its address; members are destroyed in reverse order,
    // so the view outlives the nodes that refer to it.
    TCountingView View;
    TBTreeViewNodes Nodes{&View};
    TBTreeViewNode *A1, *A2, *B1, *B2, *B3, *C1, *C2;
};
} // namespace

TEST(BTreeViewNodesTest, AddedNodesTakeTheirLevelAndParentFromTheirList)
{
    Tree t;
    // The dashes only make the expected text easier to read and are removed before comparing:
    // "A1-1" becomes "A11".
    EXPECT_EQ(Captions(t.Nodes, true, false), u"A1-1 B1-2 C1-3 C2-3 B2-2 A2-1 B3-2"_s.remove(u'-'));
    EXPECT_EQ(t.A1->Parent(), nullptr);
    EXPECT_EQ(t.B3->Parent(), t.A2) << "Add on a node's children makes a child of that node";
    EXPECT_EQ(t.C2->Parent(), t.B1);
    EXPECT_EQ(t.C1->Data, QVariant(111));
    // Without a parent nothing is added, and the total stays at 7.
    EXPECT_EQ(t.Nodes.AddChild(u"lost"_s, {}, nullptr, {}), nullptr);
    EXPECT_EQ(t.Nodes.TotalCount(), 7);
    EXPECT_EQ(t.Nodes.Count(), 2);

    // The last argument is the position in the list, so 0 puts A0 before A1 and moves A2 to index
    // 2.
    t.Nodes.Add(u"A0"_s, {}, {}, 0);
    t.Nodes.Add(u"A9"_s, {}, {}, 99); // beyond the end: appended
    EXPECT_EQ(Captions(t.Nodes, false, false), u"A01 A11 A21 A91"_s);
    EXPECT_EQ(t.Nodes.Last()->Caption, u"A9"_s);
    EXPECT_EQ(t.Nodes.IndexOf(t.A2), 2);
    // IndexOf searches the list's own nodes, not their descendants; B1 is in A1's list.
    EXPECT_EQ(t.Nodes.IndexOf(t.B1), -1);
    EXPECT_EQ(t.Nodes.GetItem(4), nullptr);

    EXPECT_TRUE(t.C1->IsDescendantOf(t.A1));
    EXPECT_TRUE(t.C1->IsDescendantOf(t.B1));
    EXPECT_FALSE(t.B1->IsDescendantOf(t.B1)) << "not of itself";
    EXPECT_FALSE(t.B1->IsDescendantOf(t.C1)) << "not of its children";
    EXPECT_FALSE(t.B1->IsDescendantOf(t.A2));
    EXPECT_TRUE(t.C2->IsLastSibling());
    EXPECT_FALSE(t.C1->IsLastSibling());
    EXPECT_TRUE(t.A1->HasChildren());
    EXPECT_FALSE(t.B2->HasChildren());

    // Remove acts on the list that holds the node, so C1 has to go through B1's children. The next
    // line shows that the root list ignores a grandchild.
    t.B1->Children().Remove(t.C1);
    t.Nodes.Remove(t.B3); // not in the root list: nothing
    EXPECT_EQ(Captions(t.Nodes, true, false), u"A01 A11 B12 C23 B22 A21 B32 A91"_s);
    t.Nodes.Clear();
    EXPECT_EQ(t.Nodes.TotalCount(), 0);
}

TEST(BTreeViewNodesTest, MovesRewriteLevelsAndKeepSubtreesAndRefuseTheirOwnSubtree)
{
    const struct
    {
        const char* Name;
        // Pointers to members, because each case builds a fresh Tree and the nodes do not exist
        // yet when the table is written.
        TBTreeViewNode* Tree::*Moved;
        TBTreeViewNode* Tree::*Target;
        TTreeViewMovePoint Point;
        bool Done;
        QString After; // every node with its level
    } cases[] = {
        {"below the next sibling", &Tree::B1, &Tree::B2, TTreeViewMovePoint::mpBelow, true,
         u"A11 B22 B12 C13 C23 A21 B32"_s},
        {"above the first sibling", &Tree::B2, &Tree::B1, TTreeViewMovePoint::mpAbove, true,
         u"A11 B22 B12 C13 C23 A21 B32"_s},
        {"level 3 onto a root", &Tree::C1, &Tree::A2, TTreeViewMovePoint::mpOnto, true,
         u"A11 B12 C23 B22 A21 B32 C12"_s},
        {"a subtree onto a root, grandchildren one level up", &Tree::B1, &Tree::A2,
         TTreeViewMovePoint::mpOnto, true, u"A11 B22 A21 B32 B12 C13 C23"_s},
        {"a root below a child of another root", &Tree::A2, &Tree::C2, TTreeViewMovePoint::mpBelow, true,
         u"A11 B12 C13 C23 A23 B34 B22"_s},
        {"onto its own child", &Tree::A1, &Tree::B1, TTreeViewMovePoint::mpOnto, false,
         u"A11 B12 C13 C23 B22 A21 B32"_s},
        {"below its own grandchild", &Tree::A1, &Tree::C2, TTreeViewMovePoint::mpBelow, false,
         u"A11 B12 C13 C23 B22 A21 B32"_s},
        {"onto itself", &Tree::B2, &Tree::B2, TTreeViewMovePoint::mpOnto, false,
         u"A11 B12 C13 C23 B22 A21 B32"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tree t;
        TBTreeViewNode* moved = t.*c.Moved;
        moved->Expand();
        const TBTreeViewNode* target = t.*c.Target;
        // Building the tree and expanding the node rebuild the view too, so the count is reset
        // just before the move.
        t.View.Rebuilds = 0;
        EXPECT_EQ(moved->MoveTo(t.*c.Target, c.Point), c.Done);
        EXPECT_EQ(Captions(t.Nodes, true, false), c.After);
        EXPECT_TRUE(moved->Expanded()) << "the expanded state goes along";
        // A refused move must not even open and close a bracket, as that would count as a rebuild.
        EXPECT_EQ(t.View.Rebuilds, c.Done ? 1 : 0);
        if (c.Done) {
            // Dropped onto a target, the node becomes its child; above or below, it becomes a
            // sibling and shares the target's parent, which is null for a root. A2 below C2 thus
            // gets parent B1 and level 3, and its child B3 level 4.
            EXPECT_EQ(moved->Parent(), c.Point == TTreeViewMovePoint::mpOnto ? target : target->Parent());
        }
    }
}

TEST(BTreeViewNodesTest, SnapshotsListTheShownRowsOrEveryNodeUntilRefreshed)
{
    Tree t;
    t.A1->Expand();
    // The flags ask for descendants too, but only below expanded nodes: B1 is still collapsed, so
    // C1 and C2 are left out.
    TTreeNodesIterator shown(t.Nodes, true, true);
    EXPECT_EQ(shown.Count(), 4); // A1, B1, B2, A2
    EXPECT_EQ(shown.IndexOf(t.B2), 2);
    EXPECT_EQ(shown.IndexOf(t.C1), -1);
    EXPECT_EQ(shown.GetItem(4), nullptr);

    t.B1->Expand();
    EXPECT_EQ(shown.Count(), 4) << "a snapshot does not follow the tree";
    // Refresh takes the list anew, now with C1 and C2, and puts the iterator back on the first
    // node.
    shown.Refresh();
    EXPECT_EQ(shown.Count(), 6);
    EXPECT_EQ(shown.CurrentItem(), t.A1);

    EXPECT_EQ(Captions(t.Nodes, false, false), u"A11 A21"_s);
    // Levels count from the root of the whole tree, so they stay 3 when the walk starts at B1's
    // children.
    EXPECT_EQ(Captions(t.B1->Children(), true, true), u"C13 C23"_s);

    t.A1->CollapseAll();
    // CollapseAll clears the state of the descendants as well, so expanding A1 again would not
    // bring C1 and C2 back into view.
    EXPECT_FALSE(t.B1->Expanded());
    EXPECT_EQ(Captions(t.Nodes, true, true), u"A11 A21"_s);
    t.A2->ExpandAll();
    EXPECT_TRUE(t.B3->Expanded()) << "a node without children is expanded too";
}

TEST(BTreeViewNodesTest, EveryChangeRebuildsTheViewOnceAtTheOutermostBracket)
{
    // One tree serves all cases, so their order matters: "expand" leaves A1 expanded for the case
    // after it, and once "remove" and "clear" have run the pointers to the nodes must not be used,
    // which is why the last case works on the list alone.
    Tree t;
    const struct
    {
        const char* Name;
        std::function<void(Tree&)> Change;
        int Rebuilds;
    } cases[] = {
        {"add", [](Tree& t) { t.Nodes.Add(u"x"_s, {}, {}); }, 1},
        {"add a child", [](Tree& t) { t.Nodes.AddChild(u"x"_s, {}, t.B2, {}); }, 1},
        {"expand", [](Tree& t) { t.A1->Expand(); }, 1},
        {"expand an expanded node", [](Tree& t) { t.A1->SetExpanded(true); }, 0},
        {"expand all", [](Tree& t) { t.A1->ExpandAll(); }, 1},
        {"remove", [](Tree& t) { t.Nodes.Remove(t.A2); }, 1},
        {"clear", [](Tree& t) { t.Nodes.Clear(); }, 1},
        {"an outer bracket of the caller",
         [](Tree& t) {
             // The bracket stays open until the lambda returns, so the brackets of both additions
             // are nested in it and the view rebuilds once instead of twice.
             TTreeViewUpdate update(&t.View);
             t.Nodes.Add(u"x"_s, {}, {});
             t.Nodes.Add(u"y"_s, {}, {});
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset for each case, since the count would otherwise include building the tree and the
        // earlier changes.
        t.View.Rebuilds = 0;
        c.Change(t);
        EXPECT_EQ(t.View.Rebuilds, c.Rebuilds);
    }
}
