/*
 * Keeps the category tree in memory and in step with a record set of its rows. Levels and
 * categories alternate: a level owns its categories, and each category owns the level below it,
 * with plain pointers leading back up. The record set, the connection and the index by code are
 * held by the top level, and lower levels reach them by climbing. Load turns the flat rows into
 * the tree; later edits change the tree and then post the same change to the matching row. A
 * change of structure or code drops the index, which the next FindByCode rebuilds.
 */
#include "engine/Categories.h"

#include "BTreeViewNodes.h"
#include "GenLib.h"
#include "OwnedList.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "engine/EngineSupport.h"

#include "dataset/ClientDataSet.h"
#include "db/TextFold.h"

#include <algorithm>

using namespace EngineSupport;
namespace {
// The columns of the categories record set (TdmConnection::FetchCategories), matched ignoring case.
namespace CategoryFields {
const QString Code = Schema::Categories::Code;
const QString Guid = Schema::Categories::Guid;
const QString Name = Schema::Categories::Name;
const QString Description = Schema::Categories::Description;
const QString Parent = Schema::Categories::Parent;
const QString Occurences = Schema::Categories::Occurences;
} // namespace CategoryFields

// The counter of category codes.
const QString CategoriesTable = QStringLiteral("categories");

// The level that holds Level's parent category; nullptr above the top (or for a category not in a tree).
TCategories* LevelAbove(const TCategories& Level)
{
    // One step up passes through two links: from the level to its parent category, then to the
    // level owning that category.
    return Level.Parent() ? Level.Parent()->Owner() : nullptr;
}
} // namespace

// One category record, copied out of the record set so that the levels can be sorted and built
// without moving its cursor.
struct TCategories::TRow
{
    int Code;
    QString Name;
    QString Description;
    int Occurences;
};

// --- TCategory -------------------------------------------------------------------------------------------

TCategory::TCategory(int Code, QString Name, QString Description)
    : FCode(Code), FName(std::move(Name)), FDescription(std::move(Description)),
      FChildren(std::make_unique<TCategories>(*this))
{
}

TCategory::~TCategory() = default;

QString TCategory::GetPathText() const
{
    QStringList names;
    // Climbs from this category to the top and puts each name in front, so C below B below A gives
    // "A -> B -> C". A category outside a tree gives its own name only.
    for (const TCategory* c = this; c; c = c->FOwner ? c->FOwner->Parent() : nullptr)
        names.prepend(c->FName);
    return names.join(QStringLiteral(" -> "));
}

bool TCategory::IsDescendantOf(const TCategory* Category) const
{
    if (!Category)
        return false;
    // The climb starts at the parent, so a category is not its own descendant; MoveTo tests that
    // case separately.
    for (const TCategory* c = FOwner ? FOwner->Parent() : nullptr; c;
         c = c->FOwner ? c->FOwner->Parent() : nullptr)
        if (c == Category)
            return true;
    return false;
}

void TCategory::LoadChildren(TClientDataSet* DataSet)
{
    FChildren->Load(FCode, DataSet);
}

void TCategory::SetCode(int Code)
{
    FCode = Code;
    // The index is keyed by code, so the old key must go. The record is not changed here, and
    // LocateRow searches by the new code from now on.
    if (FOwner)
        FOwner->InvalidateIndex();
}

// Returns the tree's record set positioned on this category's record, or nullptr when the category
// is outside a tree, the set is missing or closed, or no record has the code. The result is the
// shared set itself, so it must be used before anything moves its cursor.
TClientDataSet* TCategory::LocateRow() const
{
    TClientDataSet* rows = FOwner ? FOwner->DataSet() : nullptr;
    if (!rows || !rows->Active())
        return nullptr;
    return rows->Locate(CategoryFields::Code, FCode) ? rows : nullptr;
}

void TCategory::SetField(const QString& FieldName, const QString& Value)
{
    // Without a record the change stays in memory only, and no error is raised.
    if (TClientDataSet* row = LocateRow()) {
        row->Edit();
        row->FieldByName(FieldName)->SetAsString(Value);
        row->Post();
    }
}

