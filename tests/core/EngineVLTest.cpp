// The category tree over a real database: its levels and order, paths, both iterators, finding by code,
// edits made in the objects and the record set, the apply of those edits, and the tree nodes it fills.
#include "EngineVL.h"

#include "BTreeViewNodes.h"
#include "GatewayFixture.h"
#include "StringResources.h"
#include "dMainVL.h"

#include "system/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Taken as an rvalue so that an iterator made in the call can be passed directly. A level without
// categories gives the empty text.
QString Names(ICategoryIterator&& it)
{
    QStringList names;
    for (it.First(); !it.IsDone(); it.Next())
        names << it.CurrentItem()->Name();
    return names.join(u' ');
}

QString Level(const TCategories& Categories)
{
    return Names(TCateroryIterator(Categories));
}

QString All(const TCategories& Categories)
{
    return Names(TCateroryRecursiveIterator(Categories));
}

// The tests change the loaded objects, send the one record set behind them to the gateway with
// Apply and compare single columns of the table with the objects.
class CategoryTreeTest : public GatewayTest
{
protected:
    // A (B1 (C), B2), Élan, Zeta; codes 10 A, 11 B1, 12 B2, 13 C, 20 Élan, 30 Zeta; the seeded default
    // category is removed. Rows come in an order that is not the order of the names.
    void SetUp() override
    {
        // The base class comes first: the statements after it need the database it opens.
        GatewayTest::SetUp();
        Exec(u"DELETE FROM Categories"_s);
        AddCategory(30, u"Zeta"_s, 0);
        AddCategory(12, u"B2"_s, 10);
        // C is inserted before its parent B1, and both before a, so a load that expects parents
        // ahead of their children would lose C.
        AddCategory(13, u"C"_s, 11);
        AddCategory(20, u"Élan"_s, 0);
        AddCategory(11, u"B1"_s, 10);
        AddCategory(10, u"a"_s, 0);
    }

    std::unique_ptr<TCategories> Load()
    {
        auto tree = std::make_unique<TCategories>(&Gateway);
        // Without a record set the tree fetches its own; given one, as a later test does, it
        // builds itself from those rows.
        tree->Load(0, nullptr);
        return tree;
    }

    QVariant Column(const QString& Name, int Code)
    {
        // The column's name is placed into the statement as text, so an expression such as
        // count(*) or length(GUID) works as well; the code is bound as a parameter.
        return Scalar(u"SELECT %1 FROM Categories WHERE Code = ?1"_s.arg(Name), {Code});
    }

    void Apply(TCategories& Tree) { Gateway.ApplyCategories(BuildDeltaArray({Tree.DataSet()})); }
};
} // namespace

TEST_F(CategoryTreeTest, LoadBuildsEveryLevelByNameWithTheNumberOfEntries)
{
    AddEntry(1, u"one"_s, 13);
    AddEntry(2, u"two"_s, 13);
    AddEntry(3, u"three"_s, 30);
    // Rows whose parents never reach the top are not part of the tree, and a loop among them is no
    // endless tree.
    AddCategory(40, u"Loop 1"_s, 41);
    // 40 names 41 as its parent and 41 names 40, so neither can be reached from the top, and
    // neither appears in the lists below.
    AddCategory(41, u"Loop 2"_s, 40);
    // Code 0 is also the parent value of the top level, so this row is its own parent. It has to
    // appear once at the top and must not be entered again as its own child.
    AddCategory(0, u"Zero"_s, 0);

    auto tree = Load();
    // The small a comes first, É sorts as E before Z, and Zero stands before Zeta because r comes
    // before t.
    EXPECT_EQ(Level(*tree), u"a Élan Zero Zeta"_s) << "by name, letter case and accents ignored";
    EXPECT_EQ(All(*tree), u"a B1 C B2 Élan Zero Zeta"_s);
    const TCategory* a = tree->GetItem(0);
    EXPECT_EQ(a->Code(), 10);
    EXPECT_EQ(a->Owner(), tree.get());
    EXPECT_EQ(a->Children().Parent(), a);
    EXPECT_EQ(Level(a->Children()), u"B1 B2"_s);
    EXPECT_EQ(&a->Children().Root(), tree.get());
    EXPECT_EQ(a->Children().DataSet(), tree->DataSet()) << "one record set for the whole tree";
    EXPECT_EQ(a->Description(), QString()) << "NULL reads as the empty text";

    const TCategory* c = tree->FindByCode(13);
    ASSERT_NE(c, nullptr);
    // Entries 1 and 2 belong to category 13, which makes 2.
    EXPECT_EQ(c->Occurences(), 2);
    EXPECT_EQ(tree->FindByCode(30)->Occurences(), 1);
    EXPECT_EQ(tree->FindByCode(12)->Occurences(), 0);
    EXPECT_EQ(c->GetPathText(), u"a -> B1 -> C"_s);
    EXPECT_EQ(a->GetPathText(), u"a"_s);
    EXPECT_FALSE(tree->IsModified());
}

