#pragma once

// The entry engine: the category tree, the file lists and the entries in memory.
//
// The category tree: TCategory is one category, TCategories one level (the children of one category,
// or the top level). The root level owns one record set of every category row, shared by
// all levels; changes made through the model (rename, new description, move, add, delete) are made
// both in the objects and in that record set, whose change log the categories dialog sends to the
// database (TdmConnection::ApplyCategories).
//
// The objects of a tree live until the tree is cleared or rebuilt. Whatever outlives a rebuild (tree
// nodes, menu items, entries, most-used lists) keeps category codes and finds the category again with
// FindByCode on the root.

#include "Sorting.h"
#include "bClasses.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class TBTreeViewNodes;
class TCategories;
class TClientDataSet;
class TdmConnection;
struct TColourScheme;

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

// ---- File lists ----------------------------------------------------------------------------------------
//
// The engine shows and handles files in lists of one kind: items with a selection (indexes in the order
// they were selected), a current item, an update lock and observers. TFolderFiles lists what is directly
// inside a folder on disk and follows the folder's changes; TEntryFiles lists the files stored with an
// entry, read from its EntryFiles rows.

class TEntryData;
class TFolderWatcher;

// The kinds of TEntryItem (the Type column of EntryFiles).
inline constexpr quint8 EntryItemFile = 1;
inline constexpr quint8 EntryItemFolder = 2;
inline constexpr quint8 EntryItemAddress = 3; // an Internet address; only stored rows hold it

// One file or folder of a list.
struct TEntryItem
{
    int FIconIndex = -1; // in the main data module's icon lists
    quint8 FKind = EntryItemFile;
    QString FName;    // without a path
    qint64 FSize = 0; // bytes; 0 for a folder
    QDateTime FDate;  // last-write time (folder lists only)
};

// What a list tells its observers.
enum class TFilesNotificationKind : quint8
{
    Item = 0,    // the selection of item Index changed: repaint it
    All = 1,     // the selection of every item changed
    Reload = 2,  // the list itself changed: rebuild
    Refresh = 3, // the order changed
    Current = 4  // item Index is the current one
};

struct TFilesNotification
{
    TFilesNotificationKind Kind = TFilesNotificationKind::Reload;
    int Index = -1;
    friend bool operator==(const TFilesNotification&, const TFilesNotification&) = default;
};

// An observer of a file list (the grids that show one). The list owns its observers: clearing or
// destroying the list destroys them. An observer that goes by itself first takes itself out of the
// list with RemoveObserver.
class IFilesObserver
{
public:
    virtual ~IFilesObserver() = default;
    virtual void FilesChanged(const TFilesNotification& Notification) = 0;
};

class TGenericFiles
{
public:
    TGenericFiles();
    virtual ~TGenericFiles(); // Clear
    TGenericFiles(const TGenericFiles&) = delete;
    TGenericFiles& operator=(const TGenericFiles&) = delete;

    int Count() const noexcept { return int(FItems.size()); }
    // True for exactly one item (its name becomes MainDocument), or for a web page and its companion
    // folder: two items "x.htm" (or ".html") and "x_files", the folder's name beginning, ignoring case,
    // with the page's name up to its first dot (MainDocument the page). Letter case counts for the
    // endings. MainDocument is emptied first.
    bool IsSingleDocument();
    const QString& MainDocument() const noexcept { return FMainDocument; }
    TEntryItem* GetItem(int Index) const; // nullptr outside the list
    // The item at ItemIndex, or nullptr when that is outside the list.
    TEntryItem* GetCurrentItem() const { return GetItem(FItemIndex); }
    int ItemIndex() const noexcept { return FItemIndex; }
    bool IsSelected(int Index) const { return FSelection.contains(Index); }
    int SelectedCount() const { return int(FSelection.size()); }
    const QList<int>& Selection() const noexcept { return FSelection; }
    // The first item with exactly that name, else the first whose name equals it ignoring letter case;
    // -1 when none.
    int IndexOf(const QString& Name) const;
    bool Contains(const QString& Name) const { return IndexOf(Name) != -1; }

    virtual void SetCurrent(int Index) = 0;
    // Nothing outside the list. Selecting adds Index (once); deselecting takes it out and counts as a
    // change even when it was not selected. A change calls OnSelectionChange; an Item notification
    // follows in every case.
    void SetSelected(int Index, bool Value);
    void SetSelectedByName(const QString& Name, bool Value);
    void SelectCurrent() { SetSelected(FItemIndex, true); }
    void DeselectCurrent() { SetSelected(FItemIndex, false); }
    void ToggleCurrent() { SetSelected(FItemIndex, !IsSelected(FItemIndex)); }
    // Every item in order / none / each one flipped (through SetSelected); All notification, no
    // OnSelectionChange for the first two.
    virtual void SelectAll();
    virtual void SelectNone();
    virtual void InvertSelection();
    virtual void Open(int Index) = 0;

