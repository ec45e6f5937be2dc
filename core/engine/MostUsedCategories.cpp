/*
 * Keeps two short lists of category codes, one by recency and one by use count, and answers menu
 * requests from whichever the configured method selects. UseCategory feeds both lists, Load fills
 * them from the tree and the settings, and SaveRecent writes back the recent one. The lists hold
 * codes rather than pointers, so each read looks the category up in the current tree and can yield
 * nullptr. The sorter at the end reorders the common list in place through the library's shell
 * sort.
 */
#include "engine/MostUsedCategories.h"

#include "BTreeViewNodes.h"
#include "GenLib.h"
#include "OwnedList.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/FileLists.h"
#include "engine/OpenEntries.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <algorithm>
#include <vector>

using namespace EngineSupport;
namespace {
// LoadRecent and SaveRecent share this value name; changing it would leave lists already stored
// unread.
const QString RecentCategoriesValue = QStringLiteral("Recent categories used");

ISettingsManager& SettingsStore()
{
    if (!SettingsManager)
        throw Exception(QStringLiteral("The settings store does not exist."));
    return *SettingsManager;
}

} // namespace

const TCategories* TMostUsedCategories::CategoryTree() const
{
    return FMain.Categories();
}

int TMostUsedCategories::Limit() const
{
    // The lists hold at least one category whatever the settings say.
    return std::max(1, FMain.FMostUsedCategoriesShown);
}

TCategory* TMostUsedCategories::Find(int CategoryCode) const
{
    const TCategories* tree = CategoryTree();
    return tree ? tree->FindByCode(CategoryCode) : nullptr;
}

// The index is checked before the code is looked up, so a position outside the list and a code
// gone from the tree both give nullptr.
TCategory* TMostUsedCategories::ItemOf(const QList<int>& List, int Index) const
{
    if (Index < 0 || Index >= List.size())
        return nullptr;
    const TCategories* tree = CategoryTree();
    return tree ? tree->FindByCode(List[Index]) : nullptr;
}

void TMostUsedCategories::UseCategory(int CategoryCode)
{
    TCategory* category = Find(CategoryCode);
    if (!category)
        return;
    // The count goes up first because AddToMostUsed compares it to find the category's place.
    category->SetOccurences(category->Occurences() + 1);
    AddToRecent(CategoryCode);
    AddToMostUsed(*category);
    // A category already in the common list is not moved by AddToMostUsed, so its higher count
    // takes effect only through this sort.
    SortMostUsed();
}

// Tests the method exactly as GetItem does, so that indexes below Count fall in the list GetItem
// reads.
int TMostUsedCategories::Count() const
{
    return int(FMain.FMostUsedCategoriesMethod != 0 ? FMostUsed.size() : FRecent.size());
}

TCategory* TMostUsedCategories::GetItem(int Index) const
{
    return FMain.FMostUsedCategoriesMethod != 0 ? GetMostUsed(Index) : GetRecent(Index);
}

TCategory* TMostUsedCategories::GetMostUsed(int Index) const
{
    return ItemOf(FMostUsed, Index);
}

TCategory* TMostUsedCategories::GetRecent(int Index) const
{
    return ItemOf(FRecent, Index);
}

void TMostUsedCategories::AddToRecent(int CategoryCode)
{
    // A code already listed only moves to the front, so nothing need drop out. With a limit of 3,
    // using 8 turns 5,8,2 into 8,5,2; using 9 then drops 2 and gives 9,8,5.
    if (!FRecent.removeOne(CategoryCode))
        while (FRecent.size() >= Limit())
            FRecent.removeLast();
    FRecent.prepend(CategoryCode);
}