void TCategory::SetName(const QString& Name)
{
    FName = Name;
    SetField(CategoryFields::Name, Name);
}

void TCategory::SetDescription(const QString& Value)
{
    FDescription = Value;
    SetField(CategoryFields::Description, Value);
}

void TCategory::MoveTo(TCategories& NewOwner, int Index)
{
    TCategory* newParent = NewOwner.Parent();
    // Both tests come before the extraction, so a refused move leaves the tree as it was. Putting
    // a category below itself would cut the branch off from the top and make it own itself.
    if (newParent == this || (newParent && newParent->IsDescendantOf(this)))
        throw Exception(StringResources::SCategoryCannotMoveIntoItself());
    if (!FOwner)
        throw Exception(QStringLiteral("Only a category of the tree can be moved."));
    // The category leaves its old level before Insert runs, so within one level Index counts the
    // items without it.
    NewOwner.Insert(FOwner->Extract(this), Index);
    // Located only after the insertion, because Extract clears FOwner and the record set is
    // reached through it. A move to the top level stores parent code 0.
    if (TClientDataSet* row = LocateRow()) {
        row->Edit();
        row->FieldByName(CategoryFields::Parent)->SetAsInteger(newParent ? newParent->FCode : 0);
        row->Post();
    }
}

// --- TCategories -----------------------------------------------------------------------------------------

TCategories::TCategories(TdmConnection* Connection) : FConnection(Connection) {}

TCategories::TCategories(TCategory& Parent) : FParent(&Parent) {}

TCategories::~TCategories() = default;

TCategories& TCategories::Root()
{
    TCategories* level = this;
    while (TCategories* above = LevelAbove(*level))
        level = above;
    return *level;
}

const TCategories& TCategories::Root() const
{
    // The other overload only follows pointers and changes nothing, so casting const away here is
    // harmless.
    return const_cast<TCategories*>(this)->Root();
}

TClientDataSet* TCategories::DataSet() const
{
    return Root().FDataSet;
}

TdmConnection* TCategories::Connection() const
{
    return Root().FConnection;
}

void TCategories::InvalidateIndex()
{
    // The index exists at the top level only, so a change at any depth has to be reported there.
    Root().FCodeIndex.reset();
}

TCategory* TCategories::GetItem(int Index) const
{
    return OwnedAt(FItems, Index);
}

int TCategories::IndexOf(const TCategory* Category) const
{
    return IndexOfOwned(FItems, Category);
}

TCategories::TRowsByParent TCategories::ReadRowsByParent(TClientDataSet& DataSet)
{
    // One pass groups the rows by parent code, so Build finds the children of a category with one
    // lookup instead of a scan of the records.
    TRowsByParent rows;
    if (!DataSet.Active())
        return rows;
    const TField* code = DataSet.FieldByName(CategoryFields::Code);
    const TField* parent = DataSet.FieldByName(CategoryFields::Parent);
    const TField* name = DataSet.FieldByName(CategoryFields::Name);
    const TField* description = DataSet.FieldByName(CategoryFields::Description);
    // FindField lets this column be absent, and the count is then 0; the other columns are fetched
    // with FieldByName.
    const TField* occurences = DataSet.FindField(CategoryFields::Occurences);
    rows.reserve(DataSet.RecordCount());
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
        rows[parent->AsInteger()].push_back({code->AsInteger(), name->AsString(), description->AsString(),
                                             occurences ? occurences->AsInteger() : 0});
    DataSet.First();
    // Each level by name, letter case and accents ignored; equal names keep the records' order. Sorted
    // level by level: the levels are small, an index over the whole record set costs more.
    for (std::vector<TRow>& level : rows)
        std::stable_sort(level.begin(), level.end(),
                         [](const TRow& A, const TRow& B) { return TextFold::Compare(A.Name, B.Name) < 0; });
    return rows;
}