    // Appends Observer, then sends it alone a Reload notification.
    void AddObserver(std::unique_ptr<IFilesObserver> Observer);
    // Takes Observer out of the list without destroying it.
    void RemoveObserver(IFilesObserver* Observer);
    void ClearObservers();
    // Observers, then items and selection.
    void Clear();
    // Takes Index out of the selection (later indexes move down with their items) and destroys it.
    void RemoveItem(int Index);

    // Notifications are held back while the lock is above 0; the last EndUpdate sends Reload.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const noexcept { return FUpdateCount > 0; }
    // Tells every observer in the order they came, under the update lock, so that what they do
    // meanwhile sends nothing.
    void Notify(const TFilesNotification& Notification);

    // Called by SetSelected when the selection changed.
    std::function<void(TGenericFiles& Sender)> OnSelectionChange;

protected:
    void AddItem(std::unique_ptr<TEntryItem> Item) { FItems.push_back(std::move(Item)); }
    // Drops every item and the selection; observers stay.
    void DropItems();

    int FItemIndex = -1;
    QString FMainDocument;
    std::vector<std::unique_ptr<TEntryItem>> FItems;
    std::vector<std::unique_ptr<IFilesObserver>> FObservers;
    QList<int> FSelection;
    int FUpdateCount = 0;
};

// The files and folders directly inside a folder. A list that belongs to an entry (its working folder)
// tells the entry of every change, keeps the stored selection in step with the entry's stored files
// and watches the folder from its first scan; a free list (no entry) is watched only when asked.
class TFolderFiles final : public TGenericFiles
{
public:
    explicit TFolderFiles(TEntryData* Entry = nullptr);
    ~TFolderFiles() override;

    TEntryData* Entry() const noexcept { return FEntry; }
    // The folder, with one trailing "/"; empty before the first scan (nothing is read, watched or
    // deleted then).
    const QString& Folder() const noexcept { return FFolder; }
    void SetFolder(const QString& Folder);

    // Kind Current notifications with the former and the new index (nothing outside the list).
    void SetCurrent(int Index) override;
    // The inherited selection commands, then the entry's observers are told.
    void SelectAll() override;
    void SelectNone() override;
    void InvertSelection() override;
    // Opens the item with its associated program.
    void Open(int Index) override;

    // Lists Folder anew in the order the file system gives (each item selected, then deselected where
    // the entry's stored files lack it), takes the selection as the saved one and starts watching (a
    // list of an entry). Not modified by itself.
    void ScanFolder(const QString& Folder);
    // Compares the list with the folder: new items are appended (selected when the setting
    // FAutoSelectAddedFiles is on), gone ones dropped, items written since they were listed counted;
    // any of these marks the list modified. The selection is kept by name. A modified list sends
    // Reload and tells its entry.
    void RescanFolder();
    // Watches the folder and its sub-folders (nothing for an entry that does not watch its folder).
    void WatchFolder();
    void SuspendWatching();
    void ResumeWatching() { WatchFolder(); }
    bool IsWatching() const;

    void SetModified() { FModified = true; }
    // Not modified; the present selection becomes the saved one.
    void ClearModified();
    // The selection differs from the saved one in number or in an index.
    bool SelectionChanged() const;
    // Files added, removed, renamed or written, or a selection that is not the saved one.
    bool IsModified() const { return FModified || SelectionChanged(); }
    qint64 GetSelectedSize() const;

    // Deletes each selected item (errors ignored) and drops it from the list; Reload follows.
    void DeleteSelectedFiles();
    // Puts the items in order by mode (0 kind and name, 1 name, 2 size), exactly the same items stay
    // selected; Refresh follows.
    void Sort(quint8 Mode);
    // Asks the current item's new name ("Rename file") and renames it. The name typed must be one plain
    // file name ("/", a backslash, NUL, "." and ".." refused) that no other item of the list (letter case
    // ignored) nor any file of the folder has; anything else is refused with a warning and nothing is
    // renamed. The same name, or a cancelled question, does nothing.
    void PromptRenameCurrentFile();
    // Renames the item and its file (the result of the rename is not looked at: a refused name shows
    // until the next rescan); its selection is kept and the list counts as modified.
    void RenameFolderFile(int Index, const QString& NewName);
    // A list of an entry: items the entry's stored files lack are deselected, stored files the folder
    // lacks are dropped from the stored list; one Reload.
    void SyncSelectionWithEntry();

