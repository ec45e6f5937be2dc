#pragma once

#include "Sorting.h"

#include <QList>

class TCategories;
class TCategory;
class TdmMain;

// The categories the category menu lists first: the most recently used ones (newest first, stored per
// user in the settings) and the most common ones (most entries first, counted from the tree). Both are
// lists of category codes, at most FMostUsedCategoriesShown long (a limit below 1 counts as 1); the
// menu reads the list of the method FMostUsedCategoriesMethod (0 recent, any other common).
class TMostUsedCategories final
{
public:
    // The tree and the settings are those of Main.
    explicit TMostUsedCategories(const TdmMain& Main) : FMain(Main) {}

    // The category's count + 1, then it joins both lists and the common list is sorted again.
    // Nothing for a code the tree does not hold.
    void UseCategory(int CategoryCode);
    // The current list.
    int Count() const;
    TCategory* GetItem(int Index) const;
    // One list; nullptr outside it or for a code the tree no longer holds.
    TCategory* GetMostUsed(int Index) const;
    TCategory* GetRecent(int Index) const;
    const QList<int>& MostUsedCodes() const noexcept { return FMostUsed; }
    const QList<int>& RecentCodes() const noexcept { return FRecent; }
    // RebuildMostUsed, then LoadRecent.
    void Load();
    // The common list anew: the N most used categories without children of the whole tree.
    void RebuildMostUsed();
    // The recent list from the settings: stored codes the tree does not hold are skipped; of more
    // than N, the first N found stay. Settings errors raise.
    void LoadRecent();
    // Stores the recent list, newest first, as codes joined by commas. Settings errors raise.
    void SaveRecent() const;
    // Takes the code out of both lists (a category being deleted).
    void RemoveCategory(int CategoryCode);

private:
    // Main's tree; nullptr until it is made.
    const TCategories* CategoryTree() const;
    int Limit() const;
    void AddToRecent(int CategoryCode);
    void AddToMostUsed(const TCategory& Category);
    void SortMostUsed();
    TCategory* Find(int CategoryCode) const;
    TCategory* ItemOf(const QList<int>& List, int Index) const;

    const TdmMain& FMain;
    QList<int> FRecent;
    QList<int> FMostUsed;
};

// Sorts a list of category codes by the categories' counts, highest first, with the library's shell
// sort (codes the tree does not hold count 0).
class TCategorySorterByOccurence final : public ISortableList
{
public:
    TCategorySorterByOccurence(QList<int>& List, const TCategories& Tree) : FList(List), FTree(Tree) {}
    int Compare(int I, int J) override;
    void Exchange(int I, int J) override;
    int Low() override { return 0; }
    int High() override { return int(FList.size()) - 1; }

private:
    int OccurencesAt(int Index) const;
    QList<int>& FList;
    const TCategories& FTree;
};