void TCategories::Build(int ParentCode, const TRowsByParent& Rows, QSet<int>& Visited)
{
    const auto group = Rows.constFind(ParentCode);
    if (group == Rows.cend())
        return;
    // Items already in the level are kept, and only those added by this call are descended into.
    const size_t first = FItems.size();
    for (const TRow& row : *group) {
        // Each code is placed once per load, which also ends loops in the data. With rows 1 under
        // 0, 2 under 1 and 1 under 2, the second row of code 1 is skipped and the recursion stops.
        if (Visited.contains(row.Code))
            continue;
        Visited.insert(row.Code);
        auto category = std::make_unique<TCategory>(row.Code, row.Name, row.Description);
        category->FOccurences = row.Occurences;
        category->FOwner = this;
        FItems.push_back(std::move(category));
    }
    for (size_t i = first; i < FItems.size(); ++i)
        FItems[i]->FChildren->Build(FItems[i]->FCode, Rows, Visited);
}

void TCategories::Load(int ParentCode, TClientDataSet* DataSet)
{
    std::unique_ptr<TClientDataSet> fetched;
    TClientDataSet* source = DataSet;
    // The rows come from the given record set if there is one. Otherwise the top level fetches
    // them from the database, and a lower level reuses the record set the tree already has.
    if (!source && !FParent) {
        TdmConnection* connection = Connection();
        if (!connection)
            throw Exception(QStringLiteral("The category tree has no database to load from."));
        fetched = std::make_unique<TClientDataSet>();
        fetched->SetData(connection->FetchCategories(ParentCode).value(0).value<TDataPacket>());
        source = fetched.get();
    }
    if (!source)
        source = this->DataSet();
    if (!source)
        return;

    const TRowsByParent rows = ReadRowsByParent(*source);
    // Only a load at the top level changes which record set the tree writes to. A fetched set
    // becomes the tree's own; a set passed in is merely pointed to and must outlive that use. The
    // comparison keeps the tree's own set alive when it is the one passed in.
    if (!FParent) {
        if (fetched)
            FOwnedDataSet = std::move(fetched);
        else if (source != FOwnedDataSet.get())
            FOwnedDataSet.reset();
        FDataSet = source;
    }
    // The categories above this level are never loaded again below it.
    QSet<int> visited;
    for (const TCategory* c = FParent; c; c = c->FOwner ? c->FOwner->Parent() : nullptr)
        visited.insert(c->FCode);
    Build(ParentCode, rows, visited);
    InvalidateIndex();
}

TCategory* TCategories::FindByCode(int Code) const
{
    const TCategories& root = Root();
    // Built on the first lookup after a change, always over the whole tree, so that lookups from
    // different levels share it.
    if (!root.FCodeIndex) {
        auto index = std::make_unique<QHash<int, TCategory*>>();
        TCateroryRecursiveIterator all(root);
        for (all.First(); !all.IsDone(); all.Next())
            index->insert(all.CurrentItem()->Code(), all.CurrentItem()); // the first one stays
        root.FCodeIndex = std::move(index);
    }
    TCategory* found = root.FCodeIndex->value(Code, nullptr);
    if (!found || &root == this)
        return found;
    // The index covers the whole tree, so a hit counts only if climbing from it reaches this
    // level.
    for (const TCategories* level = found->Owner(); level; level = LevelAbove(*level))
        if (level == this)
            return found;
    // Not below this level (or a category of the same code comes first elsewhere): look here.
    TCateroryRecursiveIterator below(*this);
    for (below.First(); !below.IsDone(); below.Next())
        if (below.CurrentItem()->Code() == Code)
            return below.CurrentItem();
    return nullptr;
}