    // The item of exactly that name (letter case counting); -1 when none.
    int IndexOfExactly(const QString& Name) const;

private:
    // A burst of changes reported by the watcher: the list is modified, rescanned, and its entry told.
    void FolderChanged();

    TEntryData* FEntry;
    QString FFolder;
    bool FModified = false;
    QList<int> FSavedSelection;
    std::unique_ptr<TFolderWatcher> FShellNotify;
};

// The files stored with an entry: the EntryFiles rows of a record set that holds one entry's rows.
class TEntryFiles final : public TGenericFiles
{
public:
    explicit TEntryFiles(TClientDataSet* DataSet);

    int EntryCode() const noexcept { return FEntryCode; }
    TClientDataSet* DataSet() const noexcept { return FDataSet; }
    bool IsDataSetActive() const;

    // Moves the record set to the item's row; nothing for the current index or outside the list, and
    // no notification.
    void SetCurrent(int Index) override;
    // Hands the item to OnOpenFile (the entry manager opens the stored file).
    void Open(int Index) override;
    // One item per row of the record set, in row order; nothing selected, no notification.
    void LoadEntry(int EntryCode);

    std::function<void(int EntryCode, const QString& Name, quint8 Kind)> OnOpenFile;

private:
    int FEntryCode = 0;
    TClientDataSet* FDataSet;
};

// Sorts a list of items for TFolderFiles::Sort with the library's shell sort: keys are the kind and the
// name (mode 0), the name (1) or the size (2, as a number), compared as text, letter case counting;
// since the sort exchanges a pair when Compare is above 0, the order is descending.
class TEntryItemSorter final : public ISortableList
{
public:
    TEntryItemSorter(std::vector<std::unique_ptr<TEntryItem>>& List, quint8 Mode) : FList(List), FMode(Mode)
    {
    }
    int Compare(int I, int J) override;
    void Exchange(int I, int J) override;
    int Low() override { return 0; }
    int High() override { return int(FList.size()) - 1; }

private:
    QString Key(const TEntryItem& Item) const;
    std::vector<std::unique_ptr<TEntryItem>>& FList;
    quint8 FMode;
};

// A form whose drop targets must not take what is dragged out of its own file grid: the file grids
// turn its drops off while a file of theirs is dragged, and on again afterwards; forms declare it with
// Q_INTERFACES.
class IVeltraneDropTarget
{
public:
    virtual ~IVeltraneDropTarget() = default;
    // True while the form takes drops.
    virtual bool AcceptsDrops() const = 0;
    virtual void EnableDrops() = 0;
    virtual void DisableDrops() = 0;
};
Q_DECLARE_INTERFACE(IVeltraneDropTarget, "Lorvane.IVeltraneDropTarget/6ECB34AE-9708-4B5D-8028-33042F7DBA0B")

// The commands of the folder-file menu that take the selected files of a working folder into another
// entry, new or existing. Each answers true on success and reports its own failures.
class IFolderFilesCommands
{
public:
    virtual ~IFolderFilesCommands() = default;
    // A new entry from the selected files of Entry's folder list (copied, or moved out of Entry).
    virtual bool CutFilesIntoNewEntry(TEntryData& Entry, bool Copy) = 0;
    // A new entry from the selected files of a list that belongs to no entry (the monitored folder).
    virtual bool NewEntryFromFolderFiles(TFolderFiles& Files, bool Copy) = 0;
    // The selected files of Files copied or moved into the stored entry EntryCode.
    virtual bool AddFolderFilesToEntry(TFolderFiles& Files, int EntryCode, bool Copy) = 0;
};

// ---- Entries -----------------------------------------------------------------------------------------

// A form told when an open entry may have changed; forms declare it with Q_INTERFACES.
class IEntryObserver
{
public:
    virtual ~IEntryObserver() = default;
    virtual void EntryChanged(TEntryData* Entry) = 0;
};
Q_DECLARE_INTERFACE(IEntryObserver, "Lorvane.IEntryObserver/DA22BC67-256A-4DDD-9116-306FABD1B479")

// The most characters the Entries row takes in these columns (the schema's checks).
inline constexpr int MaxEntryTitleLength = 140;
inline constexpr int MaxEntryKeywordsLength = 140;
inline constexpr int MaxEntrySourceLength = 30;

// One entry in memory: its Entries row and EntryFiles rows (record sets in the shape of the gateway's
// packets), the files of its working folder, its stored file list, its change state and the forms that
// observe it. Its category is kept as a code. Its password lives in memory only.
//
// Paths: the working folder is FolderOverride when set, else the extract folder, the code and "/"; the
// archive is built as the compression folder, the code and ".zip", and written out for an extraction as
// the extract folder, the code and ".zip".
class TEntryData final
{
public:
    explicit TEntryData(bool WatchFolder);
    ~TEntryData();
    TEntryData(const TEntryData&) = delete;
    TEntryData& operator=(const TEntryData&) = delete;