TEST_F(CategoryTreeTest, IteratorsWalkOneLevelOrTheSubtreeInPreOrder)
{
    auto tree = Load();
    TCategory* a = tree->FindByCode(10);
    EXPECT_EQ(All(a->Children()), u"B1 C B2"_s);
    EXPECT_EQ(Level(a->Children()), u"B1 B2"_s);

    TCategories onlyA;
    // Extract takes a out with its whole subtree and hands it to the second tree, so B1, C and B2
    // leave the first tree too.
    onlyA.Insert(tree->Extract(a));
    EXPECT_EQ(All(onlyA), u"a B1 C B2"_s);
    EXPECT_EQ(All(*tree), u"Élan Zeta"_s);

    TCateroryRecursiveIterator snapshot(onlyA);
    onlyA.GetItem(0)->Children().Clear();
    EXPECT_EQ(Level(onlyA.GetItem(0)->Children()), QString());
    int count = 0;
    // The loop only counts and leaves CurrentItem alone, because the categories below a have been
    // cleared away. Its 4 steps stand for a, B1, C and B2.
    for (snapshot.First(); !snapshot.IsDone(); snapshot.Next())
        ++count;
    EXPECT_EQ(count, 4) << "made before the change, the iterator does not see it";
}

TEST_F(CategoryTreeTest, FindByCodeSearchesTheLevelItIsAskedOnAndFollowsChanges)
{
    auto tree = Load();
    TCategory* a = tree->FindByCode(10);
    TCategory* b1 = tree->FindByCode(11);
    EXPECT_EQ(tree->FindByCode(13)->Name(), u"C"_s);
    EXPECT_EQ(tree->LocateByCode(12)->Name(), u"B2"_s);
    EXPECT_EQ(a->Children().FindByCode(13)->Name(), u"C"_s);
    EXPECT_EQ(b1->Children().FindByCode(12), nullptr) << "B2 is not below B1";
    EXPECT_EQ(tree->FindByCode(99), nullptr);

    // A lookup that remembers codes has to follow this change: the old code must stop finding B1
    // and the new one must find the same object.
    b1->SetCode(15);
    EXPECT_EQ(tree->FindByCode(11), nullptr);
    EXPECT_EQ(tree->FindByCode(15), b1);

    tree->Clear();
    EXPECT_EQ(tree->FindByCode(10), nullptr);
    // Clear dropped the objects but not the rows, so the tree can be rebuilt from its own record
    // set. C is again below B1, although B1's code went from 11 to 15. Pointers taken before the
    // Clear are not used again.
    tree->Load(0, tree->DataSet());
    EXPECT_EQ(All(*tree), u"a B1 C B2 Élan Zeta"_s) << "rebuilt from the same record set";
    ASSERT_NE(tree->FindByCode(13), nullptr);
    EXPECT_EQ(tree->FindByCode(13)->GetPathText(), u"a -> B1 -> C"_s);
}

TEST_F(CategoryTreeTest, EditsChangeTheObjectsAndTheRowsAndApplyWithANullDescription)
{
    auto tree = Load();
    TCategory* c = tree->FindByCode(13);
    TCategory* zeta = tree->FindByCode(30);
    c->SetName(u"C renamed"_s);
    zeta->SetDescription(u"last"_s);
    c->MoveTo(*tree); // to the top
    // Index 0 places B2 first below Zeta, while C, moved without an index, went to the end of the
    // top level. Moves keep the given place and do not sort by name.
    tree->FindByCode(12)->MoveTo(zeta->Children(), 0);
    EXPECT_EQ(All(*tree), u"a B1 Élan Zeta B2 C renamed"_s);
    EXPECT_EQ(c->GetPathText(), u"C renamed"_s);
    EXPECT_TRUE(tree->IsModified());

    // A move into the category itself or below it is refused and changes nothing.
    TCategory* a = tree->FindByCode(10);
    // The first target is a's own list of children, the second lies one level deeper, so a check
    // of the direct level alone would let the second move through.
    for (TCategories* into : {&a->Children(), &tree->FindByCode(11)->Children()}) {
        try {
            a->MoveTo(*into);
            ADD_FAILURE() << "moved into its own subtree";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), StringResources::SCategoryCannotMoveIntoItself());
        }
    }
    EXPECT_EQ(All(*tree), u"a B1 Élan Zeta B2 C renamed"_s);

    Apply(*tree);
    EXPECT_EQ(Column(u"Name"_s, 13), QVariant(u"C renamed"_s));
    // Parent 0 in the table means the top level.
    EXPECT_EQ(Column(u"Parent"_s, 13), QVariant(0));
    EXPECT_EQ(Column(u"Parent"_s, 12), QVariant(30));
    EXPECT_EQ(Column(u"Description"_s, 30), QVariant(u"last"_s));
    EXPECT_TRUE(Column(u"Description"_s, 13).isNull()) << "a renamed category keeps its NULL description";
    EXPECT_EQ(Column(u"Parent"_s, 10), QVariant(0)) << "the refused move wrote nothing";
}