TCategory* TCategories::AddCategory(std::unique_ptr<TCategory> Category, int Index)
{
    if (!Category)
        return nullptr;
    // Code 0 marks a new category, which takes its code from the database counter. This happens
    // before the insertion, so a failure leaves the tree unchanged.
    if (Category->FCode == 0) {
        TdmConnection* connection = Connection();
        if (!connection)
            throw Exception(QStringLiteral("The category tree has no database for new codes."));
        Category->FCode = connection->GetNextRecordId(CategoriesTable);
    }
    // The pointer is kept because the next line moves ownership into the level; the caller gets it
    // back without owning it.
    TCategory* added = Category.get();
    Insert(std::move(Category), Index);
    TClientDataSet* rows = DataSet();
    if (rows && rows->Active()) {
        rows->Append();
        rows->FieldByName(CategoryFields::Code)->SetAsInteger(added->FCode);
        rows->FieldByName(CategoryFields::Guid)->SetAsString(NewGuidText());
        rows->FieldByName(CategoryFields::Name)->SetAsString(added->FName);
        rows->FieldByName(CategoryFields::Description)->SetAsString(added->FDescription);
        rows->FieldByName(CategoryFields::Parent)->SetAsInteger(FParent ? FParent->FCode : 0);
        rows->Post();
    }
    return added;
}

void TCategories::DeleteCategory(TCategory* Category)
{
    if (IndexOf(Category) < 0)
        return;
    // The record is found through the owner and OnDeleting is handed a category still in its
    // place, so both steps precede the extraction. The last step frees the category with its whole
    // branch.
    if (TClientDataSet* row = Category->LocateRow())
        row->Delete();
    if (const auto& told = Root().OnDeleting)
        told(*Category);
    Extract(Category).reset();
}

std::unique_ptr<TCategory> TCategories::Extract(TCategory* Category)
{
    // Gives nullptr when the category is not directly in this level. Otherwise the caller owns the
    // branch, whose record is left untouched.
    std::unique_ptr<TCategory> taken = TakeOwned(FItems, Category);
    if (!taken)
        return nullptr;
    taken->FOwner = nullptr;
    InvalidateIndex();
    return taken;
}

void TCategories::Insert(std::unique_ptr<TCategory> Category, int Index)
{
    if (!Category)
        return;
    // Changes the tree only; AddCategory and MoveTo write the record themselves afterwards.
    Category->FOwner = this;
    InsertOwned(FItems, std::move(Category), Index);
    InvalidateIndex();
}

void TCategories::Clear()
{
    FItems.clear();
    // The index holds plain pointers to the freed categories, so it must not survive them.
    InvalidateIndex();
}

bool TCategories::IsModified() const
{
    const TClientDataSet* rows = DataSet();
    // Asks about the record set of the whole tree, whichever level is called: either an edit not
    // yet posted or posted changes still counted as pending.
    return rows && rows->Active() && (rows->Modified() || rows->ChangeCount() > 0);
}

// --- iterators -------------------------------------------------------------------------------------------

namespace {
void CollectPreOrder(const TCategories& Level, std::vector<TCategory*>& Items)
{
    for (int i = 0; i < Level.Count(); ++i) {
        TCategory* category = Level.GetItem(i);
        // A category comes before its sub-categories: A with child B, followed by C, gives A, B,
        // C.
        Items.push_back(category);
        CollectPreOrder(category->Children(), Items);
    }
}

void AddCategoryNodes(TBTreeViewNodes& Nodes, const TCategories& Categories)
{
    for (int i = 0; i < Categories.Count(); ++i) {
        const TCategory* category = Categories.GetItem(i);
        TBTreeViewNode* node = Nodes.Add(category->Name(), QString(), category->Code());
        AddCategoryNodes(node->Children(), category->Children());
    }
}

} // namespace

TCateroryRecursiveIterator::TCateroryRecursiveIterator(const TCategories& Categories)
{
    // The pointers are gathered once, at construction. Categories added later are not visited, and
    // deleting one during the walk leaves its pointer dangling.
    CollectPreOrder(Categories, FItems);
}

TCategory* TCateroryRecursiveIterator::CurrentItem() const
{
    // Answers nullptr outside the list, which also covers an empty tree.
    return FIndex >= 0 && FIndex < int(FItems.size()) ? FItems[size_t(FIndex)] : nullptr;
}

void FillCategoryTree(TBTreeViewNodes& Nodes, const TCategories& Categories)
{
    // The guard lives until the function returns, so it spans the whole recursive fill. Nodes
    // already present are not removed here.
    TTreeViewUpdate update(Nodes.View());
    AddCategoryNodes(Nodes, Categories);
}