    int Code() const noexcept { return FCode; }
    const QString& Title() const noexcept { return FTitle; }
    const QString& Keywords() const noexcept { return FKeywords; }
    const QString& Source() const noexcept { return FSource; }
    const QString& Comments() const noexcept { return FComments; }
    int CategoryCode() const noexcept { return FCategoryCode; } // 0: none
    // The category of the tree with that code; nullptr when none.
    TCategory* Category() const;
    bool PasswordProtected() const noexcept { return FPasswordProtected; }
    const QString& Password() const noexcept { return FPassword; }
    bool PasswordChanged() const noexcept { return FPasswordChanged; }
    const QDate& DateCreated() const noexcept { return FDateCreated; }
    const QDate& DateModified() const noexcept { return FDateModified; }
    const QString& FolderOverride() const noexcept { return FFolderOverride; }
    void SetFolderOverride(const QString& Folder) { FFolderOverride = Folder; }
    // After a store, the stored files leave the working folder (true until the entry is shown in an
    // editor).
    bool DeleteFilesAfterStore() const noexcept { return FDeleteFilesAfterStore; }
    void SetDeleteFilesAfterStore(bool Value) { FDeleteFilesAfterStore = Value; }
    bool WatchFolder() const noexcept { return FWatchFolder; }

    TClientDataSet& RecordSet() const noexcept { return *FRecordSet; }
    TClientDataSet& FilesSet() const noexcept { return *FFilesSet; }
    TFolderFiles& FolderFiles() const noexcept { return *FFolderFiles; }
    TEntryFiles& EntryFiles() const noexcept { return *FEntryFiles; }

    QString GetFolder() const;
    QString GetCompressionFileName() const;
    QString GetZipFileName() const;

    // Data: [entries packet, entryfiles packet] (TdmConnection::FetchEntry). A code that finds no row:
    // the warning SEntryNotFound and EAbort. For an entry with a code its archive is written out as
    // GetZipFileName (an older file there is removed first) and its folder list is not modified.
    void LoadFromPackets(const QVariantList& Data);
    // Fills the row (Comments " " when empty, DateModified today), then rewrites the EntryFiles rows:
    // one per selected folder item with codes reserved for every item. No selected item: the warning
    // SMustStoreAtLeastOneFile and EAbort. Answers [entries log or Null, entryfiles log or Null].
    QVariantList BuildSavePackets();

    // The same value does nothing; another one edits the row and tells the observers.
    void SetTitle(const QString& Value);
    void SetKeywords(const QString& Value);
    void SetSource(const QString& Value);
    void SetComments(const QString& Value);
    void SetCategory(int CategoryCode);
    void SetPasswordProtected(bool Value);
    // Another password marks the entry modified, forces a new archive at the next save, and tells the
    // observers.
    void SetPassword(const QString& Value);
    void SetCode(int Code);

    bool IsModified() const;
    // Stores the entry (TdmDB::StoreEntry). On success the entry is no longer modified and a balloon
    // tells so when FNotifyEntryChanges is on; on failure the warning SEntryNotSaved. A database error
    // reaches the caller.
    bool Save();
    // The built archive GetCompressionFileName is to become the entry's archive with the next apply:
    // raises Exception when it cannot be read or is larger than one entry can hold.
    void LoadItemsFromZip();
    // The archive the next apply stores, empty when none.
    const QString& ItemsFileName() const noexcept { return FItemsFileName; }
    void ClearItemsFile() { FItemsFileName.clear(); }

    // Form is told (IEntryObserver, when it has it) until it is destroyed; once only.
    void AddObserver(QObject* Form);
    // Tells each observer in the order they came; calls made meanwhile are dropped.
    void NotifyObservers();
    // The stored list from the rows, then the working folder scanned.
    void RefreshFiles();
    void ClearModified();
    void MergeChangeLogs();
    // Deletes what the entry's own working folder holds: for a protected entry always, else when the
    // setting FCleanupTemporaryFiles is 0 ("when each entry is closed"). Errors are ignored.
    void DeleteExtractedFiles();
    // Deletes what the entry's own working folder holds, never following a link; nothing with a folder
    // override (a folder of the user's) or without a code. Errors are ignored.
    void EmptyWorkingFolder() const;
    // Shows the working folder in the file manager.
    void ExploreFolder() const;
    // Moves the selected items of the folder list into Folder (made when missing; nothing there is
    // replaced), across file systems by copy and delete. The list is not rescanned. Answers one
    // SFileFailure line per item that could not be moved; it stays where it was.
    QStringList MoveSelectedFilesTo(const QString& Folder);

private:
    void EditField(const QString& Field, const QVariant& Value);
    // Another text than Field's: the row's Column is edited, then Field takes it.
    void SetText(QString& Field, const QString& Column, const QString& Value);