void TMostUsedCategories::AddToMostUsed(const TCategory& Category)
{
    if (FMostUsed.contains(Category.Code()))
        return;
    // The list is kept in order, most used first: the category goes before the first one used less,
    // and the least used one beyond the limit drops out.
    for (int i = 0; i < FMostUsed.size(); ++i) {
        const TCategory* item = Find(FMostUsed[i]);
        // The comparison is strict, so a category used as often as a listed one goes after it. A
        // listed code the tree does not hold gives way to the new one.
        if (!item || item->Occurences() < Category.Occurences()) {
            FMostUsed.insert(i, Category.Code());
            while (FMostUsed.size() > Limit())
                FMostUsed.removeLast();
            return;
        }
    }
    if (FMostUsed.size() < Limit())
        FMostUsed.append(Category.Code());
}

void TMostUsedCategories::SortMostUsed()
{
    const TCategories* tree = CategoryTree();
    if (FMostUsed.isEmpty() || !tree)
        return;
    TCategorySorterByOccurence sorter(FMostUsed, *tree);
    ShellSortList(sorter);
}

void TMostUsedCategories::RebuildMostUsed()
{
    FMostUsed.clear();
    const TCategories* tree = CategoryTree();
    if (!tree)
        return;
    // The leaves most used first, those used as often in the tree's order, as many as the list holds:
    // one sort of the leaves, where adding them one by one would walk the list for each.
    std::vector<const TCategory*> leaves;
    TCateroryRecursiveIterator categories(*tree);
    for (categories.First(); !categories.IsDone(); categories.Next()) {
        const TCategory* category = categories.CurrentItem();
        if (category->Children().Count() == 0)
            leaves.push_back(category);
    }
    std::stable_sort(leaves.begin(), leaves.end(), [](const TCategory* A, const TCategory* B) {
        return A->Occurences() > B->Occurences();
    });
    // Taking the smaller size means resize only cuts: 12 leaves with a limit of 5 leave 5, and 3
    // leaves stay 3, with no null pointers added.
    leaves.resize(std::min(leaves.size(), size_t(Limit())));
    for (const TCategory* leaf : leaves)
        if (!FMostUsed.contains(leaf->Code()))
            FMostUsed.append(leaf->Code());
    SortMostUsed();
}

void TMostUsedCategories::LoadRecent()
{
    FRecent.clear();
    ISettingsManager& store = SettingsStore();
    QString text;
    // The key is opened and read within one settings update; the text is parsed after it has
    // ended.
    InSettingsUpdate(store, [&] {
        store.UseThisUserAllComputers();
        store.OpenKey(MostUsedCategoriesKey());
        text = store.ReadString(RecentCategoriesValue, QString(), OpenedSettingsKey);
    });
    QList<int> codes;
    CommaTextToIntList(text, codes);
    // Added from the oldest, so that the newest ends in front: of more than the limit, the first stay.
    for (qsizetype i = codes.size() - 1; i >= 0; --i)
        if (Find(codes[i]))
            AddToRecent(codes[i]);
}

void TMostUsedCategories::SaveRecent() const
{
    ISettingsManager& store = SettingsStore();
    InSettingsUpdate(store, [&] {
        store.UseThisUserAllComputers();
        store.OpenKey(MostUsedCategoriesKey());
        store.WriteString(RecentCategoriesValue, IntListToCommaText(FRecent), OpenedSettingsKey);
    });
}

void TMostUsedCategories::Load()
{
    // The common list needs no settings, so it is already rebuilt if LoadRecent raises.
    RebuildMostUsed();
    LoadRecent();
}

void TMostUsedCategories::RemoveCategory(int CategoryCode)
{
    FRecent.removeAll(CategoryCode);
    FMostUsed.removeAll(CategoryCode);
}

int TCategorySorterByOccurence::OccurencesAt(int Index) const
{
    const TCategory* category = FTree.FindByCode(FList[Index]);
    return category ? category->Occurences() : 0;
}

int TCategorySorterByOccurence::Compare(int I, int J)
{
    const int i = OccurencesAt(I);
    const int j = OccurencesAt(J);
    return i > j ? -1 : (i < j ? 1 : 0);
}

void TCategorySorterByOccurence::Exchange(int I, int J)
{
    FList.swapItemsAt(I, J);
}
