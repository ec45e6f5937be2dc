/*
 * Models a document store on the client: a tree of categories mirrored in a client data set, the
 * files of an entry on disk and as stored rows, the entry with its pending edits, the open
 * editors, and the capture of drops and pastes as files. A command checks rights, looks for the
 * entry among the open ones, else loads it into a working folder named after its code, then
 * changes files, rescans and saves. Saving stores the selected files, so a scan and a selection
 * must come before it. Entries travel as raw pointers into ShowEntry and CloseOpenEntry, which
 * take them over. Settings, category tree and connection are reached through the global dmMain.
 */
#include "EngineVL.h"

#include "BTreeViewNodes.h"
#include "FileOp.h"
#include "GenLib.h"
#include "IUiServices.h"
#include "OwnedList.h"
#include "ShellUtils.h"
#include "StrLib.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "shell/DesktopOpen.h"
#include "shell/DropComboTarget.h"
#include "shell/FileOperations.h"
#include "shell/FolderWatcher.h"
#include "system/Charsets.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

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

// The order in which a level's categories are read: by parent, then by name.
const QString LoadOrder = QStringLiteral("%1;%2").arg(CategoryFields::Parent, CategoryFields::Name);
// The counter of category codes.
const QString CategoriesTable = QStringLiteral("categories");

// The level that holds Level's parent category; nullptr above the top (or for a category not in a tree).
TCategories* LevelAbove(const TCategories& Level)
{
    return Level.Parent() ? Level.Parent()->Owner() : nullptr;
}
} // namespace

// One category as plain values. The rows are copied out of the data set in one pass, so that Build
// can recurse without depending on the set's cursor.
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

// Climbs from this category to the top and puts each name in front, so the topmost comes first: C
// below B below A gives "A -> B -> C". A category in no list gives just its own name.
QString TCategory::GetPathText() const
{
    QStringList names;
    for (const TCategory* c = this; c; c = c->FOwner ? c->FOwner->Parent() : nullptr)
        names.prepend(c->FName);
    return names.join(QStringLiteral(" -> "));
}

// The climb starts at the parent, so a category is not its own descendant; MoveTo tests that case
// separately. A null argument gives false.
bool TCategory::IsDescendantOf(const TCategory* Category) const
{
    if (!Category)
        return false;
    for (const TCategory* c = FOwner ? FOwner->Parent() : nullptr; c;
         c = c->FOwner ? c->FOwner->Parent() : nullptr)
        if (c == Category)
            return true;
    return false;
}

// The child level has a parent, so Load does not fetch from the database for it: without a data
// set it reads the one the tree already holds. The categories read are appended to those the level
// has.
void TCategory::LoadChildren(TClientDataSet* DataSet)
{
    FChildren->Load(FCode, DataSet);
}

// The lookup table on the root maps codes to categories, so a new code makes it stale and it has
// to be dropped. A category in no list has no table to reset.
void TCategory::SetCode(int Code)
{
    FCode = Code;
    if (FOwner)
        FOwner->InvalidateIndex();
}

// Moves the cursor of the data set shared by the whole tree onto this category's row and returns
// that set, ready for an edit or a delete. The set is found through the owner, so a category taken
// out of its list gets nullptr, as does one whose set is closed or lacks the code.
TClientDataSet* TCategory::LocateRow() const
{
    TClientDataSet* rows = FOwner ? FOwner->DataSet() : nullptr;
    if (!rows || !rows->Active())
        return nullptr;
    return rows->Locate(CategoryFields::Code, FCode) ? rows : nullptr;
}

// Without a row this does nothing, and the value lives on in the object alone. With one, the
// change is posted to the client data set, where IsModified can see it; it is not sent to the
// database here.
void TCategory::SetField(const QString& FieldName, const QString& Value)
{
    if (TClientDataSet* row = LocateRow()) {
        row->Edit();
        row->FieldByName(FieldName)->SetAsString(Value);
        row->Post();
    }
}

// The siblings are not put in order again: the order by name is applied when a level is loaded,
// not when a name changes.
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

// Moves the category with everything below it and then writes the new parent to its row. Both
// refusals come before the category is taken out, so an exception leaves the tree as it was.
void TCategory::MoveTo(TCategories& NewOwner, int Index)
{
    TCategory* newParent = NewOwner.Parent();
    // A category placed in its own child level, or in a level further down, would own itself and
    // be cut off from the root.
    if (newParent == this || (newParent && newParent->IsDescendantOf(this)))
        throw Exception(StringResources::SCategoryCannotMoveIntoItself());
    if (!FOwner)
        throw Exception(QStringLiteral("Only a category of the tree can be moved."));
    // Extract runs before Insert, so within one level Index counts positions in the list without
    // the moved category: in A, B, C, moving A to index 1 means between B and C.
    NewOwner.Insert(FOwner->Extract(this), Index);
    // The row can be located now, since the category has an owner again and through it the tree's
    // data set. The code 0 stands for the top level.
    if (TClientDataSet* row = LocateRow()) {
        row->Edit();
        row->FieldByName(CategoryFields::Parent)->SetAsInteger(newParent ? newParent->FCode : 0);
        row->Post();
    }
}

// --- TCategories -----------------------------------------------------------------------------------------

TCategories::TCategories(TdmConnection* Connection) : FConnection(Connection) {}

// A child level knows its parent category and nothing more about the tree. Data set, connection
// and code table are kept on the top level and reached through Root().
TCategories::TCategories(TCategory& Parent) : FParent(&Parent) {}

TCategories::~TCategories() = default;

// Climbs until no level lies above. Below a category that has been taken out of its list the climb
// ends at that category's own child level, which then acts as the root.
TCategories& TCategories::Root()
{
    TCategories* level = this;
    while (TCategories* above = LevelAbove(*level))
        level = above;
    return *level;
}