    int FCode = 0;
    QString FTitle;
    QString FKeywords;
    QString FSource;
    QString FComments;
    int FCategoryCode = 0;
    bool FPasswordProtected = false;
    QString FPassword;
    QDate FDateCreated;
    QDate FDateModified;
    QString FFolderOverride;
    QString FItemsFileName;
    std::unique_ptr<TClientDataSet> FRecordSet;
    int FRecordSetSubscription = 0;
    std::unique_ptr<TClientDataSet> FFilesSet;
    std::unique_ptr<TFolderFiles> FFolderFiles;
    std::unique_ptr<TEntryFiles> FEntryFiles;
    QList<QPointer<QObject>> FObservers;
    bool FModified = false;
    bool FPasswordChanged = false;
    bool FNotifying = false;
    bool FDeleteFilesAfterStore = true;
    bool FWatchFolder;
};

// ---- Most-used categories ------------------------------------------------------------------------------

// The categories the category menu lists first: the most recently used ones (newest first, stored per
// user in the settings) and the most common ones (most entries first, counted from the tree). Both are
// lists of category codes, at most FMostUsedCategoriesShown long (a limit below 1 counts as 1); the
// menu reads the list of the method FMostUsedCategoriesMethod (0 recent, any other common).
class TMostUsedCategories final
{
public:
    TMostUsedCategories() = default;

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
    int Limit() const;
    void AddToRecent(int CategoryCode);
    void AddToMostUsed(const TCategory& Category);
    void SortMostUsed();
    TCategory* Find(int CategoryCode) const;
    static TCategory* ItemOf(const QList<int>& List, int Index);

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

// ---- Open entries ------------------------------------------------------------------------------------

// An entry editor (the entry editor form) as the engine drives it; forms declare it with Q_INTERFACES.
class IEntryEditor
{
public:
    virtual ~IEntryEditor() = default;
    // The entry shown; nullptr unbinds the editor (the entry is about to go).
    virtual void SetEntryData(TEntryData* Entry) = 0;
    // Embeds the editor in the container panel of the open-entries host Host.
    virtual void EmbedIn(QObject* Host) = 0;
    virtual void SetReadOnly(bool Value) = 0;
    virtual void SetNewMode() = 0;
    virtual void SetEditMode() = 0;
    // Shows the editor modally; returns once it is closed.
    virtual void ShowModal() = 0;
    // Hides the editor and closes it through its close handler, which gives its entry to
    // TOpenEntries::CloseOpenEntry.
    virtual void DoFormClose() = 0;
};
Q_DECLARE_INTERFACE(IEntryEditor, "Lorvane.IEntryEditor/5E0C3B52-7A4D-4C1E-9B87-2F6A1D3C8E40")

class TOpenEntry;

// The one host window of embedded editors, with a menu item per open entry.
class IOpenEntriesHost
{
public:
    virtual ~IOpenEntriesHost() = default;
    virtual void AddOpenEntry(TOpenEntry& Entry) = 0;
    // Brings the editor of that code to the front.
    virtual void ShowOpenEntry(int Code) = 0;
    // Its menu item goes and another open entry is shown.
    virtual void RemoveOpenEntry(int Code) = 0;
};
Q_DECLARE_INTERFACE(IOpenEntriesHost, "Lorvane.IOpenEntriesHost/0B7D9E21-43F8-4A6C-A1E5-8C2F7B9D6E13")

// An entry open in an embedded editor: the registry owns the entry, the host window the editor.
class TOpenEntry final
{
public:
    TOpenEntry(std::unique_ptr<TEntryData> Entry, QObject* Editor);
    // Unbinds the editor (when it still exists), then frees the entry.
    ~TOpenEntry();
    TOpenEntry(const TOpenEntry&) = delete;
    TOpenEntry& operator=(const TOpenEntry&) = delete;