TEST_F(CategoryTreeTest, AdditionsTakeANewCodeOnlyWhenTheyHaveNone)
{
    auto tree = Load();
    TCategory* zeta = tree->FindByCode(30);
    const QVariant counter = Scalar(u"SELECT LastId FROM s_TableIDs WHERE Tablename = 'Categories'"_s);

    // The preset code 500 is kept and the counter in s_TableIDs stays where it is.
    TCategory* kept = zeta->Children().AddCategory(std::make_unique<TCategory>(500, u"Preset"_s, u"given"_s));
    EXPECT_EQ(kept->Code(), 500);
    EXPECT_EQ(Scalar(u"SELECT LastId FROM s_TableIDs WHERE Tablename = 'Categories'"_s), counter)
        << "no code was asked for";
    // Code 0 means that there is none yet, so the tree takes the next one, LastId + 1. The second
    // argument puts the category first on its level.
    TCategory* fresh = tree->AddCategory(std::make_unique<TCategory>(0, u"Fresh"_s), 0);
    EXPECT_EQ(fresh->Code(), counter.toInt() + 1);
    EXPECT_EQ(tree->GetItem(0), fresh);
    EXPECT_EQ(tree->FindByCode(500), kept);
    EXPECT_EQ(kept->GetPathText(), u"Zeta -> Preset"_s);

    Apply(*tree);
    EXPECT_EQ(Column(u"Parent"_s, 500), QVariant(30));
    EXPECT_EQ(Column(u"Description"_s, 500), QVariant(u"given"_s));
    EXPECT_EQ(Column(u"Parent"_s, fresh->Code()), QVariant(0));
    // A GUID as text has 36 characters: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(Column(u"length(GUID)"_s, fresh->Code()), QVariant(36));
    EXPECT_NE(Column(u"GUID"_s, fresh->Code()), Column(u"GUID"_s, 500));

    auto again = Load();
    // A new load sorts by name again, so Fresh moves from the first place to the one between Élan
    // and Zeta.
    EXPECT_EQ(All(*again), u"a B1 C B2 Élan Fresh Zeta Preset"_s);
}

TEST_F(CategoryTreeTest, DeletingTellsTheObserverAndRemovesTheRow)
{
    auto tree = Load();
    QList<int> told;
    tree->OnDeleting = [&](const TCategory& Category) { told << Category.Code(); };
    TCategory* b2 = tree->FindByCode(12);
    // A category is deleted through the list that owns it, as DeleteCategory looks at its own
    // level only. The pointer b2 must not be used after this.
    b2->Owner()->DeleteCategory(b2);
    tree->DeleteCategory(tree->FindByCode(13)); // not on this level: nothing
    EXPECT_EQ(told, QList<int>{12});
    EXPECT_EQ(tree->FindByCode(12), nullptr);
    EXPECT_EQ(All(*tree), u"a B1 C Élan Zeta"_s);
    Apply(*tree);
    // count(*) gives 0 for a row that is gone, where a plain column would have no row to read.
    EXPECT_EQ(Column(u"count(*)"_s, 12), QVariant(0));
    EXPECT_EQ(Column(u"count(*)"_s, 13), QVariant(1));
}

TEST_F(CategoryTreeTest, FillCategoryTreeMakesOneNodePerCategoryHoldingItsCode)
{
    struct : IBTreeViewUpdates
    {
        void BeginUpdate() override { ++Depth; }
        void EndUpdate() override
        {
            // Calls may be nested; only the one that brings Depth back to 0 counts, so a single
            // rebuild means that the whole fill ran inside one outer pair.
            if (--Depth == 0)
                ++Rebuilds;
        }
        int Depth = 0;
        int Rebuilds = 0;
    } view;
    TBTreeViewNodes nodes(&view);
    auto tree = Load();
    FillCategoryTree(nodes, *tree);
    EXPECT_EQ(view.Rebuilds, 1);

    QStringList shown;
    TTreeNodesIterator all(nodes, true, false);
    for (all.First(); !all.IsDone(); all.Next()) {
        const TBTreeViewNode* node = all.CurrentItem();
        // Caption, code and level in one text: B1:11:2 is category 11 on the second level. The top
        // level counts as 1.
        shown << u"%1:%2:%3"_s.arg(node->Caption).arg(node->Data.toInt()).arg(node->Level());
        EXPECT_EQ(node->Hint, QString());
    }
    EXPECT_EQ(shown.join(u' '), u"a:10:1 B1:11:2 C:13:3 B2:12:2 Élan:20:1 Zeta:30:1"_s);
}
