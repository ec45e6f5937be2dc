#pragma once

// The category tree: TCategory is one category, TCategories one level (the children of one category,
// or the top level). The root level owns one record set of every category row, shared by
// all levels; changes made through the model (rename, new description, move, add, delete) are made
// both in the objects and in that record set, whose change log the categories dialog sends to the
// database (TdmConnection::ApplyCategories).
//
// The objects of a tree live until the tree is cleared or rebuilt. Whatever outlives a rebuild (tree
// nodes, menu items, entries, most-used lists) keeps category codes and finds the category again with
// FindByCode on the root.

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBTreeViewNodes;
class TCategories;
class TClientDataSet;
class TdmConnection;

class TCategory final
{
public:
    explicit TCategory(int Code = 0, QString Name = {}, QString Description = {});
    ~TCategory();
    TCategory(const TCategory&) = delete;
    TCategory& operator=(const TCategory&) = delete;

    int Code() const noexcept { return FCode; } // 0 for a category not yet stored
    const QString& Name() const noexcept { return FName; }
    const QString& Description() const noexcept { return FDescription; }
    // The level that holds the category; nullptr until it is added to one.
    TCategories* Owner() const noexcept { return FOwner; }
    TCategories& Children() const noexcept { return *FChildren; }
    // The number of entries when the tree was loaded, raised by each use during the run.
    int Occurences() const noexcept { return FOccurences; }
    void SetOccurences(int Value) { FOccurences = Value; }

    // The names from the top down to this category joined by " -> ".
    QString GetPathText() const;
    // True when Category is this category's parent or a further ancestor.
    bool IsDescendantOf(const TCategory* Category) const;
    // Loads the children level from DataSet (TCategories::Load with this category's code).
    void LoadChildren(TClientDataSet* DataSet);

    // The code alone; the record set is not touched.
    void SetCode(int Code);
    // The field, then the record set's row of this code ("name" / "Description"), when there is one.
    void SetName(const QString& Name);
    void SetDescription(const QString& Value);
    // Takes the category out of its level (not freed) and inserts it into NewOwner at Index (-1
    // appends), then sets the row's "Parent" to the code of NewOwner's parent category (0 at the top).
    // Moving a category into itself or its own subtree raises Exception and changes nothing.
    void MoveTo(TCategories& NewOwner, int Index = -1);

private:
    friend class TCategories;
    // The row of this category in the tree's record set, as the current record; nullptr when none.
    TClientDataSet* LocateRow() const;
    void SetField(const QString& FieldName, const QString& Value);

    int FCode;
    QString FName;
    QString FDescription;
    TCategories* FOwner = nullptr;
    std::unique_ptr<TCategories> FChildren;
    int FOccurences = 0;
};

// One level of the tree. The root level (no parent category) is made with the gateway it fetches the
// categories and new record codes through; a category's children level belongs to that category.
class TCategories final
{
public:
    // A root level: empty until Load.
    explicit TCategories(TdmConnection* Connection = nullptr);
    // The children level of Parent.
    explicit TCategories(TCategory& Parent);
    // Frees the categories and, at the root, the record set when it was fetched here.
    ~TCategories();
    TCategories(const TCategories&) = delete;
    TCategories& operator=(const TCategories&) = delete;

    // The category whose children this level holds; nullptr at the top.
    TCategory* Parent() const noexcept { return FParent; }
    // The top level of the tree this level belongs to (itself at the top).
    TCategories& Root();
    const TCategories& Root() const;
    // The record set of the whole tree (the root's); nullptr before the first Load.
    TClientDataSet* DataSet() const;

    int Count() const noexcept { return int(FItems.size()); }
    TCategory* GetItem(int Index) const; // nullptr outside 0 .. Count() - 1
    int IndexOf(const TCategory* Category) const;