    TEntryData* Entry() const noexcept { return FEntry.get(); }
    QObject* Editor() const noexcept { return FEditor; }

private:
    QPointer<QObject> FEditor;
    std::unique_ptr<TEntryData> FEntry;
};

class TEntryManager;

// The entries open in editors. With "Edit multiple entries" on, every entry shown gets an editor
// embedded in the one host window, which exists exactly while an entry is open, and the registry owns
// the entries. With it off, one modal editor is shown at a time; its entry is not in the list (and
// does not count for FindEntry or AnyOpenEntryModified) and the registry frees it when the editor has
// closed, if the editor's close handler has not done so. While the modal editor is shown, a request to
// show another entry is refused with a warning (that entry is freed) and the editor shown stays.
class TOpenEntries final
{
public:
    explicit TOpenEntries(TEntryManager& Manager);
    // Frees the open entries (unbinding their editors), then the host window.
    ~TOpenEntries();
    TOpenEntries(const TOpenEntries&) = delete;
    TOpenEntries& operator=(const TOpenEntries&) = delete;

    // Shows Entry in an editor; the registry owns it from here. An entry whose code is open already
    // brings that editor to the front (another object of that code is freed).
    void ShowEntry(TEntryData* Entry, bool IsNew);
    // The entry's editor has closed: its menu item goes from the host, then the entry is freed (the
    // open one of the list, else Entry itself); the host window goes with the last open entry.
    void CloseOpenEntry(TEntryData* Entry);

    int Count() const noexcept { return int(FEntries.size()); }
    TOpenEntry* GetItem(int Index) const; // nullptr outside the list
    int IndexOfEntry(int Code) const;
    TEntryData* FindEntry(int Code) const;
    bool AnyEntryOpen(const QList<int>& Codes) const;
    bool AnyOpenEntryModified() const;
    // Entry is the object of an open entry, or the modal editor's entry.
    bool IsOpen(const TEntryData* Entry) const;
    // The host window while it exists (an IOpenEntriesHost).
    QObject* Host() const noexcept { return FHost; }
    // The modal editor while it is shown.
    QObject* ModalEditor() const noexcept { return FModalEditor; }

private:
    void SetMode(IEntryEditor& Editor, const TEntryData& Entry, bool IsNew) const;
    void ShowEmbedded(TEntryData* Entry, bool IsNew);
    void ShowModal(TEntryData* Entry, bool IsNew);
    void ReleaseHostWhenEmpty();
    IOpenEntriesHost* HostWindow() const;

    TEntryManager& FManager;
    QPointer<QObject> FModalEditor;
    std::unique_ptr<TEntryData> FModalEntry;
    std::vector<std::unique_ptr<TOpenEntry>> FEntries;
    QPointer<QObject> FHost;
};

// ---- Entry manager -----------------------------------------------------------------------------------

class TDropComboTarget;
class TEntryFiles;

// Every action of the user interface on entries: each checks the user's rights first, then loads,
// extracts, shows, stores or deletes entries, and tells the user what went wrong. Entry data a command
// makes is freed by it unless it is shown, from which the registry owns it. Errors of loading reach the
// caller unless a command answers a Boolean for them.
class TEntryManager final : public IFolderFilesCommands
{
public:
    TEntryManager();
    ~TEntryManager() override;
    TEntryManager(const TEntryManager&) = delete;
    TEntryManager& operator=(const TEntryManager&) = delete;

    TOpenEntries& OpenEntries() const noexcept { return *FOpenEntries; }

    // ---- rights
    bool CanViewEntry(int Code) const;
    bool CanModifyEntry(int Code) const;
    bool CanViewEntries(const QList<int>& Codes) const;
    bool CanModifyEntries(const QList<int>& Codes) const;
    bool CanDeleteEntries(const QList<int>& Codes) const;
    bool CanMergeEntries(const QList<int>& Codes) const;
    bool CanCreateEntries() const;

    // ---- entries
    // A new entry: empty row, a new code, the title "<Enter title here>", today's creation date, a new
    // GUID and its working folder made. Without the create right: its message and nullptr.
    std::unique_ptr<TEntryData> CreateEntry(bool WatchFolder);
    // The stored entry extracted (all files; a protected entry asks its password).
    std::unique_ptr<TEntryData> LoadEntry(int Code);
    // The stored entry's rows (its archive written out, nothing extracted).
    std::unique_ptr<TEntryData> LoadEntryRecord(int Code);