const TCategories& TCategories::Root() const
{
    // The cast is harmless to constness: the other Root() follows pointers and changes nothing.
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

// One table serves the whole tree, so a change at any depth resets it on the root. FindByCode
// builds it anew at the next lookup.
void TCategories::InvalidateIndex()
{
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

// Groups the rows by parent code in a single pass, so that Build finds the children of a category
// by one hash lookup. Rows 1 (parent 0), 2 (parent 1) and 3 (parent 1) become 0: [1] and 1: [2,
// 3]. Within a group the rows keep the order set by LoadOrder, by name. A closed data set gives no
// groups.
TCategories::TRowsByParent TCategories::ReadRowsByParent(TClientDataSet& DataSet)
{
    TRowsByParent rows;
    if (!DataSet.Active())
        return rows;
    DataSet.SetIndexFieldNames(LoadOrder);
    const TField* code = DataSet.FieldByName(CategoryFields::Code);
    const TField* parent = DataSet.FieldByName(CategoryFields::Parent);
    const TField* name = DataSet.FieldByName(CategoryFields::Name);
    const TField* description = DataSet.FieldByName(CategoryFields::Description);
    // The count column may be absent from the set, unlike the others: FindField then gives null
    // and each count is read as 0.
    const TField* occurences = DataSet.FindField(CategoryFields::Occurences);
    rows.reserve(DataSet.RecordCount());
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
        rows[parent->AsInteger()].push_back({code->AsInteger(), name->AsString(), description->AsString(),
                                             occurences ? occurences->AsInteger() : 0});
    DataSet.First();
    return rows;
}

// Creates the categories whose parent is ParentCode and then, for each of them, the level below.
// Visited holds the codes already placed and those above the starting level, which ends the
// recursion on circular data. When the children of 5 are loaded and the rows say 7 is below 5 and
// 5 below 7, then 7 is added and 5 is skipped beneath it.
void TCategories::Build(int ParentCode, const TRowsByParent& Rows, QSet<int>& Visited)
{
    const auto group = Rows.constFind(ParentCode);
    if (group == Rows.cend())
        return;
    // Items already in the level keep their children untouched; the second loop descends into the
    // new ones alone.
    const size_t first = FItems.size();
    for (const TRow& row : *group) {
        if (Visited.contains(row.Code))
            continue;
        Visited.insert(row.Code);
        auto category = std::make_unique<TCategory>(row.Code, row.Name, row.Description);
        category->FOccurences = row.Occurences;
        category->FOwner = this;
        FItems.push_back(std::move(category));
    }
    // The descent waits until the whole level is placed. A code that turns up both here and deeper
    // down therefore stays at this level, because it is already in Visited.
    for (size_t i = first; i < FItems.size(); ++i)
        FItems[i]->FChildren->Build(FItems[i]->FCode, Rows, Visited);
}

// Takes the rows from the given data set; else a top level fetches them from the database, and a
// lower level uses the set the tree holds. The categories are appended, so a level that is to be
// replaced needs Clear first.
void TCategories::Load(int ParentCode, TClientDataSet* DataSet)
{
    std::unique_ptr<TClientDataSet> fetched;
    TClientDataSet* source = DataSet;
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
    // A lower level of a tree that has no data set yet stays as it is.
    if (!source)
        return;

    // The rows are copied before the set held so far may be replaced below, so an exception while
    // reading leaves the tree with its old data set.
    const TRowsByParent rows = ReadRowsByParent(*source);
    // Only a top level changes which set the tree works on. A fetched set is owned here. A set
    // from the caller is merely pointed to and must outlive its use by the tree, and the set owned
    // before is freed, except when the caller passed that very set for a reload.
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
    // Build adds its categories directly and not through Insert, so the lookup table has to be
    // reset here.
    InvalidateIndex();
}

// Looks in a table of the whole tree, built at the first lookup after a change. On the top level
// that answer is final; on a lower level it counts only if the category lies below that level.
// Returns nullptr for an unknown code.
TCategory* TCategories::FindByCode(int Code) const
{
    const TCategories& root = Root();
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
    // Climbs from the category found: meeting this level on the way proves that it lies below it,
    // without a search through the branch.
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

// Takes over the category, gives it a new code if it has none (0), puts it into this level and
// appends a row for it. The returned pointer is for use only, as the tree owns the object. If no
// code can be had, the exception comes before the insertion and the category is freed.
TCategory* TCategories::AddCategory(std::unique_ptr<TCategory> Category, int Index)
{
    if (!Category)
        return nullptr;
    if (Category->FCode == 0) {
        TdmConnection* connection = Connection();
        if (!connection)
            throw Exception(QStringLiteral("The category tree has no database for new codes."));
        Category->FCode = connection->GetNextRecordId(CategoriesTable);
    }
    // Kept for the row and the result, since Category is empty once it has been moved into the
    // list.
    TCategory* added = Category.get();
    Insert(std::move(Category), Index);
    // A tree without an open data set holds the new category in memory alone. At the top level the
    // row gets 0 as its parent.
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

// Works on a direct item of this level; a category found elsewhere in the tree, or null, is
// ignored. The order matters: the row is located through the owner, and OnDeleting has to see a
// category that is still alive and in its place. Only then is it taken out and freed, along with
// its child levels.
void TCategories::DeleteCategory(TCategory* Category)
{
    if (IndexOf(Category) < 0)
        return;
    if (TClientDataSet* row = Category->LocateRow())
        row->Delete();
    if (const auto& told = Root().OnDeleting)
        told(*Category);
    Extract(Category).reset();
}

// Passes ownership to the caller, or gives nullptr when the category is not a direct item here.
// Its row in the data set stays, which lets MoveTo update the row instead of making a new one.
std::unique_ptr<TCategory> TCategories::Extract(TCategory* Category)
{
    std::unique_ptr<TCategory> taken = TakeOwned(FItems, Category);
    if (!taken)
        return nullptr;
    // Without this the category would go on reaching the data set of a tree it no longer belongs
    // to.
    taken->FOwner = nullptr;
    InvalidateIndex();
    return taken;
}

// Changes the tree in memory only. The row is the business of the callers: AddCategory appends
// one, MoveTo rewrites the parent in the existing one.
void TCategories::Insert(std::unique_ptr<TCategory> Category, int Index)
{
    if (!Category)
        return;
    Category->FOwner = this;
    InsertOwned(FItems, std::move(Category), Index);
    InvalidateIndex();
}

// Frees the categories of this level and those below them, while the rows in the data set remain.
void TCategories::Clear()
{
    FItems.clear();
    InvalidateIndex();
}

// The data set is shared by the tree, so each level gives the same answer: true for an edit not
// yet posted as well as for posted changes still in the change log.
bool TCategories::IsModified() const
{
    const TClientDataSet* rows = DataSet();
    return rows && rows->Active() && (rows->Modified() || rows->ChangeCount() > 0);
}

// --- iterators -------------------------------------------------------------------------------------------

namespace {
// Lists a category before those below it and those before its next sibling: A with children B and
// C, followed by D, gives A, B, C, D.
void CollectPreOrder(const TCategories& Level, std::vector<TCategory*>& Items)
{
    for (int i = 0; i < Level.Count(); ++i) {
        TCategory* category = Level.GetItem(i);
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

// The iterator walks a list of pointers taken now. Categories added later are not visited, and one
// that is freed meanwhile would leave a dangling pointer, so the tree must not lose categories
// while the iterator is in use.
TCateroryRecursiveIterator::TCateroryRecursiveIterator(const TCategories& Categories)
{
    CollectPreOrder(Categories, FItems);
}

TCategory* TCateroryRecursiveIterator::CurrentItem() const
{
    return FIndex >= 0 && FIndex < int(FItems.size()) ? FItems[size_t(FIndex)] : nullptr;
}

void FillCategoryTree(TBTreeViewNodes& Nodes, const TCategories& Categories)
{
    TTreeViewUpdate update(Nodes.View());
    AddCategoryNodes(Nodes, Categories);
}

// --- File lists ------------------------------------------------------------------------------------------

namespace {
// A name ending in ".html" does not end in ".htm", so both endings have to be tested.
bool EndsWithPageExtension(const QString& Name, Qt::CaseSensitivity Case)
{
    return Name.endsWith(QLatin1String(".htm"), Case) || Name.endsWith(QLatin1String(".html"), Case);
}
} // namespace

TGenericFiles::TGenericFiles() = default;

// The observers go while the list still exists, because their destructors call back into
// RemoveObserver.
TGenericFiles::~TGenericFiles()
{
    Clear();
}

// Besides answering, this sets FMainDocument, so it has to be called before MainDocument is read.
// A lone item counts, and so does a saved web page beside its folder of parts: "Report.htm" and
// "Report_files" give true with "Report.htm" as the main document. In the other cases the name
// stays empty, which OpenEntry relies on.
bool TGenericFiles::IsSingleDocument()
{
    FMainDocument.clear();
    if (Count() == 1) {
        FMainDocument = FItems[0]->FName;
        return true;
    }
    if (Count() != 2)
        return false;
    const TEntryItem* folder = nullptr;
    const TEntryItem* page = nullptr;
    for (const auto& item : FItems) {
        if (item->FName.endsWith(QLatin1String("_files")))
            folder = item.get();
        else if (EndsWithPageExtension(item->FName, Qt::CaseSensitive))
            page = item.get();
    }
    if (!folder || !page)
        return false;
    // The base ends at the first dot: "News.2.html" gives "news", which the folder "News.2_files"
    // begins with once it is lowered too. The endings tested above do heed letter case.
    const QString base = page->FName.left(page->FName.indexOf(QLatin1Char('.'))).toLower();
    if (!folder->FName.toLower().startsWith(base))
        return false;
    FMainDocument = page->FName;
    return true;
}

TEntryItem* TGenericFiles::GetItem(int Index) const
{
    return OwnedAt(FItems, Index);
}

// An exact match wins wherever it stands; failing that, the first name equal but for letter case
// is taken. In "a.txt", "A.TXT" the search for "A.TXT" gives 1, while "A.txt" gives 0. Returns -1
// when neither exists.
int TGenericFiles::IndexOf(const QString& Name) const
{
    int folded = -1;
    for (int i = 0; i < Count(); ++i) {
        const QString& name = FItems[size_t(i)]->FName;
        if (name == Name)
            return i;
        if (folded < 0 && name.toLower() == Name.toLower())
            folded = i;
    }
    return folded;
}

// FSelection lists indexes in the order they were selected, each once. OnSelectionChange is
// skipped when an item that is already selected is selected again, whereas the observers are told
// in either case. An index out of range is ignored.
void TGenericFiles::SetSelected(int Index, bool Value)
{
    if (Index < 0 || Index >= Count())
        return;
    bool changed = true;
    if (!Value)
        FSelection.removeAll(Index);
    else if (FSelection.contains(Index))
        changed = false;
    else
        FSelection.append(Index);
    if (changed && OnSelectionChange)
        OnSelectionChange(*this);
    Notify({TFilesNotificationKind::Item, Index});
}

void TGenericFiles::SetSelectedByName(const QString& Name, bool Value)
{
    const int index = IndexOf(Name);
    if (index >= 0)
        SetSelected(index, Value);
}

// Rewrites the list in one go and sends a single notification for all items. OnSelectionChange is
// not called here, which is why TFolderFiles tells its entry itself.
void TGenericFiles::SelectAll()
{
    FSelection.clear();
    for (int i = 0; i < Count(); ++i)
        FSelection.append(i);
    Notify({TFilesNotificationKind::All, -1});
}

void TGenericFiles::SelectNone()
{
    FSelection.clear();
    Notify({TFilesNotificationKind::All, -1});
}

// Goes through SetSelected item by item, so it sends one notification for each, unlike SelectAll
// and SelectNone.
void TGenericFiles::InvertSelection()
{
    for (int i = 0; i < Count(); ++i)
        SetSelected(i, !IsSelected(i));
}

// Takes over the observer and at once sends it a reload, so that it shows what the list already
// holds. The call goes straight to the new observer and so arrives even during an update.
void TGenericFiles::AddObserver(std::unique_ptr<IFilesObserver> Observer)
{
    IFilesObserver* added = Observer.get();
    FObservers.push_back(std::move(Observer));
    added->FilesChanged({TFilesNotificationKind::Reload, -1});
}

void TGenericFiles::RemoveObserver(IFilesObserver* Observer)
{
    // The observer is not destroyed: it goes by itself.
    if (std::unique_ptr<IFilesObserver> taken = TakeOwned(FObservers, Observer))
        taken.release();
}

void TGenericFiles::ClearObservers()
{
    // Taken out of the list first: an observer's destructor calls RemoveObserver.
    std::vector<std::unique_ptr<IFilesObserver>> observers;
    observers.swap(FObservers);
    observers.clear();
}

void TGenericFiles::Clear()
{
    ClearObservers();
    DropItems();
}

// Empties the list but keeps the observers and tells them nothing; the caller notifies once the
// new content is in place.
void TGenericFiles::DropItems()
{
    FItems.clear();
    FSelection.clear();
}

// Keeps the selection on the same items. With 1, 3 and 4 selected, removing item 3 drops that
// index and lowers 4 to 3, leaving 1 and 3. No notification is sent.
void TGenericFiles::RemoveItem(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FSelection.removeAll(Index);
    for (int& selected : FSelection)
        if (selected > Index)
            --selected;
    FItems.erase(FItems.begin() + Index);
}

// Updates may be nested: while an outer one is open nothing is sent, and the last end sends one
// reload for all that changed. The count does not sink below 0.
void TGenericFiles::EndUpdate()
{
    FUpdateCount = qMax(0, FUpdateCount - 1);
    if (FUpdateCount == 0)
        Notify({TFilesNotificationKind::Reload, -1});
}

// Silent during an update. The count is raised while the observers are being told, so a change
// made by one of them does not start a second round inside the first.
void TGenericFiles::Notify(const TFilesNotification& Notification)
{
    if (IsUpdating())
        return;
    ++FUpdateCount;
    const auto unlock = qScopeGuard([this] { --FUpdateCount; });
    // An observer may take itself out meanwhile: each one is looked up before it is told.
    std::vector<IFilesObserver*> observers;
    // The loop runs over a copy of the pointers, since an observer that removes itself or another
    // changes FObservers.
    for (const auto& observer : FObservers)
        observers.push_back(observer.get());
    for (IFilesObserver* observer : observers)
        if (IndexOfOwned(FObservers, observer) >= 0)
            observer->FilesChanged(Notification);
}

// --- TFolderFiles ----------------------------------------------------------------------------------------

namespace {
// Paths here are built as folder plus name without a separator between them, so a folder has to
// end in a slash.
QString WithTrailingSlash(const QString& Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// The items of Folder as the file system lists them.
std::vector<std::unique_ptr<TEntryItem>> ReadItems(const QString& Folder)
{
    std::vector<std::unique_ptr<TEntryItem>> items;
    QList<ShellFiles::TFolderEntry> entries;
    // A folder that cannot be read gives an empty list, just like one without files.
    if (Folder.isEmpty() || !ShellFiles::ReadFolder(Folder, entries))
        return items;
    for (const ShellFiles::TFolderEntry& entry : entries) {
        auto item = std::make_unique<TEntryItem>();
        const QString path = Folder + entry.Name;
        item->FName = entry.Name;
        item->FIconIndex = GetSearchRecIconIndex(QFileInfo(path));
        item->FKind = entry.Kind == ShellFiles::TEntryKind::Folder ? EntryItemFolder : EntryItemFile;
        item->FSize = GetFileSizeByName(path);
        item->FDate = FileTimeToLocalDateTime(entry.Modified);
        // An unknown time is taken as now, so the item has a date to compare with, and
        // RescanFolder counts it as changed only if it is written later.
        if (!item->FDate.isValid())
            item->FDate = QDateTime::currentDateTime();
        items.push_back(std::move(item));
    }
    return items;
}
} // namespace

TFolderFiles::TFolderFiles(TEntryData* Entry) : FEntry(Entry) {}

TFolderFiles::~TFolderFiles()
{
    // The watcher goes first, so that no change arrives at a list being destroyed.
    FShellNotify.reset();
}

void TFolderFiles::SetFolder(const QString& Folder)
{
    // No folder stays no folder: "/" would be the root.
    FFolder = Folder.isEmpty() ? QString() : WithTrailingSlash(Folder);
}

// Observers are told twice, first for the item that was current, while it still is, and then for
// the new one, so that both can be redrawn. Setting the same index again sends the second
// notification alone.
void TFolderFiles::SetCurrent(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    if (Index != FItemIndex)
        Notify({TFilesNotificationKind::Current, FItemIndex});
    FItemIndex = Index;
    Notify({TFilesNotificationKind::Current, Index});
}

// The base version does not raise OnSelectionChange, through which the entry hears of single
// selections, so the entry's observers are told here.
void TFolderFiles::SelectAll()
{
    TGenericFiles::SelectAll();
    if (FEntry)
        FEntry->NotifyObservers();
}

void TFolderFiles::SelectNone()
{
    TGenericFiles::SelectNone();
    if (FEntry)
        FEntry->NotifyObservers();
}

void TFolderFiles::InvertSelection()
{
    TGenericFiles::InvertSelection();
    if (FEntry)
        FEntry->NotifyObservers();
}

void TFolderFiles::Open(int Index)
{
    if (const TEntryItem* item = GetItem(Index))
        ShellOpenFile(FFolder + item->FName);
}

// Reads the folder anew and selects everything; for a list with an entry, files the entry does not
// store are then deselected. With a, b and c on disk and a and c stored, a and c stay selected. A
// new entry stores nothing yet, so nothing stays selected, and callers that want newly arrived
// files saved call SelectAll afterwards.
void TFolderFiles::ScanFolder(const QString& Folder)
{
    SetFolder(Folder);
    DropItems();
    FItems = ReadItems(FFolder);
    SelectAll();
    SyncSelectionWithEntry();
    // The state after the scan is what SelectionChanged compares with later.
    FSavedSelection = FSelection;
    if (FEntry)
        WatchFolder();
}

int TFolderFiles::IndexOfExactly(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->FName == Name)
            return i;
    return -1;
}

// Brings the list up to date without replacing it: known items keep their objects and their order,
// new ones go to the end, and vanished ones are taken out. The selection is carried over by name,
// because the indexes shift.
void TFolderFiles::RescanFolder()
{
    // Names are compared as the file system does, letter case counting.
    QSet<QString> selected;
    for (int index : std::as_const(FSelection))
        selected.insert(FItems[size_t(index)]->FName);

    // A scratch list without an entry: its scan neither compares with the stored files nor starts
    // a watcher.
    TFolderFiles scan;
    scan.ScanFolder(FFolder);
    // The names are gathered before the loop below moves new items out of the scratch list, which
    // leaves empty pointers behind there.
    QSet<QString> scanned;
    for (const auto& found : scan.FItems)
        scanned.insert(found->FName);
    // Without this setting a new file is listed but not selected, and so would not be stored by a
    // save.
    const bool autoSelect = dmMain && dmMain->FAutoSelectAddedFiles;
    for (auto& found : scan.FItems) {
        const int index = IndexOfExactly(found->FName);
        if (index < 0) {
            FModified = true;
            if (autoSelect)
                selected.insert(found->FName);
            FItems.push_back(std::move(found));
            continue;
        }
        // A file in both lists counts as changed when its time on disk is later than the date kept
        // in the list.
        ShellFiles::TFolderEntry now;
        if (ShellFiles::StatEntry(FFolder + found->FName, now) &&
            FileTimeToLocalDateTime(now.Modified) > FItems[size_t(index)]->FDate)
            FModified = true;
    }
    // Runs from the end, so that an erased item does not shift those still to be checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (!scanned.contains(FItems[size_t(i)]->FName)) {
            FModified = true;
            FItems.erase(FItems.begin() + i);
        }
    FSelection.clear();
    for (int i = Count() - 1; i >= 0; --i)
        if (selected.contains(FItems[size_t(i)]->FName))
            FSelection.append(i);
    // Also true when the mark was set before this call, as FolderChanged does, so observers are
    // told even if the comparison found nothing.
    if (FModified) {
        Notify({TFilesNotificationKind::Reload, -1});
        if (FEntry)
            FEntry->NotifyObservers();
    }
}

// An entry made without watching, or a list without a folder, starts nothing. The watcher is
// created once and started again for each later folder; it is also the context of its connection,
// so the handler goes when the watcher goes.
void TFolderFiles::WatchFolder()
{
    if ((FEntry && !FEntry->WatchFolder()) || FFolder.isEmpty())
        return;
    if (!FShellNotify) {
        FShellNotify = std::make_unique<TFolderWatcher>();
        // Every change the watcher reports is one of the tree's files: written, made, renamed or deleted,
        // at this level or below a sub-folder (which the rescan of this level cannot see), at a finer
        // time than the rescan compares.
        QObject::connect(FShellNotify.get(), &TFolderWatcher::Changed, FShellNotify.get(),
                         [this](const QList<TFolderWatcher::TChange>&) { FolderChanged(); });
    }
    FShellNotify->Start(FFolder);
}

// The mark is set before the rescan, so that the rescan tells the observers even when it sees no
// difference at this level.
void TFolderFiles::FolderChanged()
{
    FModified = true;
    RescanFolder();
    if (FEntry)
        FEntry->NotifyObservers();
}

// Used around transfers made by the program itself, so that its own changes do not set off rescans
// in the middle. Without a watcher there is nothing to stop.
void TFolderFiles::SuspendWatching()
{
    if (FShellNotify)
        FShellNotify->Stop();
}

bool TFolderFiles::IsWatching() const
{
    return FShellNotify && FShellNotify->IsActive();
}

// Also makes the present selection the one that SelectionChanged compares with.
void TFolderFiles::ClearModified()
{
    FModified = false;
    FSavedSelection = FSelection;
}

// Compares the selections as sets, so order does not matter: 0, 2 against 2, 0 is no change. An
// index occurs once in the list, so equal sizes and containment one way are enough.
bool TFolderFiles::SelectionChanged() const
{
    if (FSelection.size() != FSavedSelection.size())
        return true;
    for (int index : FSelection)
        if (!FSavedSelection.contains(index))
            return true;
    return false;
}

qint64 TFolderFiles::GetSelectedSize() const
{
    qint64 size = 0;
    for (int index : FSelection)
        size += FItems[size_t(index)]->FSize;
    return size;
}

void TFolderFiles::DeleteSelectedFiles()
{
    if (FFolder.isEmpty())
        return;
    bool deleted = false;
    // Runs from the end: RemoveItem shifts the items above the removed one, and those have been
    // dealt with already.
    for (int i = Count() - 1; i >= 0; --i) {
        if (!IsSelected(i))
            continue;
        // A file that cannot be deleted comes back with the next rescan.
        ShellDeleteFile(FFolder, FItems[size_t(i)]->FName, false, true, false);
        RemoveItem(i);
        deleted = true;
    }
    // With nothing left selected, the call below serves to drop the deleted names from the entry's
    // stored files.
    FSelection.clear();
    if (deleted)
        SyncSelectionWithEntry();
    Notify({TFilesNotificationKind::Reload, -1});
}

// Sorting swaps the pointers and leaves the items where they are in memory, so the selected ones
// are remembered by address and their new indexes are collected afterwards.
void TFolderFiles::Sort(quint8 Mode)
{
    if (FItems.empty())
        return;
    QSet<const TEntryItem*> selected;
    for (int index : std::as_const(FSelection))
        selected.insert(FItems[size_t(index)].get());
    TEntryItemSorter sorter(FItems, Mode);
    ShellSortList(sorter);
    FSelection.clear();
    for (int i = 0; i < Count(); ++i)
        if (selected.contains(FItems[size_t(i)].get()))
            FSelection.append(i);
    Notify({TFilesNotificationKind::Refresh, -1});
}

void TFolderFiles::PromptRenameCurrentFile()
{
    const TEntryItem* item = GetCurrentItem();
    if (!item)
        return;
    QString name = item->FName;
    if (!UiServices().InputQuery(StringResources::SRenameFileCaption(), StringResources::SRenameFilePrompt(),
                                 name) ||
        name == item->FName)
        return;
    // One name inside this folder: a path would move the file elsewhere. A backslash is a separator of
    // the archives and of other systems the files travel to.
    if (!ShellFiles::IsPlainName(name) || name.contains(QLatin1Char('\\'))) {
        WarningBox(StringResources::SInvalidFileName().arg(name));
        return;
    }
    // The list is searched ignoring letter case, where finding the current item itself is no
    // clash; that allows a change of case alone. The disk is asked as well, for a file that
    // arrived since the last scan.
    const int other = IndexOf(name);
    ShellFiles::TFolderEntry existing;
    if ((other >= 0 && other != FItemIndex) || ShellFiles::StatEntry(FFolder + name, existing)) {
        WarningBox(StringResources::SFileNameTaken().arg(name));
        return;
    }
    RenameFolderFile(FItemIndex, name);
}

// Renames in the list and on disk without asking; the checks of the name are made in
// PromptRenameCurrentFile.
void TFolderFiles::RenameFolderFile(int Index, const QString& NewName)
{
    TEntryItem* item = GetItem(Index);
    if (!item)
        return;
    const bool selected = IsSelected(Index);
    const QString oldName = item->FName;
    item->FName = NewName;
    ShellRenameFile(FFolder, oldName, NewName);
    // The item is looked up by its new name and not by the old index, so the selection state goes
    // to the right one even if the list changed during the rename.
    const int renamed = IndexOf(NewName);
    if (renamed >= 0)
        SetSelected(renamed, selected);
    FModified = true;
}

// Matches the two lists both ways: files in the folder that the entry does not store are
// deselected, and stored names whose file is gone from the folder are removed. Nothing is selected
// here. The update bracket turns the many changes into one reload.
void TFolderFiles::SyncSelectionWithEntry()
{
    if (!FEntry)
        return;
    TEntryFiles& stored = FEntry->EntryFiles();
    BeginUpdate();
    const auto unlock = qScopeGuard([this] { EndUpdate(); });
    for (int i = 0; i < Count(); ++i)
        if (!stored.Contains(FItems[size_t(i)]->FName))
            SetSelected(i, false);
    for (int j = stored.Count() - 1; j >= 0; --j)
        if (!Contains(stored.GetItem(j)->FName))
            stored.RemoveItem(j);
}

// --- TEntryFiles -----------------------------------------------------------------------------------------

namespace {
// The columns of the EntryFiles rows.
namespace FileFields {
const QString Code = QStringLiteral("Code");
const QString Entry = QStringLiteral("Entry");
const QString Type = QStringLiteral("Type");
const QString Name = QStringLiteral("Name");
const QString FileSize = QStringLiteral("FileSize");
} // namespace FileFields
} // namespace

TEntryFiles::TEntryFiles(TClientDataSet* DataSet) : FDataSet(DataSet) {}

bool TEntryFiles::IsDataSetActive() const
{
    return FDataSet && FDataSet->Active();
}

// Keeps the data set's cursor on the same file. Record numbers start at 1 and indexes at 0, so
// index 0 is record 1; this rests on LoadEntry adding one item per row in the order of the set.
void TEntryFiles::SetCurrent(int Index)
{
    if (Index == FItemIndex || Index < 0 || Index >= Count())
        return;
    FItemIndex = Index;
    if (IsDataSetActive())
        FDataSet->SetRecNo(Index + 1);
}

// The list does not know where its files are, so opening is left to OnOpenFile. TEntryManager sets
// that handler when it makes an entry, and it leads to OpenEntryFile.
void TEntryFiles::Open(int Index)
{
    const TEntryItem* item = GetItem(Index);
    if (item && OnOpenFile)
        OnOpenFile(FEntryCode, item->FName, item->FKind);
}

// Builds the list from the rows the data set holds at this moment. It neither fetches nor filters
// by the code, which is merely kept for Open. A closed set leaves the list empty.
void TEntryFiles::LoadEntry(int EntryCode)
{
    DropItems();
    FEntryCode = EntryCode;
    if (!IsDataSetActive())
        return;
    TField* name = FDataSet->FieldByName(FileFields::Name);
    TField* type = FDataSet->FieldByName(FileFields::Type);
    TField* size = FDataSet->FieldByName(FileFields::FileSize);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        auto item = std::make_unique<TEntryItem>();
        item->FName = name->AsString();
        item->FKind = quint8(type->AsInteger());
        item->FIconIndex = GetShellIconIndex(item->FName, item->FKind);
        // Taken through a variant to 64 bits, so that sizes beyond 2 GB are kept whole.
        item->FSize = size->AsVariant().toLongLong();
        AddItem(std::move(item));
    }
}

// --- TEntryItemSorter ------------------------------------------------------------------------------------

QString TEntryItemSorter::Key(const TEntryItem& Item) const
{
    // The keys are compared as text. Mode 0 puts the kind in front of the name, so items of one
    // kind stay together; mode 1 is the name alone; other values mean the size, where 950 becomes
    // 17 zeros and "950" and so sorts below 1200.
    switch (FMode) {
    case 0:
        return QString::number(Item.FKind) + Item.FName;
    case 1:
        return Item.FName;
    default:
        // Wide enough for every size, so that the text order is the order of the numbers.
        return QStringLiteral("%1").arg(Item.FSize, 20, 10, QLatin1Char('0'));
    }
}

// The sign is turned round against the text comparison: for the keys "1b" and "1a" the result is
// -1. Letter case counts.
int TEntryItemSorter::Compare(int I, int J)
{
    const int order = Key(*FList[size_t(I)]).compare(Key(*FList[size_t(J)]), Qt::CaseSensitive);
    return order > 0 ? -1 : (order < 0 ? 1 : 0);
}

void TEntryItemSorter::Exchange(int I, int J)
{
    std::swap(FList[size_t(I)], FList[size_t(J)]);
}

// --- TEntryData ------------------------------------------------------------------------------------------

namespace {
// The columns of the Entries row, as the schema spells them.
namespace EntryFields {
const QString Code = Schema::Entries::Code;
const QString DateCreated = Schema::Entries::DateCreated;
const QString DateModified = Schema::Entries::DateModified;
const QString Title = Schema::Entries::Title;
const QString Keywords = Schema::Entries::Keywords;
const QString Category = Schema::Entries::Category;
const QString PasswordProtected = Schema::Entries::PasswordProtected;
const QString Source = Schema::Entries::Source;
const QString Comments = Schema::Entries::Comments;
const QString Guid = Schema::Entries::Guid;
} // namespace EntryFields

// The counter of entry file codes.
const QString EntryFilesTable = QStringLiteral("entryfiles");

// A missing packet or a value of another type raises an error here, where a plain conversion would
// quietly give an empty packet.
TDataPacket PacketOf(const QVariantList& Data, int Index)
{
    if (Index >= Data.size() || Data[Index].metaType() != QMetaType::fromType<TDataPacket>())
        throw EDataSetError(QStringLiteral("The entry's data lack packet %1.").arg(Index));
    return Data[Index].value<TDataPacket>();
}

// Turns a missing main module into an exception, so that callers can use the reference without a
// test of their own.
TdmMain& MainModule()
{
    if (!dmMain)
        throw Exception(QStringLiteral("The main data module does not exist."));
    return *dmMain;
}

// The main module's capture of drops and pastes.
TEventAssistant& DropCapture(TdmMain& Main)
{
    TEventAssistant* assistant = Main.EventAssistant();
    if (!assistant)
        throw Exception(QStringLiteral("The drop and paste capture does not exist."));
    return *assistant;
}

// A new entry whose working folder Fill gives its files, shown in an editor with all of them selected;
// false when the entry could not be made or filled.
bool ShowFilledNewEntry(TEntryManager& Manager, const std::function<void(TEntryData&)>& Fill)
{
    try {
        auto entry = Manager.CreateEntry(true);
        if (!entry)
            return false;
        // Fill comes before the folder is read, because it may also set a folder override and
        // GetFolder then gives that one. Until release() below, an exception frees the entry.
        Fill(*entry);
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        // Needed after the scan: the new entry has no stored files, so the scan has just
        // deselected everything.
        entry->FolderFiles().SelectAll();
        Manager.ShowEntry(entry.release(), true);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// In memory 0 means no category; in the row that is written as null.
QVariant CodeOrNull(int Code)
{
    return Code != 0 ? QVariant(Code) : QVariant();
}
} // namespace

// Sets up the record set, the set of stored files and the two file lists over them. The lists keep
// plain pointers to the entry and to the files set, which fixes the order in which the destructor
// takes them down.
TEntryData::TEntryData(bool WatchFolder)
    : FRecordSet(std::make_unique<TClientDataSet>()), FFilesSet(std::make_unique<TClientDataSet>()),
      FWatchFolder(WatchFolder)
{
    // Edits of the row reach the observers through this subscription, so setters that only write a
    // column need no call of their own. The Destroying event is left out, as nothing should be
    // told of a record set that is going away.
    FRecordSetSubscription = FRecordSet->Subscribe([this](TDataSetEvent Event, TField*) {
        if (Event != TDataSetEvent::Destroying)
            NotifyObservers();
    });
    FFolderFiles = std::make_unique<TFolderFiles>(this);
    FFolderFiles->OnSelectionChange = [this](TGenericFiles&) { NotifyObservers(); };
    FEntryFiles = std::make_unique<TEntryFiles>(FFilesSet.get());
    // A new entry builds its archive on its first save.
    FFolderFiles->SetModified();
}

// The subscription ends first, so that the teardown does not reach the observers. The stored file
// list points into FFilesSet and therefore has to go before it.
TEntryData::~TEntryData()
{
    FRecordSet->Unsubscribe(FRecordSetSubscription);
    FFolderFiles.reset(); // with its observers
    FEntryFiles.reset();
    FObservers.clear();
    FFilesSet.reset();
    FRecordSet.reset();
}

// The category is kept as a code and looked up at each call, so a category deleted from the tree
// gives nullptr and not a stale pointer.
TCategory* TEntryData::Category() const
{
    const TCategories* tree = dmMain ? dmMain->Categories() : nullptr;
    return tree && FCategoryCode != 0 ? tree->FindByCode(FCategoryCode) : nullptr;
}

// An override, such as the monitored folder, comes first. Otherwise the folder is named after the
// code, so entry 42 works in "42/" below the extract folder; two objects of the same code would
// share it, which is why several commands refuse an entry that is open. The slash at the end is
// relied on where names are appended.
QString TEntryData::GetFolder() const
{
    if (!FFolderOverride.isEmpty())
        return FFolderOverride;
    return MainModule().ExtractFolder() + QString::number(FCode) + QLatin1Char('/');
}

QString TEntryData::GetCompressionFileName() const
{
    return MainModule().CompressionFolder() + QString::number(FCode) + QStringLiteral(".zip");
}

// The archive as it came from the database, written by LoadFromPackets. It bears the same name as
// the one from GetCompressionFileName, which LoadItemsFromZip reads from another folder.
QString TEntryData::GetZipFileName() const
{
    return MainModule().ExtractFolder() + QString::number(FCode) + QStringLiteral(".zip");
}

// Packet 0 is the entry's row and packet 1 its file rows. The row is copied into the members, and
// for a stored entry its archive is written to the extract folder. Code 0 stands for a new entry:
// there an empty row is accepted and no archive is fetched.
void TEntryData::LoadFromPackets(const QVariantList& Data)
{
    FModified = false;
    FPasswordChanged = false;
    FRecordSet->SetData(PacketOf(Data, 0));
    FFilesSet->SetData(PacketOf(Data, 1));
    // The user has been told at this point; EAbort then ends the command.
    if (FRecordSet->IsEmpty() && FCode != 0) {
        WarningBox(StringResources::SEntryNotFound().arg(FCode));
        throw EAbort();
    }
    FRecordSet->First();
    const bool row = !FRecordSet->IsEmpty();
    const auto field = [&](const QString& Name) { return row ? FRecordSet->FieldByName(Name) : nullptr; };
    FCode = row ? field(EntryFields::Code)->AsInteger() : FCode;
    const int category = row ? field(EntryFields::Category)->AsInteger() : 0;
    const TCategories* tree = dmMain ? dmMain->Categories() : nullptr;
    // A category code that the tree does not know is treated as no category.
    FCategoryCode = category != 0 && tree && tree->FindByCode(category) ? category : 0;
    FTitle = row ? field(EntryFields::Title)->AsString() : QString();
    FKeywords = row ? field(EntryFields::Keywords)->AsString() : QString();
    FPasswordProtected = row && field(EntryFields::PasswordProtected)->AsInteger() == 1;
    FDateCreated = row ? field(EntryFields::DateCreated)->AsDateTime().date() : QDate();
    FDateModified = row ? field(EntryFields::DateModified)->AsDateTime().date() : QDate();
    FComments = row ? field(EntryFields::Comments)->AsString() : QString();
    FSource = row ? field(EntryFields::Source)->AsString() : QString();
    if (FCode != 0) {
        // An older archive of the entry must never be taken for this one.
        const QString zip = GetZipFileName();
        // Not through a link put in the place of the extract folder.
        QString error;
        if (!ShellFiles::MakeFolder(QFileInfo(zip).path(), &error))
            throw Exception(error);
        QFile::remove(zip);
        MainModule().Connection().SaveEntryItemsToFile(FCode, zip);
        // The constructor marks the files as modified for the sake of new entries; a stored one
        // starts unmodified.
        FFolderFiles->ClearModified();
    }
}

// Writes the members into the row, replaces the file rows by one for each selected file and
// returns the changes of both sets. Raises EAbort after a warning when no file is selected, since
// an entry must store at least one.
QVariantList TEntryData::BuildSavePackets()
{
    FRecordSet->Edit();
    FRecordSet->FieldByName(EntryFields::Code)->SetAsInteger(FCode);
    FRecordSet->FieldByName(EntryFields::Title)->SetAsString(FTitle);
    FRecordSet->FieldByName(EntryFields::Keywords)->SetAsString(FKeywords);
    FRecordSet->FieldByName(EntryFields::Category)->SetAsVariant(CodeOrNull(FCategoryCode));
    FRecordSet->FieldByName(EntryFields::Source)->SetAsString(FSource);
    FRecordSet->FieldByName(EntryFields::PasswordProtected)->SetAsInteger(FPasswordProtected ? 1 : 0);
    FRecordSet->FieldByName(EntryFields::DateModified)->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
    // Empty comments are stored as a single space, and the member takes that value as well.
    if (FComments.isEmpty())
        FComments = QStringLiteral(" ");
    FRecordSet->FieldByName(EntryFields::Comments)->SetAsString(FComments);
    FRecordSet->Post();

    if (FFolderFiles->SelectedCount() == 0) {
        WarningBox(StringResources::SMustStoreAtLeastOneFile());
        throw EAbort();
    }
    // A code for every item, selected or not; only the selected ones take one.
    int code = MainModule().Connection().ReserveRecordIds(EntryFilesTable, FFolderFiles->Count());
    // The old rows are all replaced, and each delete makes another row the first one, so the loop
    // starts over at First.
    while (!FFilesSet->IsEmpty()) {
        FFilesSet->First();
        FFilesSet->Delete();
    }
    // Codes run on from the first reserved one, without gaps: with three files, 100 reserved as
    // the first code and files 0 and 2 selected, they get 100 and 101, and 102 stays unused.
    for (int i = 0; i < FFolderFiles->Count(); ++i) {
        if (!FFolderFiles->IsSelected(i))
            continue;
        const TEntryItem* item = FFolderFiles->GetItem(i);
        FFilesSet->Append();
        FFilesSet->FieldByName(FileFields::Code)->SetAsInteger(code++);
        FFilesSet->FieldByName(FileFields::Entry)->SetAsInteger(FCode);
        FFilesSet->FieldByName(FileFields::Type)->SetAsInteger(item->FKind);
        FFilesSet->FieldByName(FileFields::FileSize)->SetAsVariant(item->FSize);
        FFilesSet->FieldByName(FileFields::Name)->SetAsString(item->FName);
        FFilesSet->Post();
    }
    // The stored list is read again from the new rows, so that the next scan of the folder selects
    // what is being saved.
    FEntryFiles->LoadEntry(FCode);
    return BuildDeltaArray({FRecordSet.get(), FFilesSet.get()});
}

// Leaves the row in edit state without posting it; BuildSavePackets posts. Until then IsModified
// notices the open edit.
void TEntryData::EditField(const QString& Field, const QVariant& Value)
{
    FRecordSet->Edit();
    FRecordSet->FieldByName(Field)->SetAsVariant(Value);
}

// An unchanged value returns early and so does not make the entry modified. The column is written
// first, so if that fails the member keeps its old value.
void TEntryData::SetText(QString& Field, const QString& Column, const QString& Value)
{
    if (Value == Field)
        return;
    EditField(Column, Value);
    Field = Value;
}

void TEntryData::SetTitle(const QString& Value)
{
    SetText(FTitle, EntryFields::Title, Value);
}

void TEntryData::SetKeywords(const QString& Value)
{
    SetText(FKeywords, EntryFields::Keywords, Value);
}

void TEntryData::SetSource(const QString& Value)
{
    SetText(FSource, EntryFields::Source, Value);
}

void TEntryData::SetComments(const QString& Value)
{
    SetText(FComments, EntryFields::Comments, Value);
}

// The member and the mark are set before the observers are told, so that they read the new
// category.
void TEntryData::SetCategory(int CategoryCode)
{
    if (CategoryCode == FCategoryCode)
        return;
    FCategoryCode = CategoryCode;
    FModified = true;
    NotifyObservers();
    EditField(EntryFields::Category, CodeOrNull(CategoryCode));
}

void TEntryData::SetPasswordProtected(bool Value)
{
    if (Value == FPasswordProtected)
        return;
    EditField(EntryFields::PasswordProtected, Value ? 1 : 0);
    FPasswordProtected = Value;
}

// The password is kept in the member and has no column in the row here, so the marks and the
// notification that an edit of the row would bring have to be made by hand.
void TEntryData::SetPassword(const QString& Value)
{
    if (Value == FPassword)
        return;
    FPasswordChanged = true;
    FPassword = Value;
    FModified = true;
    NotifyObservers();
}

// An object that has not been loaded yet has a closed record set and just keeps the code, which is
// how it learns what to load. After loading, the row is changed too.
void TEntryData::SetCode(int Code)
{
    FCode = Code;
    if (FRecordSet->Active())
        EditField(EntryFields::Code, Code);
}

// Four sources count: the entry's own mark, the folder's files, a changed row still being edited,
// and posted changes not yet merged.
bool TEntryData::IsModified() const
{
    const TDataSetState state = FRecordSet->State();
    return FModified || FFolderFiles->IsModified() ||
           ((state == TDataSetState::Edit || state == TDataSetState::Insert) && FRecordSet->Modified()) ||
           (FRecordSet->Active() && FRecordSet->ChangeCount() > 0);
}

// StoreEntry does the work. After a success the marks and the change logs are cleared together, so
// that IsModified turns false. After a failure they stay, so nothing is lost and a save can be
// tried again; the user is warned and the result is false.
bool TEntryData::Save()
{
    if (!dmDB)
        throw Exception(QStringLiteral("The entry storage module does not exist."));
    const bool stored = dmDB->StoreEntry(*this);
    if (stored) {
        ClearModified();
        MergeChangeLogs();
        if (MainModule().FNotifyEntryChanges)
            UiServices().ShowTrayBalloon(StringResources::SFilesStoredUnderTitle().arg(FTitle),
                                         StringResources::SEntryStoredBalloonTitle());
    } else {
        WarningBox(StringResources::SEntryNotSaved());
    }
    return stored;
}

// Reads no contents: it checks that the archive exists and fits the size limit of the connection,
// then keeps its path in FItemsFileName.
void TEntryData::LoadItemsFromZip()
{
    const QString zip = GetCompressionFileName();
    const QFileInfo info(zip);
    if (!info.isFile())
        throw Exception(QStringLiteral("%1 does not exist.").arg(zip));
    const qint64 limit = MainModule().Connection().MaxEntryItemsSize();
    if (info.size() > limit)
        throw Exception(StringResources::SCompressedFileTooLarge().arg(info.size()).arg(limit));
    FItemsFileName = zip;
}

// The forms are held by QPointer, so one that is destroyed turns into null by itself and need not
// sign off. A form is added once.
void TEntryData::AddObserver(QObject* Form)
{
    if (Form && !FObservers.contains(Form))
        FObservers.append(Form);
}

// A change made by an observer while it is being told starts no second round. The loop runs over a
// copy, so that a form may register meanwhile, and forms that are gone or are no IEntryObserver
// are passed over.
void TEntryData::NotifyObservers()
{
    if (FNotifying)
        return;
    FNotifying = true;
    const auto done = qScopeGuard([this] { FNotifying = false; });
    const QList<QPointer<QObject>> observers = FObservers;
    for (const QPointer<QObject>& form : observers)
        if (auto* observer = qobject_cast<IEntryObserver*>(form.data()))
            observer->EntryChanged(this);
}

// The stored list is read first, because the scan selects files by comparing with it.
void TEntryData::RefreshFiles()
{
    FEntryFiles->LoadEntry(FCode);
    FFolderFiles->ScanFolder(GetFolder());
}

void TEntryData::ClearModified()
{
    FModified = false;
    FFolderFiles->ClearModified();
    FPasswordChanged = false;
}

// Makes the present state the new starting point: the change count returns to 0 and the next delta
// holds later edits only.
void TEntryData::MergeChangeLogs()
{
    FRecordSet->MergeChangeLog();
    FFilesSet->MergeChangeLog();
}

void TEntryData::EmptyWorkingFolder() const
{
    // Only the entry's own folder: an override is a folder of the user's (the monitored folder).
    if (!FFolderOverride.isEmpty() || FCode == 0)
        return;
    const QString folder = GetFolder();
    QList<ShellFiles::TFolderEntry> entries;
    if (!ShellFiles::ReadFolder(folder, entries))
        return;
    // Removes what is in the folder; the folder itself is not removed here.
    for (const ShellFiles::TFolderEntry& entry : entries)
        ShellFiles::RemoveEntry(folder, entry.Name);
}

void TEntryData::DeleteExtractedFiles()
{
    // Decrypted files of a protected entry never stay behind it.
    if (FPasswordProtected || MainModule().FCleanupTemporaryFiles == 0)
        EmptyWorkingFolder();
}

void TEntryData::ExploreFolder() const
{
    DesktopOpen::ExploreFolder(GetFolder());
}

// Goes on after a failure and returns a message for each file that stayed behind; an empty list
// means success. The list of files is not updated here.
QStringList TEntryData::MoveSelectedFilesTo(const QString& Folder)
{
    QStringList failures;
    const QString source = FFolderFiles->Folder();
    if (!QDir().mkpath(Folder)) {
        failures.append(StringResources::SFolderNotCreated().arg(Folder));
        return failures;
    }
    for (int index : FFolderFiles->Selection()) {
        const TEntryItem* item = FFolderFiles->GetItem(index);
        QString error;
        if (item && !ShellFiles::MoveEntry(source, item->FName, Folder, false, &error))
            failures.append(StringResources::SFileFailure().arg(source + item->FName, error));
    }
    return failures;
}

// --- TMostUsedCategories ---------------------------------------------------------------------------------

namespace {
const QString RecentCategoriesValue = QStringLiteral("Recent categories used");

ISettingsManager& SettingsStore()
{
    if (!SettingsManager)
        throw Exception(QStringLiteral("The settings store does not exist."));
    return *SettingsManager;
}

const TCategories* CategoryTree()
{
    return dmMain ? dmMain->Categories() : nullptr;
}
} // namespace

int TMostUsedCategories::Limit() const
{
    // The lists hold at least one category whatever the settings say.
    return std::max(1, dmMain ? dmMain->FMostUsedCategoriesShown : 1);
}

TCategory* TMostUsedCategories::Find(int CategoryCode) const
{
    const TCategories* tree = CategoryTree();
    return tree ? tree->FindByCode(CategoryCode) : nullptr;
}

// The lists hold codes and not pointers, so a category that has left the tree gives nullptr
// instead of a dangling pointer.
TCategory* TMostUsedCategories::ItemOf(const QList<int>& List, int Index)
{
    if (Index < 0 || Index >= List.size())
        return nullptr;
    const TCategories* tree = CategoryTree();
    return tree ? tree->FindByCode(List[Index]) : nullptr;
}

// The count is raised first, because AddToMostUsed finds the place by comparing counts. The sort
// at the end is for a category that was already in the list and may now have overtaken others. An
// unknown code is ignored.
void TMostUsedCategories::UseCategory(int CategoryCode)
{
    TCategory* category = Find(CategoryCode);
    if (!category)
        return;
    category->SetOccurences(category->Occurences() + 1);
    AddToRecent(CategoryCode);
    AddToMostUsed(*category);
    SortMostUsed();
}

// A setting picks the list, 0 being the recent one. GetItem makes the same choice, so that an
// index below this count fits the list it is used on.
int TMostUsedCategories::Count() const
{
    return int(dmMain && dmMain->FMostUsedCategoriesMethod != 0 ? FMostUsed.size() : FRecent.size());
}

TCategory* TMostUsedCategories::GetItem(int Index) const
{
    return dmMain && dmMain->FMostUsedCategoriesMethod != 0 ? GetMostUsed(Index) : GetRecent(Index);
}

TCategory* TMostUsedCategories::GetMostUsed(int Index) const
{
    return ItemOf(FMostUsed, Index);
}

TCategory* TMostUsedCategories::GetRecent(int Index) const
{
    return ItemOf(FRecent, Index);
}

// A code already in the list moves to the front and the length stays; a new one first makes room.
// With a limit of 3 and the list 5, 8, 2, adding 9 gives 9, 5, 8, and adding 8 gives 8, 5, 2.
void TMostUsedCategories::AddToRecent(int CategoryCode)
{
    if (!FRecent.removeOne(CategoryCode))
        while (FRecent.size() >= Limit())
            FRecent.removeLast();
    FRecent.prepend(CategoryCode);
}

// With a limit of 3 and counts of 9, 5 and 2 in the list, a category used 5 times goes in before
// the 2, which then drops out. One used once finds no place in the full list.
void TMostUsedCategories::AddToMostUsed(const TCategory& Category)
{
    if (FMostUsed.contains(Category.Code()))
        return;
    // The list is kept in order, most used first: the category goes before the first one used less,
    // and the least used one beyond the limit drops out.
    for (int i = 0; i < FMostUsed.size(); ++i) {
        const TCategory* item = Find(FMostUsed[i]);
        // A code the tree no longer knows counts as used less, so new categories displace it.
        if (!item || item->Occurences() < Category.Occurences()) {
            FMostUsed.insert(i, Category.Code());
            while (FMostUsed.size() > Limit())
                FMostUsed.removeLast();
            return;
        }
    }
    // Reached when no listed category is used less: the new one goes to the end if there is room.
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

// Starts over from the counts in the tree. Here only categories without children are considered,
// while UseCategory adds the one it is given, whatever lies below it.
void TMostUsedCategories::RebuildMostUsed()
{
    FMostUsed.clear();
    const TCategories* tree = CategoryTree();
    if (!tree)
        return;
    TCateroryRecursiveIterator categories(*tree);
    for (categories.First(); !categories.IsDone(); categories.Next()) {
        const TCategory* category = categories.CurrentItem();
        if (category->Children().Count() == 0)
            AddToMostUsed(*category);
    }
    SortMostUsed();
}

// Needs the category tree, because codes it does not know are skipped.
void TMostUsedCategories::LoadRecent()
{
    FRecent.clear();
    ISettingsManager& store = SettingsStore();
    QString text;
    InSettingsUpdate(store, [&] {
        store.UseThisUserAllComputers();
        store.OpenKey(MostUsedCategoriesKey());
        text = store.ReadString(RecentCategoriesValue, QString(), OpenedSettingsKey);
    });
    // For a stored text of "4,7,9" and a limit of 2, 9 is added first, then 7 in front of it, and
    // 4 pushes 9 out, leaving 4, 7.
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
    RebuildMostUsed();
    LoadRecent();
}

void TMostUsedCategories::RemoveCategory(int CategoryCode)
{
    FRecent.removeAll(CategoryCode);
    FMostUsed.removeAll(CategoryCode);
}

// A code missing from the tree counts as never used, and so sorts behind categories that have been
// used.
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

// --- TOpenEntries ----------------------------------------------------------------------------------------

namespace {
// Covers both a null object and one that is no entry editor, so callers can go on with a
// reference.
IEntryEditor& EditorOf(QObject* Object)
{
    auto* editor = qobject_cast<IEntryEditor*>(Object);
    if (!editor)
        throw Exception(QStringLiteral("The entry editor could not be created."));
    return *editor;
}
} // namespace

TOpenEntry::TOpenEntry(std::unique_ptr<TEntryData> Entry, QObject* Editor)
    : FEditor(Editor), FEntry(std::move(Entry))
{
}

// The editor may outlive this object, so it is told to let go of the entry before the members are
// destroyed. FEditor is empty by then if the editor went first.
TOpenEntry::~TOpenEntry()
{
    if (auto* editor = qobject_cast<IEntryEditor*>(FEditor.data()))
        editor->SetEntryData(nullptr);
}

TOpenEntries::TOpenEntries(TEntryManager& Manager) : FManager(Manager) {}

// The entries go first, while their editors in the host window still exist and can be told; the
// window follows. Deleting it when there is none does nothing.
TOpenEntries::~TOpenEntries()
{
    FEntries.clear();
    FModalEntry.reset();
    delete FHost.data();
}

// Accepts the -1 that IndexOfEntry returns for an unknown code and gives nullptr for it.
TOpenEntry* TOpenEntries::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FEntries[size_t(Index)].get() : nullptr;
}

int TOpenEntries::IndexOfEntry(int Code) const
{
    for (int i = 0; i < Count(); ++i)
        if (FEntries[size_t(i)]->Entry()->Code() == Code)
            return i;
    return -1;
}

// Searches the entries shown in the host window. The one in a modal editor is held apart in
// FModalEntry and is not found here.
TEntryData* TOpenEntries::FindEntry(int Code) const
{
    const TOpenEntry* open = GetItem(IndexOfEntry(Code));
    return open ? open->Entry() : nullptr;
}

// Asks about this very object: another object with the same code does not count as open. Unlike
// FindEntry, it includes the modal entry.
bool TOpenEntries::IsOpen(const TEntryData* Entry) const
{
    if (Entry && Entry == FModalEntry.get())
        return true;
    const TOpenEntry* open = GetItem(IndexOfEntry(Entry ? Entry->Code() : 0));
    return Entry && open && open->Entry() == Entry;
}

bool TOpenEntries::AnyEntryOpen(const QList<int>& Codes) const
{
    for (const auto& open : FEntries)
        if (Codes.contains(open->Entry()->Code()))
            return true;
    return false;
}

bool TOpenEntries::AnyOpenEntryModified() const
{
    for (const auto& open : FEntries)
        if (open->Entry()->IsModified())
            return true;
    return false;
}

IOpenEntriesHost* TOpenEntries::HostWindow() const
{
    return qobject_cast<IOpenEntriesHost*>(FHost.data());
}

// A new entry can be edited in any case; for a stored one the right to modify decides.
void TOpenEntries::SetMode(IEntryEditor& Editor, const TEntryData& Entry, bool IsNew) const
{
    if (IsNew) {
        Editor.SetReadOnly(false);
        Editor.SetNewMode();
    } else {
        Editor.SetReadOnly(!FManager.CanModifyEntry(Entry.Code()));
        Editor.SetEditMode();
    }
}

// Takes over Entry, whichever way it is shown. The setting decides between many editors in one
// host window and a single modal one.
void TOpenEntries::ShowEntry(TEntryData* Entry, bool IsNew)
{
    if (!Entry)
        return;
    // A store from the editor keeps the files in the working folder.
    Entry->SetDeleteFilesAfterStore(false);
    if (MainModule().FEditMultipleEntries)
        ShowEmbedded(Entry, IsNew);
    else
        ShowModal(Entry, IsNew);
}

void TOpenEntries::ShowEmbedded(TEntryData* Entry, bool IsNew)
{
    // Read now, because Entry may be deleted just below while its code is still needed.
    const int code = Entry->Code();
    if (TEntryData* open = FindEntry(code)) {
        if (open != Entry)
            delete Entry; // the registry keeps the entry it shows already
        if (IOpenEntriesHost* host = HostWindow())
            host->ShowOpenEntry(code);
        return;
    }
    // From here until the entry is put into FEntries, an exception frees it.
    std::unique_ptr<TEntryData> owned(Entry);
    // The host window exists only while it holds an open entry.
    const auto keepHost = qScopeGuard([this] { ReleaseHostWhenEmpty(); });
    if (!FHost) {
        FHost = UiServices().CreateOpenEntriesHost();
        if (!HostWindow())
            throw Exception(QStringLiteral("The window of open entries could not be created."));
    }
    QObject* editorObject = UiServices().CreateEntryEditor(FHost);
    IEntryEditor& editor = EditorOf(editorObject);
    editor.SetEntryData(Entry);
    editor.EmbedIn(FHost);
    SetMode(editor, *Entry, IsNew);
    // Registered before the host window is told, since the window gets a reference to the
    // registered object. FEntries holds pointers, so that object stays in place when the list
    // grows.
    FEntries.push_back(std::make_unique<TOpenEntry>(std::move(owned), editorObject));
    HostWindow()->AddOpenEntry(*FEntries.back());
    HostWindow()->ShowOpenEntry(code);
}

void TOpenEntries::ShowModal(TEntryData* Entry, bool IsNew)
{
    std::unique_ptr<TEntryData> owned(Entry);
    // One modal editor at a time: closing the one shown from here would leave its window's loop
    // running under the next one's, so the request is refused and the one shown stays as it is.
    if (FModalEditor) {
        // The request may be for the entry already shown, which FModalEntry owns; it must not be
        // freed a second time. An object of any other kind is freed on return.
        if (Entry == FModalEntry.get())
            owned.release();
        WarningBox(StringResources::SEntryEditorAlreadyOpen());
        return;
    }
    std::unique_ptr<QObject> editorObject(UiServices().CreateEntryEditor(nullptr));
    IEntryEditor& editor = EditorOf(editorObject.get());
    // Both members are set before the editor runs, so that IsOpen and CloseOpenEntry recognise the
    // entry while it is being edited.
    FModalEditor = editorObject.get();
    FModalEntry = std::move(owned);
    // The editor goes, and its entry unless its close handler took it, also after an error.
    const auto done = qScopeGuard([&] {
        if (FModalEditor == editorObject.get())
            FModalEditor = nullptr;
        // If the close handler went through CloseOpenEntry, FModalEntry is already empty and this
        // is skipped. Otherwise the editor has to let go of the entry before it is freed.
        if (FModalEntry && FModalEntry.get() == Entry) {
            editor.SetEntryData(nullptr);
            FModalEntry.reset();
        }
        editorObject.reset();
    });
    editor.SetEntryData(Entry);
    SetMode(editor, *Entry, IsNew);
    // Returns when the editor is closed; the guard above then clears up.
    editor.ShowModal();
}

void TOpenEntries::ReleaseHostWhenEmpty()
{
    if (FEntries.empty() && FHost) {
        // Released, not freed: this runs inside an event of one of its own editors.
        FHost->deleteLater();
        FHost = nullptr;
    }
}

// Takes over Entry and frees it wherever it is held: in the registry, as the modal entry, or
// nowhere, for one that was loaded but not shown. Callers must not use the pointer afterwards.
void TOpenEntries::CloseOpenEntry(TEntryData* Entry)
{
    if (!Entry)
        return;
    const int code = Entry->Code();
    const int index = IndexOfEntry(code);
    const bool registered = index >= 0 && FEntries[size_t(index)]->Entry() == Entry;
    // Another object of an open entry's code leaves that entry and its editor alone.
    if (IOpenEntriesHost* host = HostWindow(); host && (registered || index < 0))
        host->RemoveOpenEntry(code);
    if (registered)
        FEntries.erase(FEntries.begin() + index);
    else if (Entry == FModalEntry.get())
        FModalEntry.reset();
    else
        delete Entry;
    ReleaseHostWhenEmpty();
}

// --- TEntryManager ---------------------------------------------------------------------------------------

namespace {
// The object rights of an entry and the user's right to create entries.
constexpr int RightView = 1;
constexpr int RightModify = 2;
constexpr int RightDelete = 4;
// Checked against the user and not against an entry, so it is a number of its own and no
// combination of the three values above.
constexpr int RightCreateEntries = 3;

TdmDB& Storage()
{
    if (!dmDB)
        throw Exception(QStringLiteral("The entry storage module does not exist."));
    return *dmDB;
}

// One entry without the right refuses the whole list. An empty list passes.
bool HasRightOnEvery(const QList<int>& Codes, int Right)
{
    const TdmConnection& connection = MainModule().Connection();
    for (int code : Codes)
        if (!connection.HasObjectRight(code, Right))
            return false;
    return true;
}

// Folder/Name, for a name that is one path component.
QString PathInFolder(const QString& Folder, const QString& Name)
{
    QString path;
    QString error;
    if (!ShellFiles::JoinFolderAndName(Folder, Name, path, &error))
        throw Exception(error);
    return path;
}
} // namespace

TEntryManager::TEntryManager() : FOpenEntries(std::make_unique<TOpenEntries>(*this)) {}

TEntryManager::~TEntryManager() = default;

bool TEntryManager::CanViewEntry(int Code) const
{
    return MainModule().Connection().HasObjectRight(Code, RightView);
}

bool TEntryManager::CanModifyEntry(int Code) const
{
    return MainModule().Connection().HasObjectRight(Code, RightModify);
}

bool TEntryManager::CanViewEntries(const QList<int>& Codes) const
{
    return HasRightOnEvery(Codes, RightView);
}

bool TEntryManager::CanModifyEntries(const QList<int>& Codes) const
{
    return HasRightOnEvery(Codes, RightModify);
}

bool TEntryManager::CanDeleteEntries(const QList<int>& Codes) const
{
    return HasRightOnEvery(Codes, RightDelete);
}

// A merge reads the sources, stores a new entry and then deletes the sources, so all three rights
// are needed.
bool TEntryManager::CanMergeEntries(const QList<int>& Codes) const
{
    return CanDeleteEntries(Codes) && CanViewEntries(Codes) && CanCreateEntries();
}

bool TEntryManager::CanCreateEntries() const
{
    return CurrentUser && CurrentUser->HasRight(RightCreateEntries);
}

// The one place where the manager makes entry objects. The handler points back to the manager, so
// an entry must not outlive it.
std::unique_ptr<TEntryData> TEntryManager::NewEntryData(bool WatchFolder, int Code)
{
    auto entry = std::make_unique<TEntryData>(WatchFolder);
    if (Code != 0)
        entry->SetCode(Code);
    entry->EntryFiles().OnOpenFile = [this](int EntryCode, const QString& Name, quint8 Kind) {
        OpenEntryFile(EntryCode, Name, Kind);
    };
    return entry;
}

// Returns nullptr after a warning when the user may not create entries; other failures raise an
// exception. The caller owns the entry, which has a code and a folder but is not saved yet.
std::unique_ptr<TEntryData> TEntryManager::CreateEntry(bool WatchFolder)
{
    if (!CanCreateEntries()) {
        WarningBox(StringResources::SNoRightsToCreateEntries());
        return nullptr;
    }
    TdmConnection& connection = MainModule().Connection();
    auto entry = NewEntryData(WatchFolder, 0);
    // Code 0 fetches packets without a row, which gives the record set its columns.
    entry->LoadFromPackets(connection.FetchEntry(0));
    // The code comes before the folder is asked for, because the folder is named after it.
    entry->SetCode(connection.NewEntryCode());
    entry->SetTitle(StringResources::SNewEntryTitle());
    // SetCode has put the row into edit state, so these fields can be written directly.
    TClientDataSet& row = entry->RecordSet();
    row.FieldByName(EntryFields::DateCreated)->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
    row.FieldByName(EntryFields::Guid)->SetAsString(NewGuidText());
    // For its owner alone, and not through a link in its place.
    const QString folder = entry->GetFolder();
    if (!ShellFiles::MakeFolder(folder))
        throw Exception(StringResources::SFolderNotCreated().arg(folder));
    return entry;
}

// Extracts the entry's files into its working folder. The watcher is stopped meanwhile, so that
// the files arriving are not taken for changes by the user.
std::unique_ptr<TEntryData> TEntryManager::LoadEntry(int Code)
{
    auto entry = NewEntryData(true, Code);
    entry->FolderFiles().SuspendWatching();
    Storage().ExtractEntry(*entry);
    entry->FolderFiles().ResumeWatching();
    return entry;
}

// For uses that need the record but not the single files, such as mailing the archive as it is.
std::unique_ptr<TEntryData> TEntryManager::LoadEntryRecord(int Code)
{
    auto entry = NewEntryData(true, Code);
    Storage().LoadEntryPackets(*entry);
    return entry;
}

// Takes over Entry. When it is refused it is freed, except when an editor still holds it. The
// right to view is not asked for a new entry.
void TEntryManager::ShowEntry(TEntryData* Entry, bool IsNew)
{
    if (!Entry)
        return;
    if (!IsNew && !CanViewEntry(Entry->Code())) {
        if (!FOpenEntries->IsOpen(Entry))
            delete Entry;
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    FOpenEntries->ShowEntry(Entry, IsNew);
}

// An entry already open is shown as it is; loading it again would give a second copy beside
// unsaved edits.
void TEntryManager::EditEntry(int Code, bool IsNew)
{
    TEntryData* entry = FOpenEntries->FindEntry(Code);
    ShowEntry(entry ? entry : LoadEntry(Code).release(), IsNew);
}

// Closes an entry that was loaded for the present command alone. For one that was open before,
// Loaded is empty and nothing happens.
void TEntryManager::Dismiss(TEntryData* Entry, std::unique_ptr<TEntryData>& Loaded)
{
    if (Loaded && Loaded.get() == Entry)
        FOpenEntries->CloseOpenEntry(Loaded.release());
}

void TEntryManager::ViewEntry(int Code)
{
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    TEntryData* entry = FOpenEntries->FindEntry(Code);
    std::unique_ptr<TEntryData> loaded; // freed on an error
    if (!entry) {
        loaded = LoadEntry(Code);
        entry = loaded.get();
    }
    TFolderFiles& files = entry->FolderFiles();
    // This call also fixes the main document used in the next line. An entry with several files
    // goes to the editor instead.
    if (files.IsSingleDocument()) {
        ShellOpenFile(PathInFolder(entry->GetFolder(), files.MainDocument()));
        Dismiss(entry, loaded);
    } else {
        // ShowEntry takes the entry over, so the local owner has to give it up first.
        loaded.release();
        ShowEntry(entry, false);
    }
}

void TEntryManager::OpenEntry(int Code)
{
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    TEntryData* entry = FOpenEntries->FindEntry(Code);
    std::unique_ptr<TEntryData> loaded; // freed on an error and by the actions that do not show it
    if (!entry) {
        loaded = LoadEntry(Code);
        entry = loaded.get();
    }
    TFolderFiles& files = entry->FolderFiles();
    const TdmMain& main = MainModule();
    // Asking for a single document also fills in MainDocument, which action 0 reads.
    const quint8 action =
        files.IsSingleDocument() ? main.FSingleFileEntryAction : main.FMultipleFileEntryAction;
    // 0 opens the document, 1 the editor and 2 the folder. Other values do nothing, and an entry
    // loaded above is then freed on return.
    switch (action) {
    case 0:
        // Of several files there is no main document: the working folder itself opens.
        ShellOpenFile(files.MainDocument().isEmpty()
                          ? entry->GetFolder()
                          : PathInFolder(entry->GetFolder(), files.MainDocument()));
        Dismiss(entry, loaded);
        break;
    case 1:
        loaded.release();
        ShowEntry(entry, false);
        break;
    case 2:
        entry->ExploreFolder();
        Dismiss(entry, loaded);
        break;
    default:
        break;
    }
}

// For an open entry the file is taken from its working folder, so changes not yet saved are seen.
// Otherwise this one file is extracted first.
void TEntryManager::OpenEntryFile(int Code, const QString& FileName, quint8 Kind)
{
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    if (const TEntryData* open = FOpenEntries->FindEntry(Code)) {
        ShellOpenFile(PathInFolder(open->GetFolder(), FileName));
        return;
    }
    const auto entry = NewEntryData(true, Code);
    Storage().ExtractEntry(*entry, FileName, nullptr, Kind);
    // The extracted file stays in the working folder.
    ShellOpenFile(PathInFolder(entry->GetFolder(), FileName));
}

// An open entry and a newly loaded one would work in the same folder, so commands that load for
// themselves stop here.
bool TEntryManager::RefuseWhileOpen(int Code) const
{
    const TEntryData* open = FOpenEntries->FindEntry(Code);
    if (!open)
        return false;
    WarningBox(StringResources::SEntryOpenCloseItFirst().arg(Code).arg(open->Title()));
    return true;
}

void TEntryManager::ExploreEntry(int Code)
{
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    if (RefuseWhileOpen(Code))
        return;
    const auto entry = LoadEntry(Code);
    entry->ExploreFolder();
}

// Stops at the first failure; files extracted before it stay where they are.
bool TEntryManager::ExtractEntries(const QList<int>& Codes)
{
    if (!CanViewEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToExtractEntries());
        return false;
    }
    try {
        // The files stay in each entry's folder below the extract folder.
        for (int code : Codes)
            LoadEntry(code).reset();
    } catch (const Exception&) { // reported by the extraction, or a cancelled password
        return false;
    }
    return true;
}

// For an open entry the user is offered its editor, and nothing is extracted over the files being
// worked on.
void TEntryManager::ExtractSelectedFiles(int Code, TEntryFiles& Files)
{
    if (TEntryData* open = FOpenEntries->FindEntry(Code)) {
        const auto answer =
            UiServices().MessageDlg(StringResources::SEntryAlreadyOpenViewIt().arg(Code).arg(open->Title()),
                                    TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
        if (answer == TMsgDlgBtn::mbYes)
            ShowEntry(open, false);
        return;
    }
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    const auto entry = NewEntryData(true, Code);
    Storage().ExtractEntry(*entry, {}, &Files);
}

bool TEntryManager::DeleteEntries(const QList<int>& Codes)
{
    if (!CanDeleteEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToDeleteEntries());
        return false;
    }
    // All codes go in one call, 4 and 7 as "4,7". The value 1 means success.
    return MainModule().Connection().DeleteEntryRows(IntListToCommaText(Codes)) == 1;
}

void TEntryManager::MoveEntriesToCategory(const QList<int>& Codes, int CategoryCode)
{
    if (!CanModifyEntries(Codes)) {
        UiServices().MessageDlg(StringResources::SNoRightsToModifySelectedEntries(), TMsgDlgType::mtError,
                                TMsgDlgBtn::mbOK);
        return;
    }
    TdmMain& main = MainModule();
    main.Connection().SetEntriesCategory(IntListToCommaText(Codes), CategoryCode);
    UiServices().RefreshEntryBrowser();
    if (main.FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(StringResources::SEntriesMovedToCategory(),
                                     StringResources::SEntryCommandBalloonTitle());
}

// Loads the entry, which decrypts the files of a protected one, changes the protection and saves,
// so that the files are stored anew. An open entry is refused because both would use the same
// folder. Returns false for a refusal, a cancelled password and an error alike.
bool TEntryManager::ChangeEntryPassword(int Code, bool Protect)
{
    if (!CanModifyEntry(Code)) {
        WarningBox(Protect ? StringResources::SNoRightsToAddPassword()
                           : StringResources::SNoRightsToRemovePassword());
        return false;
    }
    if (RefuseWhileOpen(Code))
        return false;
    try {
        const auto entry = LoadEntry(Code);
        // Noted now, since the setter below changes the value that the clean-up has to go by.
        const bool wasProtected = entry->PasswordProtected();
        // The extracted files go in every case, decrypted ones of a protected entry whatever the
        // clean-up setting says.
        const auto cleanup = qScopeGuard([&] {
            try {
                if (wasProtected)
                    entry->EmptyWorkingFolder();
                else
                    entry->DeleteExtractedFiles();
            } catch (const Exception&) { // a clean-up never stops the command
            }
        });
        QString password;
        entry->SetPasswordProtected(Protect);
        if (Protect && !UiServices().AskNewEntryPassword(password))
            throw EAbort();
        entry->SetPassword(password);
        TFolderFiles& files = entry->FolderFiles();
        // Reading the folder again selects the files that the entry stores, and those are what the
        // save writes.
        files.ScanFolder(files.Folder());
        if (!Protect && files.SelectedCount() == 0)
            throw EAbort();
        return entry->Save();
    } catch (const Exception&) { // reported where it happened, or cancelled
        return false;
    }
}

bool TEntryManager::AddEntryPassword(int Code)
{
    return ChangeEntryPassword(Code, true);
}

bool TEntryManager::RemoveEntryPassword(int Code)
{
    return ChangeEntryPassword(Code, false);
}

// The folders are compared as text, so they match when both spell the path alike, the slash at the
// end included.
TEntryData* TEntryManager::FindEntryUsingMonitoredFolder() const
{
    const QString& monitored = MainModule().MonitoredFolder();
    for (int i = 0; i < FOpenEntries->Count(); ++i) {
        TEntryData* entry = FOpenEntries->GetItem(i)->Entry();
        if (entry->GetFolder() == monitored)
            return entry;
    }
    return nullptr;
}

// The caller owns the entry and decides when to show it. The selection is made by hand because the
// scan deselects files that the entry has not stored yet.
std::unique_ptr<TEntryData> TEntryManager::NewEntryFromDrop(const TDropComboTarget* Target)
{
    auto entry = CreateEntry(true);
    if (!entry)
        return nullptr;
    const QString folder = entry->GetFolder();
    DropCapture(MainModule()).HandleDrop(folder, Target);
    TFolderFiles& files = entry->FolderFiles();
    files.ScanFolder(folder);
    files.SelectAll();
    return entry;
}

// ---- files between folders and entries

namespace {
// True when Folder holds an entry of that name, letter case ignored (the names of a working folder go
// into a zip, where two names that differ only in case clash).
bool FolderHolds(const QString& Folder, const QString& Name)
{
    QList<ShellFiles::TFolderEntry> entries;
    if (!ShellFiles::ReadFolder(Folder, entries))
        return false;
    return std::any_of(entries.cbegin(), entries.cend(), [&Name](const ShellFiles::TFolderEntry& Entry) {
        return Entry.Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

// The files below Folder, recursively, with their full paths (folders not listed), and their size.
qint64 FilesBelow(const QString& Folder, QStringList& Files)
{
    qint64 total = 0;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        it.next();
        found.append(it.filePath());
        total += it.fileInfo().size();
    }
    // A directory iterator gives no fixed order, so the files of this folder are sorted before
    // they join the list. Links are left out, hidden files are not.
    found.sort();
    Files.append(found);
    return total;
}
} // namespace

// Moves or copies the selected files and returns the names they arrived under, so that the caller
// can select them in the target. A file that fails does not stop the others; all failures are
// shown in one warning. Neither list is updated here, so callers rescan both.
QStringList TEntryManager::TransferFolderFiles(TFolderFiles& Source, TFolderFiles& Target, bool Copy)
{
    const QString from = Source.Folder();
    const QString to = Target.Folder();
    if (from.isEmpty() || to.isEmpty())
        throw Exception(QStringLiteral("A file list without a folder cannot take part in a move."));
    QStringList arrived;
    QStringList failures;
    for (int index : Source.Selection()) {
        const TEntryItem* item = Source.GetItem(index);
        if (!item)
            continue;
        QString name = item->FName;
        // A clash is looked for in the target's list and on the disk, where files of other sources may
        // have arrived since the list was read.
        const auto taken = [&](const QString& Name) {
            // A move under a new name first renames the file within its own folder, so for a move
            // the new name must be free there as well.
            return Target.Contains(Name) || FolderHolds(to, Name) ||
                   arrived.contains(Name, Qt::CaseInsensitive) ||
                   (!Copy && Name != item->FName && FolderHolds(from, Name));
        };
        // A fresh number is put before the original name until nothing clashes: a taken "a.txt"
        // may become "512_a.txt". Each try starts from the original name, so prefixes do not pile
        // up.
        while (taken(name))
            name = QString::number(MainModule().Connection().NewEntryCode()) + QLatin1Char('_') + item->FName;
        QString error;
        bool done = false;
        if (Copy)
            done = ShellFiles::CopyEntryAs(from, item->FName, to, name, false, &error);
        else if (name == item->FName)
            done = ShellFiles::MoveEntry(from, name, to, false, &error);
        else
            done = ShellFiles::RenameEntry(from, item->FName, name, false, &error) &&
                   ShellFiles::MoveEntry(from, name, to, false, &error);
        if (done)
            arrived.append(name);
        else
            failures.append(StringResources::SFileFailure().arg(from + item->FName, error));
    }
    if (!failures.isEmpty())
        WarningBox(StringResources::SFilesNotTransferred().arg(failures.join(QLatin1Char('\n'))));
    return arrived;
}

QStringList TEntryManager::MoveFolderFiles(TFolderFiles& Source, TFolderFiles& Target)
{
    return TransferFolderFiles(Source, Target, false);
}

QStringList TEntryManager::CopyFolderFiles(TFolderFiles& Source, TFolderFiles& Target)
{
    return TransferFolderFiles(Source, Target, true);
}

QStringList TEntryManager::CopyEntryFolderFiles(TEntryData& Source, TEntryData& Target)
{
    return CopyFolderFiles(Source.FolderFiles(), Target.FolderFiles());
}

// The target may be open or is loaded for the purpose; the files go into its folder and are
// selected there. Then it is either shown for editing or saved at once. Files that already belong
// to the entry are refused.
bool TEntryManager::AddFolderFilesToEntry(TFolderFiles& Files, int EntryCode, bool Copy)
{
    if (!CanModifyEntry(EntryCode)) {
        WarningBox(StringResources::SNoRightsToModifyEntry());
        return false;
    }
    if (const TEntryData* owner = Files.Entry(); owner && owner->Code() == EntryCode) {
        WarningBox(StringResources::SFilesAlreadyInEntry());
        return false;
    }
    const TdmMain& main = MainModule();
    TEntryData* target = FOpenEntries->FindEntry(EntryCode);
    std::unique_ptr<TEntryData> loaded;
    // Both the transfer and the rescan that follows change the source, so its watcher rests until
    // the guard starts it again.
    Files.SuspendWatching();
    const auto resume = qScopeGuard([&] {
        Files.ResumeWatching();
        // A loaded entry the editor did not take is freed.
        if (loaded)
            FOpenEntries->CloseOpenEntry(loaded.release());
    });
    try {
        if (!target) {
            loaded = LoadEntry(EntryCode);
            target = loaded.get();
        }
        TFolderFiles& into = target->FolderFiles();
        const QStringList arrived = Copy ? CopyFolderFiles(Files, into) : MoveFolderFiles(Files, into);
        Files.RescanFolder();
        Files.SelectAll();
        // The rescan selects new files only if the setting says so, hence the selection by name
        // that follows.
        into.RescanFolder();
        // Under the names they arrived with: a file renamed by a clash is stored too.
        for (const QString& name : arrived)
            into.SetSelectedByName(name, true);
        // A move has taken files out of the source entry, so that entry has to be stored too;
        // after a copy it is unchanged.
        if (!Copy && Files.Entry() && !Files.Entry()->Save())
            return false;
        if (main.FAutoEditEntriesIfFilesAdded) {
            // Given up before ShowEntry takes the entry, or the guard would close it a second
            // time. For an entry that was open already there is nothing to give up.
            loaded.release();
            ShowEntry(target, false);
        } else {
            if (!target->Save())
                return false;
            UiServices().RefreshEntryBrowser();
        }
    } catch (const Exception&) { // reported where it happened
        return false;
    }
    return true;
}

// Creates an entry, fills its folder from the selected files of Source and shows it unsaved. An
// exception on the way frees the new entry and gives false.
bool TEntryManager::FilesIntoNewEntry(TFolderFiles& Source, bool Copy)
{
    try {
        auto entry = CreateEntry(true);
        if (!entry)
            return false;
        TFolderFiles& into = entry->FolderFiles();
        // The transfer needs to know the target's folder, but the folder is still empty, so there
        // is nothing to scan yet.
        into.SetFolder(entry->GetFolder());
        Source.SuspendWatching();
        const auto resume = qScopeGuard([&Source] { Source.ResumeWatching(); });
        if (Copy)
            CopyFolderFiles(Source, into);
        else
            MoveFolderFiles(Source, into);
        into.ScanFolder(entry->GetFolder());
        into.SelectAll();
        Source.RescanFolder();
        Source.SelectAll();
        // The source entry is stored as it now stands, whether its files were moved or copied.
        if (TEntryData* owner = Source.Entry()) {
            if (!owner->Save())
                return false;
            UiServices().RefreshEntryBrowser();
        }
        ShowEntry(entry.release(), true);
    } catch (const Exception&) { // reported where it happened
        return false;
    }
    return true;
}

bool TEntryManager::CutFilesIntoNewEntry(TEntryData& Entry, bool Copy)
{
    return FilesIntoNewEntry(Entry.FolderFiles(), Copy);
}

bool TEntryManager::NewEntryFromFolderFiles(TFolderFiles& Files, bool Copy)
{
    return FilesIntoNewEntry(Files, Copy);
}

// ---- new entries

bool TEntryManager::NewEntryFromMonitoredFolder(const QString& Folder)
{
    // One open entry at a time may work on the monitored folder; the user is led to it.
    if (const TEntryData* open = FindEntryUsingMonitoredFolder()) {
        WarningBox(StringResources::SEntryUsingMonitoredFolderOpen());
        if (IOpenEntriesHost* host = qobject_cast<IOpenEntriesHost*>(FOpenEntries->Host()))
            host->ShowOpenEntry(open->Code());
        return false;
    }
    // The folder becomes the entry's working folder as it is, so no file is copied, and
    // EmptyWorkingFolder leaves it alone as an override.
    return ShowFilledNewEntry(
        *this, [&Folder](TEntryData& Entry) { Entry.SetFolderOverride(WithTrailingSlash(Folder)); });
}

// HandleDrop reads the way of storing from the shared setting, so PasteMode is put there for the
// length of this call and the old value comes back on every way out. Mode 0 keeps the user's
// setting.
void TEntryManager::PasteClipboardInto(const QString& Folder, quint8 PasteMode)
{
    TdmMain& main = MainModule();
    TEventAssistant* assistant = &DropCapture(main);
    const quint8 setting = main.FClipboardTextHandling;
    const auto restore = qScopeGuard([&main, setting] { main.FClipboardTextHandling = setting; });
    if (PasteMode != 0)
        main.FClipboardTextHandling = PasteMode;
    // The clipboard is read as a drop onto a target of this paste alone, captured straight into Folder.
    TDropComboTarget target;
    // The handler refers to local variables; the target is its context, so the connection ends
    // with this call.
    QObject::connect(&target, &TDropComboTarget::Dropped, &target,
                     [assistant, &Folder, &target] { assistant->HandleDrop(Folder, &target); });
    assistant->PasteClipboard(&target);
}

bool TEntryManager::NewEntryFromClipboard(quint8 PasteMode)
{
    return ShowFilledNewEntry(
        *this, [PasteMode](TEntryData& Entry) { PasteClipboardInto(Entry.GetFolder(), PasteMode); });
}

bool TEntryManager::NewQuickNote()
{
    QString text;
    if (!UiServices().QuickNote(text))
        return false;
    // The note goes to the capture itself; the user's clipboard keeps what it holds.
    return ShowFilledNewEntry(
        *this, [&text](TEntryData& Entry) { DropCapture(MainModule()).SaveText(text, Entry.GetFolder()); });
}

// Adds the clipboard to a stored entry. One that is open gets the new files and is shown, and
// saving is left to the user; one that is not open is loaded, changed and saved here.
bool TEntryManager::AddClipboardToEntry(int Code, quint8 PasteMode)
{
    if (!CanModifyEntry(Code)) {
        WarningBox(StringResources::SNoRightsToModifyEntry());
        return false;
    }
    TEntryData* open = FOpenEntries->FindEntry(Code);
    // The stored files are extracted again below, over the unsaved changes of an open entry, so
    // the user is asked first.
    if (open && open->IsModified() &&
        UiServices().MessageDlg(StringResources::SConfirmReloadModifiedEntry().arg(Code).arg(open->Title()),
                                TMsgDlgType::mtConfirmation,
                                TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes)
        return false;
    try {
        std::unique_ptr<TEntryData> loaded;
        TEntryData* entry = open;
        if (!entry) {
            loaded = NewEntryData(false, Code);
            entry = loaded.get();
        }
        entry->SetCode(Code);
        entry->DeleteExtractedFiles();
        Storage().ExtractEntry(*entry);
        // Pasted after the extraction, so that the new files land beside the stored ones.
        PasteClipboardInto(entry->GetFolder(), PasteMode);
        if (open) {
            open->FolderFiles().RescanFolder();
            ShowEntry(open, false);
            return true;
        }
        // Every file in the folder is to be stored, the pasted ones too, which the scan alone
        // would leave out as not yet stored.
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        entry->FolderFiles().SelectAll();
        if (!entry->Save())
            return false;
        UiServices().ShowTrayBalloon(StringResources::SFilesStoredUnderTitle().arg(entry->Title()),
                                     StringResources::SEntryCommandBalloonTitle());
        UiServices().RefreshEntryBrowser();
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// ---- several entries

bool TEntryManager::MergeEntries(const QList<int>& Codes)
{
    if (!CanMergeEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToMergeEntries());
        return false;
    }
    if (FOpenEntries->AnyEntryOpen(Codes)) {
        WarningBox(StringResources::SEntriesOpenCloseBeforeMerging());
        return false;
    }
    // Kept until the end, because their working folders are the source of the copies made after
    // the dialog.
    std::vector<std::unique_ptr<TEntryData>> sources;
    // Decrypted files of protected sources never stay behind the merge.
    const auto cleanup = qScopeGuard([&sources] {
        for (const auto& source : sources)
            source->DeleteExtractedFiles();
    });
    QList<TMergeEntryValues> values;
    bool anyProtected = false;
    try {
        for (int code : Codes) {
            auto source = NewEntryData(false, code);
            source->DeleteExtractedFiles();
            // Put into the list before its files are extracted, so the guard cleans up after this
            // entry too if the extraction fails.
            sources.push_back(std::move(source));
            TEntryData& entry = *sources.back();
            Storage().ExtractEntry(entry);
            entry.FolderFiles().ScanFolder(entry.GetFolder());
            entry.FolderFiles().SelectAll();
            anyProtected = anyProtected || entry.PasswordProtected();
            const TCategory* category = entry.Category();
            values.append({entry.Title(), entry.Keywords(), entry.Source(), entry.Comments(),
                           entry.CategoryCode(), category ? category->GetPathText() : QString()});
        }
    } catch (const Exception&) { // reported by the extraction, or a cancelled password
        return false;
    }
    TMergeEntryValues merged;
    // The dialog counts a category chosen there as used.
    if (!UiServices().ShowMergeDialog(values, merged))
        return false;
    // Protected contents stay protected: the merged entry gets a password of its own.
    QString password;
    if (anyProtected && !UiServices().AskNewEntryPassword(password))
        return false;

    const TdmMain& main = MainModule();
    // The folder is watched only if the merged entry is going to be edited afterwards.
    auto entry = CreateEntry(main.FAutoEditMergedEntries);
    if (!entry)
        return false;
    TFolderFiles& files = entry->FolderFiles();
    // Sets the target of the copies; CopyFolderFiles refuses a list without a folder.
    files.SetFolder(entry->GetFolder());
    for (const auto& source : sources)
        CopyEntryFolderFiles(*source, *entry);
    entry->SetCategory(merged.CategoryCode);
    entry->SetTitle(merged.Title);
    entry->SetKeywords(merged.Keywords);
    entry->SetSource(merged.Source);
    entry->SetComments(merged.Comments);
    if (anyProtected) {
        entry->SetPasswordProtected(true);
        entry->SetPassword(password);
    }
    files.ScanFolder(entry->GetFolder());
    files.SelectAll();
    if (main.FAutoEditMergedEntries)
        entry->SetDeleteFilesAfterStore(false);
    // The sources are deleted only after the merged entry is stored, so a failed save loses
    // nothing.
    if (!entry->Save())
        return false;
    UiServices().RefreshEntryBrowser();

    // The merged entry is kept if its sources cannot be deleted; the user is told its code.
    if (main.Connection().DeleteEntryRows(IntListToCommaText(Codes)) != 1) {
        WarningBox(StringResources::SMergedSourcesNotDeleted().arg(entry->Code()));
        return false;
    }
    if (main.FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(StringResources::SEntriesMerged(),
                                     StringResources::SEntryCommandBalloonTitle());
    // An editor goes on with the files in the working folder; without one they are cleared away as
    // the setting says.
    if (main.FAutoEditMergedEntries)
        ShowEntry(entry.release(), false);
    else
        entry->DeleteExtractedFiles();
    return true;
}

// Adds one entry to the mail: its attachments, their size and its part of the text. The entry goes
// either as its archive or as single files, according to the setting. False means that the user
// declined; errors raise an exception.
bool TEntryManager::PrepareMail(int Code, QStringList& Attachments, QStringList& Body, qint64& Total)
{
    const TdmMain& main = MainModule();
    const QString mailFolder = main.MailFolder();
    if (!QDir().mkpath(mailFolder))
        throw Exception(StringResources::SFolderNotCreated().arg(mailFolder));
    const QString name = QString::number(Code);
    std::unique_ptr<TEntryData> entry;
    QString error;
    if (main.FMailAsZip) {
        // Only the record is needed, as the archive in the extract folder is moved to the mail
        // folder whole.
        entry = LoadEntryRecord(Code);
        const QString zip = name + QStringLiteral(".zip");
        if (!ShellFiles::MoveEntry(main.ExtractFolder(), zip, mailFolder, true, &error))
            throw Exception(StringResources::SFileFailure().arg(main.ExtractFolder() + zip, error));
        Attachments.append(PathInFolder(mailFolder, zip));
        Total += QFileInfo(Attachments.last()).size();
    } else {
        // Only the stored files go: the working folder is emptied before they are extracted into it.
        entry = NewEntryData(false, Code);
        entry->EmptyWorkingFolder();
        Storage().ExtractEntry(*entry);
        if (entry->PasswordProtected() &&
            UiServices().MessageDlg(
                StringResources::SConfirmMailDecryptedFiles().arg(Code).arg(entry->Title()),
                TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes) {
            // The decrypted files must not stay behind when the user declines to mail them.
            entry->EmptyWorkingFolder();
            return false;
        }
        // An older mail folder of the entry is replaced as a whole.
        if (!ShellFiles::MoveEntry(main.ExtractFolder(), name, mailFolder, true, &error))
            throw Exception(StringResources::SFileFailure().arg(main.ExtractFolder() + name, error));
        Total += FilesBelow(PathInFolder(mailFolder, name), Attachments);
    }
    // Entry 42 adds "42. " and its title, then its comments and a line of 80 dashes to part it
    // from the next.
    Body.append(name + QStringLiteral(". ") + entry->Title());
    Body.append(entry->Comments());
    Body.append(QString(80, QLatin1Char('-')));
    return true;
}

void TEntryManager::MailEntries(const QList<int>& Codes)
{
    if (FOpenEntries->AnyEntryOpen(Codes)) {
        UiServices().MessageDlg(StringResources::SEntriesOpenCloseBeforeMailing(), TMsgDlgType::mtInformation,
                                TMsgDlgBtn::mbOK);
        return;
    }
    const TdmMain& main = MainModule();
    const QString address = main.FMailAddress.trimmed();
    // An address field that still shows its prompt counts as not filled in.
    if (main.FMailSmtpHost.trimmed().isEmpty() || address.isEmpty() ||
        main.FMailAddress == StringResources::SEnterYourEmailAddress()) {
        if (UiServices().MessageDlg(StringResources::SMailSettingsMissing(), TMsgDlgType::mtInformation,
                                    TMsgDlgBtn::mbYes | TMsgDlgBtn::mbCancel) == TMsgDlgBtn::mbYes)
            UiServices().ShowPreferences(QStringLiteral("laMail"));
        return;
    }
    if (!CanViewEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToMailEntries());
        return;
    }
    QStringList attachments;
    QStringList body;
    qint64 total = 0;
    // Declining one protected entry ends the whole command, so no mail goes out with part of the
    // entries.
    for (int code : Codes)
        if (!PrepareMail(code, attachments, body, total))
            return;
    constexpr int MaxAttachments = 10;
    // Files are counted, not entries: two entries of six files each are too many, while their two
    // archives would pass. The advice shown depends on which way is set.
    if (attachments.size() > MaxAttachments) {
        WarningBox(StringResources::SMailTooManyFiles().arg(attachments.size()) + QLatin1Char('\n') +
                   (main.FMailAsZip ? StringResources::SMailSelectFewerEntries()
                                    : StringResources::SMailAsZipAdvice()));
        return;
    }
    // The limit is in KB: a setting of 2048 allows 2097152 bytes. The conversion comes before the
    // multiplication, so that the product is computed in 64 bits.
    if (total > qint64(main.FMailSizeLimit) * 1024) {
        WarningBox(StringResources::SMailSizeExceeded().arg(total / 1024).arg(main.FMailSizeLimit));
        return;
    }
    UiServices().ShowMailDialog(attachments, body.join(QLatin1Char('\n')));
}

// --- TEventAssistant -------------------------------------------------------------------------------------

namespace {
const QString LineEnd = QStringLiteral("\r\n");

// Text as lines, each ended by CR LF.
QString LinesText(const QString& Text)
{
    return LinesToText(TextToLines(Text));
}

bool IsControl(QChar Char)
{
    return Char.category() == QChar::Other_Control;
}

// Title as part of one file name in the folder.
QString SafeNamePart(const QString& Title)
{
    // Characters that part a path or are refused in file names become underscores: "a/b: c" gives
    // "a_b_ c".
    static const QString refused = QStringLiteral("/\\<>:\"|?*");
    QString name = Title;
    for (QChar& c : name)
        if (IsControl(c) || refused.contains(c))
            c = QLatin1Char('_');
    // Leading dots go, so that the name is neither hidden nor a relative path. Nothing may be left
    // of it; SaveUrlShortcut appends a time stamp in any case.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

// Name in Folder, or the first of "base (2).ext", "base (3).ext"... that is not taken.
QString FreeCopyName(const QString& Folder, const QString& Name)
{
    ShellFiles::TFolderEntry taken;
    if (!ShellFiles::StatEntry(Folder + Name, taken))
        return Name;
    // The copy number goes before the last extension: "a.tar.gz" becomes "a.tar (2).gz". A dot in
    // first place starts no extension, so ".profile" becomes ".profile (2)".
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? Name.left(dot) : Name;
    const QString extension = dot > 0 ? Name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        // All three parts are filled in by one call, so a "%2" within the file's own name stays as
        // it is.
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), extension);
        if (!ShellFiles::StatEntry(Folder + candidate, taken))
            return candidate;
    }
}

// Writes Data as a new file in Folder named Name, or as FreeCopyName gives it when that is taken. A
// refused name or a failed write raises Exception and leaves nothing behind.
QString WriteNewFile(const QString& Folder, const QString& Name, const QByteArray& Data)
{
    const QString path = PathInFolder(Folder, FreeCopyName(WithTrailingSlash(Folder), Name));
    QFile file(path);
    // NewOnly makes the open fail if a file of that name has appeared since the name was chosen,
    // so no file is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(StringResources::SCannotCreateFile().arg(path, file.errorString()));
    // Data may sit in a buffer after write, so a full disk can show only at the flush. The message
    // is read before closing and removing the file, which could change it.
    if (file.write(Data) != Data.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        file.remove();
        throw Exception(StringResources::SCannotWriteFile().arg(path, error));
    }
    file.close();
    return path;
}

QString CaptureName(const QString& Prefix, const QString& Extension)
{
    return Prefix + LongTimeStamp() + Extension;
}
} // namespace

// Gives a pattern with one place for the charset. When the setting is off the pattern is that
// place alone, and GetHtmlCharset supplies a single space for it, so the page gets a blank and no
// meta line.
QString TEventAssistant::GetCharsetMetaFormat() const
{
    return MainModule().FStoreCharsetInHtml
               ? QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">\r\n")
               : QStringLiteral("%1");
}

QString TEventAssistant::GetHtmlCharset() const
{
    const TdmMain& main = MainModule();
    return main.FStoreCharsetInHtml ? main.FHtmlCharset : QStringLiteral(" ");
}

// The charset is filled into the meta pattern before the other parts are joined on, so percent
// signs in Body stay untouched. Closed adds the ending tags; SaveHtmlDocument leaves them out,
// because its text brings its own.
QString TEventAssistant::PageText(const QString& Body, bool Closed, const QString& Charset) const
{
    QString page = QStringLiteral("<html>\r\n<head>\r\n") + GetCharsetMetaFormat().arg(Charset) +
                   QStringLiteral("<title>HTML page auto-created by Veltrane v.") + GetAppVersionText(true) +
                   QStringLiteral("</title>") + LineEnd + QStringLiteral("</head>") + LineEnd +
                   QStringLiteral("<body leftmargin=\"10\" topmargin=\"10\" bgcolor=\"") +
                   MainModule().HtmlBackgroundColor() + QStringLiteral("\">") + LineEnd + Body;
    if (Closed)
        page += LineEnd + QStringLiteral("</font>") + LineEnd + QStringLiteral("</body>") + LineEnd +
                QStringLiteral("</html>");
    return LinesText(page);
}

QString TEventAssistant::WritePage(const QString& Body, bool Closed, const QString& Folder) const
{
    const TdmMain& main = MainModule();
    QByteArray data;
    if (main.FStoreCharsetInHtml) {
        // The page is in the charset it names; one that cannot hold it names UTF-8 instead.
        const QString charset =
            ChooseCharset(main.FHtmlCharset, PageText(Body, Closed, main.FHtmlCharset), data);
        // The page names its charset in its own text. When another one had to be chosen, the page
        // is built again with that name and encoded anew, so that name and bytes agree.
        if (charset.compare(main.FHtmlCharset.trimmed(), Qt::CaseInsensitive) != 0)
            data = PageText(Body, Closed, charset).toUtf8();
    } else {
        data = PageText(Body, Closed, GetHtmlCharset()).toUtf8();
    }
    return WriteNewFile(Folder, CaptureName(QStringLiteral("Html_"), QStringLiteral(".html")), data);
}

QString TEventAssistant::SaveTextAsHtmlPage(const QString& Text, const QString& Folder) const
{
    return WritePage(TextToHtmlLines(Text), true, Folder);
}

QString TEventAssistant::SaveTextAsHtml(const QString& Text, const QString& Folder) const
{
    return SaveTextAsHtmlPage(Text, Folder);
}

QString TEventAssistant::SaveTextFile(const QString& Text, const QString& Folder) const
{
    return WriteNewFile(Folder, CaptureName(QStringLiteral("Text_"), QStringLiteral(".txt")),
                        LinesText(Text).toUtf8());
}

// Modes 2 and 4 give an HTML page, the others a text file. The mode is read from the shared
// setting, which HandleDrop and PasteClipboardInto may have replaced for the time of the call.
QString TEventAssistant::SaveText(const QString& Text, const QString& Folder) const
{
    const quint8 mode = MainModule().FClipboardTextHandling;
    return mode == 2 || mode == 4 ? SaveTextAsHtmlPage(Text, Folder) : SaveTextFile(Text, Folder);
}

// Lines is a copy, because it is cut here. Text with the exact opening is put into a page of the
// program's own; a document with another opening is kept as it is, from its html tag on. Without
// either, all lines are written.
QString TEventAssistant::SaveHtmlDocument(QStringList Lines, const QString& Folder) const
{
    const auto firstLineWith = [&Lines](QLatin1String Marker) {
        for (qsizetype i = 0; i < Lines.size(); ++i)
            if (Lines[i].contains(Marker, Qt::CaseInsensitive))
                return i;
        return qsizetype(-1);
    };
    const QLatin1String opening("<html><body>");
    if (const qsizetype body = firstLineWith(opening); body >= 0) {
        // The clipboard's header and the opening go; the rest keeps its own closing tags. What follows
        // the opening on its own line (HTML pasted as one line) stays.
        const QString rest =
            Lines[body].mid(Lines[body].indexOf(opening, 0, Qt::CaseInsensitive) + opening.size());
        // The header lines go together with the opening line. For "<html><body><b>Hi</b>" the part
        // "<b>Hi</b>" was saved above and is put back as the first line.
        Lines.erase(Lines.begin(), Lines.begin() + body + 1);
        if (!rest.isEmpty())
            Lines.prepend(rest);
        return WritePage(Lines.join(LineEnd), false, Folder);
    }
    if (const qsizetype html = firstLineWith(QLatin1String("<html")); html >= 0)
        Lines.erase(Lines.begin(), Lines.begin() + html);
    return WriteNewFile(Folder, CaptureName(QStringLiteral("Html_"), QStringLiteral(".html")),
                        LinesText(Lines.join(LineEnd)).toUtf8());
}

// The file name is the cleaned title with a time stamp, so a title that is empty or occurs twice
// still gives a usable name.
QString TEventAssistant::SaveUrlShortcut(const QString& Title, const QString& Url,
                                         const QString& Folder) const
{
    // A line break in the address would add lines of its own to the shortcut.
    for (const QChar c : Url)
        if (IsControl(c))
            throw Exception(StringResources::SDroppedAddressRefused());
    const QString content =
        QStringLiteral("[InternetShortcut]") + LineEnd + QStringLiteral("URL=") + Url + LineEnd;
    return WriteNewFile(Folder, SafeNamePart(Title) + LongTimeStamp() + QStringLiteral(".url"),
                        content.toUtf8());
}

// Copies what can be copied under free names, so files already in the folder stay, and reports all
// failures at the end in one warning.
void TEventAssistant::CopyDroppedFiles(const QStringList& Files, const QString& Folder) const
{
    const QString target = WithTrailingSlash(Folder);
    QStringList failures;
    for (const QString& file : Files) {
        // A folder may be dropped with a slash at its end, for which QFileInfo would give an empty
        // file name; cleaning the path takes it off.
        const QString path = QDir::cleanPath(file);
        const QFileInfo info(path);
        QString error;
        ShellFiles::TFolderEntry source;
        if (!ShellFiles::StatEntry(path, source)) {
            failures.append(StringResources::SFileFailure().arg(path, StringResources::SFileNotFound()));
            continue;
        }
        if (source.Kind != ShellFiles::TEntryKind::File && source.Kind != ShellFiles::TEntryKind::Folder)
            continue; // links, devices and pipes are not copied
        if (!ShellFiles::CopyEntryAs(info.path(), info.fileName(), target,
                                     FreeCopyName(target, info.fileName()), false, &error))
            failures.append(StringResources::SFileFailure().arg(path, error));
    }
    if (!failures.isEmpty())
        WarningBox(StringResources::SDroppedFilesNotCopied().arg(failures.join(QLatin1Char('\n'))));
}

bool TEventAssistant::IsHtmlFragment(const QStringList& Lines)
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool endMarkerSeen = false;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const QString line = Lines[i].toLower();
        if (line.contains(QLatin1String("<body>")))
            start = i;
        if (line.contains(QLatin1String("<!--startfragment")))
            start = i;
        if (!endMarkerSeen && line.contains(QLatin1String("<!--endfragment"))) {
            endMarkerSeen = true;
            end = i;
        }
        if (line.contains(QLatin1String("</body>")) && !endMarkerSeen)
            end = i;
    }
    return start + 2 == end;
}

// Stores one form of what was dropped, in the order HTML, link, text, files. The mode then chooses
// between the original form, a plain text file and an HTML page made from the text.
void TEventAssistant::HandleDrop(const QString& Folder, const TDropComboTarget* Target)
{
    if (!Target)
        return;
    TdmMain& main = MainModule();
    const quint8 setting = main.FClipboardTextHandling;
    const auto restore = qScopeGuard([&main, setting] { main.FClipboardTextHandling = setting; });
    // A drop by hand uses mode 1 whatever the user set for pasting. PasteClipboard switches this
    // off for its own call. The setting itself is changed, as SaveText reads it from there.
    if (FForceAutomatic)
        main.FClipboardTextHandling = 1;
    const quint8 mode = main.FClipboardTextHandling;

    const QStringList& html = Target->HtmlLines();
    const QString& text = Target->Text();
    const QString& url = Target->Url();
    // A link dragged from a page carries its HTML as a fragment of one line: it is a link.
    const bool isHtml = !html.join(LineEnd).isEmpty() && !(!url.isEmpty() && IsHtmlFragment(html));
    if (isHtml) {
        // Mode 3 keeps the text alone, mode 4 makes a page from that text, and the other modes
        // keep the HTML that came along.
        if (mode == 3)
            SaveText(text, Folder);
        else if (mode == 4)
            SaveTextAsHtml(text, Folder);
        else
            SaveHtmlDocument(html, Folder);
    } else if (!url.isEmpty()) {
        // Here mode 2 makes a page too. The other modes write a shortcut, for whose name the first
        // 20 characters of the title are used.
        if (mode == 3)
            SaveText(text, Folder);
        else if (mode == 2 || mode == 4)
            SaveTextAsHtml(text, Folder);
        else
            SaveUrlShortcut(Target->Title().left(20), url, Folder);
    } else if (!text.isEmpty()) {
        // Mode 2 also ends in a page, by way of SaveText.
        if (mode == 4)
            SaveTextAsHtml(text, Folder);
        else
            SaveText(text, Folder);
    } else if (!Target->Files().isEmpty()) {
        CopyDroppedFiles(Target->Files(), Folder);
    }
}

// Reading the clipboard comes back through HandleDrop, which must follow the user's setting this
// time and not mode 1. The guard restores the flag for later drops, also after an exception.
void TEventAssistant::PasteClipboard(TDropComboTarget* Target)
{
    if (!Target)
        return;
    FForceAutomatic = false;
    const auto restore = qScopeGuard([this] { FForceAutomatic = true; });
    Target->PasteFromClipboard();
}

// ---- TMRUListProvider ------------------------------------------------------------------------------

namespace {
// The column the MRU items record set is ordered by.
const QString MRUTextField = Schema::MRUListItems::Text;
// The escape character of the prefix patterns.
const QChar PatternEscape = QLatin1Char('\\');

// Prefix + "%" as a like() pattern whose prefix matches only itself: the escape character and the
// pattern characters "%", "_" and "[" of Prefix are escaped.
QString PrefixPattern(const QString& Prefix)
{
    // The prefix "50%_a" becomes "50\%\_a%": the signs that came with it stand for themselves and
    // only the last one is a wildcard.
    QString pattern;
    pattern.reserve(Prefix.size() + 8);
    for (const QChar c : Prefix) {
        if (c == PatternEscape || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            pattern += PatternEscape;
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}
} // namespace

TMRUListProvider::TMRUListProvider(TdmConnection& Connection, const TColourScheme& Colours)
    : FConnection(Connection), FColours(Colours)
{
}

void TMRUListProvider::AddItem(int /*UserCode*/, int ListCode, const QString& Text)
{
    FConnection.AddMRUItem(ListCode, Text);
}

void TMRUListProvider::StyleListForm(QObject* Form)
{
    auto* form = dynamic_cast<IMRUListForm*>(Form);
    if (!form)
        throw Exception(QStringLiteral("Invalid class typecast"));
    form->SetListColours(FColours.FColourHighlightStart, FColours.FColourHighlightEnd,
                         FColours.FColourFormBackground);
}

// Fills DataSet with the items of the named list that begin with Prefix, or with all of them when
// it is empty, and returns the code of the list. The code comes from a query of its own, so a list
// without matching items still gives it; an unknown list gives 0.
int TMRUListProvider::LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet)
{
    namespace Items = Schema::MRUListItems;
    namespace Lists = Schema::MRULists;
    TQueryRequest items{QStringLiteral("SELECT %1.%3, %1.%4, %1.%5, %1.%6 FROM %1 JOIN %2 ON %1.%4 = %2.%7 "
                                       "WHERE %2.%8 = ?1")
                            .arg(Items::Table, Lists::Table, Items::Code, Items::MRUList, Items::User,
                                 Items::Text, Lists::Code, Lists::Name),
                        {ListName}};
    if (!Prefix.isEmpty()) {
        // The escape character named here has to be the one PrefixPattern puts in. The pattern is
        // appended as the second parameter to fit ?2.
        items.Sql += QStringLiteral(" AND %1.%2 LIKE ?2 ESCAPE '\\'").arg(Items::Table, Items::Text);
        items.Params.append(PrefixPattern(Prefix));
    }
    const TQueryRequest code{
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(Lists::Code, Lists::Table, Lists::Name),
        {ListName}};
    TClientDataSet list;
    FConnection.FetchQueries({items, code}, {&DataSet, &list});
    DataSet.SetIndexFieldNames(MRUTextField);
    return list.IsEmpty() ? 0 : list.FieldByName(QString(Lists::Code))->AsInteger();
}

int TMRUListProvider::GetUserCode()
{
    if (!CurrentUser)
        throw Exception(QStringLiteral("There is no current user."));
    return CurrentUser->Code();
}