    // Adds the categories of ParentCode to this level, by name, each with its whole subtree. Without a
    // DataSet (root only): fetches the categories of ParentCode through the gateway (0: all of them)
    // into a record set of its own. The rows are read in one pass, so the load is linear in the number
    // of categories. A fetch that fails raises and leaves the level as it was.
    void Load(int ParentCode, TClientDataSet* DataSet);
    // The category of that code in this level or below (pre-order: the first one); nullptr when none.
    // On the root it searches the whole tree through an index kept by the tree.
    TCategory* FindByCode(int Code) const;
    TCategory* LocateByCode(int Code) const { return FindByCode(Code); }

    // Inserts Category at Index (-1 appends); a category of code 0 gets a new code from the gateway
    // first ("categories"; a failure raises and adds nothing). Then a row is appended to the record set:
    // code, a new GUID, name, Description and the parent code (0 at the top). Answers the category.
    TCategory* AddCategory(std::unique_ptr<TCategory> Category, int Index = -1);
    // Deletes the category's row from the record set, tells the root's deletion observer, then removes
    // the category from this level, which frees it. Rows of its sub-categories are not touched.
    void DeleteCategory(TCategory* Category);
    // Takes Category out of this level without freeing it; nullptr when it is not here.
    std::unique_ptr<TCategory> Extract(TCategory* Category);
    // Takes Category into this level at Index (-1 appends).
    void Insert(std::unique_ptr<TCategory> Category, int Index = -1);
    // Frees every category of this level with its subtree.
    void Clear();
    // The record set has an unposted change or a change log.
    bool IsModified() const;

    // Told (on the root) with each category DeleteCategory is about to free.
    std::function<void(const TCategory&)> OnDeleting;

private:
    friend class TCategory;
    struct TRow;
    using TRowsByParent = QHash<int, std::vector<TRow>>;
    // The rows of DataSet grouped by parent code, each group by name: the one pass over the record set.
    static TRowsByParent ReadRowsByParent(TClientDataSet& DataSet);
    // Appends the categories of ParentCode with their subtrees; a code met twice is skipped, so rows
    // whose parents form a loop cannot make the tree endless.
    void Build(int ParentCode, const TRowsByParent& Rows, QSet<int>& Visited);
    TdmConnection* Connection() const;
    void InvalidateIndex();

    TCategory* FParent = nullptr;
    TdmConnection* FConnection = nullptr;          // root only
    std::unique_ptr<TClientDataSet> FOwnedDataSet; // root only: fetched by Load
    TClientDataSet* FDataSet = nullptr;            // root only
    std::vector<std::unique_ptr<TCategory>> FItems;
    // Root only: code -> first category of that code in pre-order, rebuilt after a change of the tree.
    mutable std::unique_ptr<QHash<int, TCategory*>> FCodeIndex;
};

// Walks categories: First, Next, IsDone, CurrentItem.
class ICategoryIterator
{
public:
    virtual ~ICategoryIterator() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() const = 0;
    virtual TCategory* CurrentItem() const = 0;
};

// Over the categories of one level.
class TCateroryIterator final : public ICategoryIterator
{
public:
    explicit TCateroryIterator(const TCategories& Categories) : FCategories(Categories) {}
    void First() override { FIndex = 0; }
    void Next() override { ++FIndex; }
    bool IsDone() const override { return FIndex >= FCategories.Count(); }
    TCategory* CurrentItem() const override { return FCategories.GetItem(FIndex); }

private:
    const TCategories& FCategories;
    int FIndex = 0;
};

// Over a level and everything below it, in pre-order (each category immediately followed by its
// subtree), collected when the iterator is made: later changes of the tree are not seen.
class TCateroryRecursiveIterator final : public ICategoryIterator
{
public:
    explicit TCateroryRecursiveIterator(const TCategories& Categories);
    void First() override { FIndex = 0; }
    void Next() override { ++FIndex; }
    bool IsDone() const override { return FIndex >= int(FItems.size()); }
    TCategory* CurrentItem() const override;

private:
    std::vector<TCategory*> FItems;
    int FIndex = 0;
};

// One tree node per category of Categories and below, in list order (by name), under the view's root
// list Nodes: caption the name, no hint, data the category code. One update bracket of the view.
void FillCategoryTree(TBTreeViewNodes& Nodes, const TCategories& Categories);