    // ---- commands
    // Shows Entry in an editor (the registry owns it from here); unless IsNew, only with the view right
    // (else its message, and Entry is freed unless it is open).
    void ShowEntry(TEntryData* Entry, bool IsNew);
    void EditEntry(int Code, bool IsNew);
    // A single document opens with its program, anything else in an editor.
    void ViewEntry(int Code);
    // The default action of the entry's kind (single or multiple files).
    void OpenEntry(int Code);
    void OpenEntryFile(int Code, const QString& FileName, quint8 Kind);
    // Refused while the entry is open in an editor (a fresh extraction would overwrite its files).
    void ExploreEntry(int Code);
    bool ExtractEntries(const QList<int>& Codes);
    void ExtractSelectedFiles(int Code, TEntryFiles& Files);
    bool DeleteEntries(const QList<int>& Codes);
    void MoveEntriesToCategory(const QList<int>& Codes, int CategoryCode);
    // Both answer what the store answered; refused while the entry is open in an editor.
    bool AddEntryPassword(int Code);
    bool RemoveEntryPassword(int Code);
    // The first open entry whose working folder is the monitored folder; nullptr when none.
    TEntryData* FindEntryUsingMonitoredFolder() const;
    // A new entry from what Target last read (a drop): the data become files in the new entry's
    // working folder, every file selected. The caller shows it once the drop's handling has returned.
    // nullptr without the create right (its message shown); errors of the capture reach the caller.
    std::unique_ptr<TEntryData> NewEntryFromDrop(const TDropComboTarget* Target);

    // ---- files between folders and entries
    // Moves (or copies) the selected items of Source into Target's folder, in list order. An item whose
    // name Target's list holds, or Target's folder or (for a move) Source's folder has on disk, letter
    // case ignored for the list, arrives as a fresh entry code, "_" and its name; a copied item keeps its
    // name in Source. Moves rename, or copy and delete across file systems. Neither list is rescanned.
    // Answers the names the items arrived under; items that could not be moved or copied are named in
    // one warning and left out.
    QStringList MoveFolderFiles(TFolderFiles& Source, TFolderFiles& Target);
    QStringList CopyFolderFiles(TFolderFiles& Source, TFolderFiles& Target);
    QStringList CopyEntryFolderFiles(TEntryData& Source, TEntryData& Target);
    // The folder-file menu's commands: the files go into the stored entry EntryCode (open or loaded),
    // selected there under the names they arrived under, or into a new entry shown in an editor.
    bool AddFolderFilesToEntry(TFolderFiles& Files, int EntryCode, bool Copy) override;
    bool CutFilesIntoNewEntry(TEntryData& Entry, bool Copy) override;
    bool NewEntryFromFolderFiles(TFolderFiles& Files, bool Copy) override;

    // ---- new entries
    // A new entry editing the files of Folder in place (the editor moves them after the store); refused
    // while an open entry uses the monitored folder.
    bool NewEntryFromMonitoredFolder(const QString& Folder);
    // A new entry holding what the clipboard holds, captured as PasteMode says (0: the setting
    // "Clipboard text handling"; else that mode for this paste alone).
    bool NewEntryFromClipboard(quint8 PasteMode);
    // A new entry holding the quick note's text, saved as the clipboard-text setting says.
    bool NewQuickNote();
    // The clipboard captured into the stored entry Code: an open entry is reloaded (after a question
    // when it has unsaved changes) and its editor shows the new file unsaved; another is stored at once.
    bool AddClipboardToEntry(int Code, quint8 PasteMode);
    // The clipboard captured straight into Folder as PasteMode says (0: the setting); the setting is
    // restored afterwards, also after an error.
    static void PasteClipboardInto(const QString& Folder, quint8 PasteMode);

    // ---- several entries
    // The entries become one new stored entry with the values chosen in the merge dialog, then their
    // rows are deleted. Protected sources make the merged entry ask a password of its own.
    bool MergeEntries(const QList<int>& Codes);
    // The entries prepared in the mail folder (their archives, or their stored files) and the mail
    // dialog shown with them, within the limits of number and size.
    void MailEntries(const QList<int>& Codes);

private:
    std::unique_ptr<TEntryData> NewEntryData(bool WatchFolder, int Code);
    // Shows the refusal and answers false when the entry of that code is open in an editor.
    bool RefuseWhileOpen(int Code) const;
    // The password change of AddEntryPassword (Protect) and RemoveEntryPassword.
    bool ChangeEntryPassword(int Code, bool Protect);
    // Frees an entry a command took or loaded: a loaded one is closed, an open one stays.
    void Dismiss(TEntryData* Entry, std::unique_ptr<TEntryData>& Loaded);
    // The move or copy of MoveFolderFiles and CopyFolderFiles.
    QStringList TransferFolderFiles(TFolderFiles& Source, TFolderFiles& Target, bool Copy);
    // The selected files of Source copied or moved into a new entry shown in an editor.
    bool FilesIntoNewEntry(TFolderFiles& Source, bool Copy);
    // The mail folder's copy of one entry: its archive, or its stored files in a folder of its own.
    // Appends the attachments and answers their size; false when the user declined.
    bool PrepareMail(int Code, QStringList& Attachments, QStringList& Body, qint64& Total);

