#pragma once

#include "Sorting.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The engine shows and handles files in lists of one kind: items with a selection (indexes in the order
// they were selected), a current item, an update lock and observers. TFolderFiles lists what is directly
// inside a folder on disk and follows the folder's changes; TEntryFiles lists the files stored with an
// entry, read from its EntryFiles rows.

class TClientDataSet;
class TEntryData;
class TdmMain;
class TFolderWatcher;
namespace ShellFiles {
struct TFolderEntry;
}

// What tells the user that the system refused to watch Folder for Reason: the watches of the file lists
// and of the monitored folder go on without it, and the user is told once a run. The text the first
// time, an empty one afterwards.
QString WatchRefusedNotice(const QString& Folder, const QString& Reason);

// The kinds of TEntryItem (the Type column of EntryFiles).
inline constexpr quint8 EntryItemFile = 1;
inline constexpr quint8 EntryItemFolder = 2;
inline constexpr quint8 EntryItemAddress = 3; // an Internet address; only stored rows hold it

// One file or folder of a list.
struct TEntryItem
{
    int FIconIndex = -1; // in the icon lists of the list's main data module
    quint8 FKind = EntryItemFile;
    QString FName;    // without a path
    qint64 FSize = 0; // bytes; 0 for a folder
    QDateTime FDate;  // last-write time, in UTC (folder lists only; compared, never shown)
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
    // The icons of the items are those of Main's icon lists (none before they are made).
    explicit TGenericFiles(TdmMain& Main) : FMain(Main) {}
    virtual ~TGenericFiles(); // Clear
    TGenericFiles(const TGenericFiles&) = delete;
    TGenericFiles& operator=(const TGenericFiles&) = delete;

    TdmMain& Main() const noexcept { return FMain; }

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
    bool IsSelected(int Index) const
    {
        return Index >= 0 && size_t(Index) < FSelected.size() && FSelected[size_t(Index)];
    }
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
    // The index of the icon for an item of that name and kind in Main's icon lists; -1 without them.
    int IconIndexOf(const QString& Name, int Kind) const;
    // Drops every item and the selection; observers stay.
    void DropItems();
    // The selection becomes Indexes (in that order, each inside the list and once); nothing is told.
    void SetSelection(const QList<int>& Indexes);
    // SetSelected(i, false) for every item i where Deselect holds, in the order of the items, in one
    // pass over the selection.
    void DeselectWhere(const std::function<bool(int Index)>& Deselect);
    // The saved selection becomes the selection; SelectionDiffers tells, at once, whether they differ
    // since (as sets of indexes: the saved ones stay where they were when items go).
    void SaveSelection();
    bool SelectionDiffers() const noexcept { return FDifferences > 0; }

    TdmMain& FMain;
    int FItemIndex = -1;
    QString FMainDocument;
    std::vector<std::unique_ptr<TEntryItem>> FItems;
    std::vector<std::unique_ptr<IFilesObserver>> FObservers;
    QList<int> FSelection;       // in the order selected
    std::vector<bool> FSelected; // by index: in FSelection (shorter than the list where the rest is not)
    int FUpdateCount = 0;

private:
    // Selects or deselects Index in FSelected, keeping count of the differences to the saved selection.
    void MarkSelected(int Index, bool Value);
    // Counts them anew after many flags changed.
    void CountDifferences();

    std::vector<bool> FSaved; // the saved selection by index
    int FDifferences = 0;     // indexes selected in one of FSelected and FSaved only
};

// The files and folders directly inside a folder. A list that belongs to an entry (its working folder)
// tells the entry of every change, keeps the stored selection in step with the entry's stored files
// and watches the folder from its first scan; a free list (no entry) is watched only when asked.
class TFolderFiles final : public TGenericFiles
{
public:
    explicit TFolderFiles(TdmMain& Main, TEntryData* Entry = nullptr);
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
    // FAutoSelectAddedFiles of Main is on), gone ones dropped, items written since they were listed counted;
    // any of these marks the list modified. The selection is kept by name. A modified list sends
    // Reload and tells its entry.
    void RescanFolder();
    // Watches the folder and its sub-folders (nothing for an entry that does not watch its folder).
    // A watch that starts now gives the folder's listing it read to Listing, when one is asked for:
    // true then. False when it was not read (no watch started, or the folder could not be read).
    bool WatchFolder(QList<ShellFiles::TFolderEntry>* Listing = nullptr);
    void SuspendWatching();
    void ResumeWatching() { WatchFolder(); }
    bool IsWatching() const;
    // Why the system refused to watch a folder of the tree since the watch began (the user is told
    // once a run, with ShowErrorHint); empty when none was refused or nothing is watched.
    QString WatchRefusal() const;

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
    std::unique_ptr<TFolderWatcher> FShellNotify;
};

// The files stored with an entry: the EntryFiles rows of a record set that holds one entry's rows.
class TEntryFiles final : public TGenericFiles
{
public:
    TEntryFiles(TdmMain& Main, TClientDataSet* DataSet);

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
// The keys are made once, when the sorter is made, and travel with their items.
class TEntryItemSorter final : public ISortableList
{
public:
    TEntryItemSorter(std::vector<std::unique_ptr<TEntryItem>>& List, quint8 Mode);
    int Compare(int I, int J) override;
    void Exchange(int I, int J) override;
    int Low() override { return 0; }
    int High() override { return int(FList.size()) - 1; }

private:
    QString Key(const TEntryItem& Item) const;
    std::vector<std::unique_ptr<TEntryItem>>& FList;
    quint8 FMode;
    std::vector<QString> FKeys; // of the items of FList, in its order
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