    std::unique_ptr<TOpenEntries> FOpenEntries;
};

// ---- Drop and paste capture --------------------------------------------------------------------------

// Turns what is dropped onto a window, or pasted from the clipboard, into files in a folder: a web
// page ("Html_" and a time stamp), a text file ("Text_"), an Internet shortcut named by the address's
// title, or copies of dropped files. Drops always capture text as "Automatic" (mode 1); pastes follow
// the setting "Clipboard text handling" (FClipboardTextHandling). Files are written as UTF-8 with CR LF
// line ends; a page that names its charset is written in that charset when every character fits it,
// else as UTF-8 naming "UTF-8". Nothing existing is overwritten: a name that is taken gets " (2)",
// " (3)"... before its extension. Errors of writing reach the caller.
class TEventAssistant final
{
public:
    TEventAssistant() = default;

    // Captures what Target last read into Folder (nothing without a Target). The clipboard-text mode
    // is forced to 1 unless a paste is running, and restored afterwards, also after an error.
    void HandleDrop(const QString& Folder, const TDropComboTarget* Target);
    // Target reads the clipboard and fires its drop, whose handler calls HandleDrop, with the setting's
    // mode in force.
    void PasteClipboard(TDropComboTarget* Target);
    bool ForceAutomatic() const noexcept { return FForceAutomatic; }

    // Each answers the file it wrote.
    QString SaveTextAsHtmlPage(const QString& Text, const QString& Folder) const;
    QString SaveTextAsHtml(const QString& Text, const QString& Folder) const;
    QString SaveTextFile(const QString& Text, const QString& Folder) const;
    // A page for modes 2 and 4, else a text file.
    QString SaveText(const QString& Text, const QString& Folder) const;
    // A dropped HTML document: the clipboard's lines before "<html><body>" and that line go and the
    // rest is wrapped in the page head; else the lines before "<html" go; else it is saved as it is.
    QString SaveHtmlDocument(QStringList Lines, const QString& Folder) const;
    // Title (separators, control characters and <>:"|?* made "_", leading dots removed) and the time
    // stamp name the shortcut; an address with control characters is refused (Exception).
    QString SaveUrlShortcut(const QString& Title, const QString& Url, const QString& Folder) const;
    // Copies each regular file or folder (links inside a folder as links; links, devices and pipes
    // dropped themselves are skipped) into Folder, a copy whose name is taken getting " (2)", " (3)"...
    // before its extension; the paths that could not be copied are reported in one warning.
    void CopyDroppedFiles(const QStringList& Files, const QString& Folder) const;
    // True when exactly one line lies between the start line ("<body>" or "<!--StartFragment") and the
    // end line ("<!--EndFragment", or "</body>" before any end marker), letter case ignored.
    static bool IsHtmlFragment(const QStringList& Lines);
    // The charset meta line's format ("%1" the charset) when "Store charset in HTML" is on, else "%1".
    QString GetCharsetMetaFormat() const;
    // "HTML charset" when "Store charset in HTML" is on, else " ".
    QString GetHtmlCharset() const;

private:
    // The page template up to the body's contents (Body), with or without the closing lines.
    QString PageText(const QString& Body, bool Closed, const QString& Charset) const;
    QString WritePage(const QString& Body, bool Closed, const QString& Folder) const;

    bool FForceAutomatic = true;
};

// ---- The database side of the MRU lists ----------------------------------------------------------

// The MRU-list provider of the program: the lists and their texts are the rows of MRULists and
// MRUListItems, reached through the gateway; the drop-down takes the colours of the colour scheme in
// force (the main data module's).
// List names and texts compare ignoring letter case and accents ("Recent searches" finds the seeded
// "Recent Searches").
class TMRUListProvider final : public IMRUListProvider
{
public:
    // Connection and Colours must outlive the provider; Colours is read whenever a drop-down is coloured.
    TMRUListProvider(TdmConnection& Connection, const TColourScheme& Colours);

    // TdmConnection::AddMRUItem for the current user (UserCode is not passed on). A text longer than
    // the column allows (80 characters) is refused by the database and raises.
    void AddItem(int UserCode, int ListCode, const QString& Text) override;
    // The grid's highlight gradient and the size grip's colour (the form background) from Colours; an
    // object that is not an IMRUListForm raises Exception.
    void StyleListForm(QObject* Form) override;
    // Every user's items of the list ListName whose text begins with Prefix as typed (its "%", "_" and
    // "[" are plain characters), ordered by text; answers the list's code, 0 (and no items) when there
    // is no list of that name.
    int LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet) override;
    // The code of CurrentUser; raises Exception when there is none.
    int GetUserCode() override;

private:
    TdmConnection& FConnection;
    const TColourScheme& FColours;
};
