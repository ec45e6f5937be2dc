/*
 * Keeps lists of files with a selection and tells observers about changes. TGenericFiles holds the
 * items, the selection both as an ordered index list and as flags per item, and a saved copy of
 * the flags against which differences are counted; the two forms must change together.
 * TFolderFiles fills the list from a folder, follows it through a watcher and reconciles it with
 * the names stored in its entry, while TEntryFiles loads it from a data set. Sorting swaps items
 * through TEntryItemSorter. Notifications are dropped while an update runs, and the EndUpdate that
 * closes it sends one Reload instead.
 */
#include "engine/FileLists.h"

#include "BTreeViewNodes.h"
#include "FileOp.h"
#include "IUiServices.h"
#include "OwnedList.h"
#include "ShellUtils.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/EntryManager.h"
#include "engine/MRUListProvider.h"
#include "engine/MostUsedCategories.h"
#include "engine/OpenEntries.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "shell/FileOperations.h"
#include "shell/FolderWatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <utility>

using namespace EngineSupport;
// --- TGenericFiles
// ------------------------------------------------------------------------------------------

namespace {
bool EndsWithPageExtension(const QString& Name, Qt::CaseSensitivity Case)
{
    return Name.endsWith(QLatin1String(".htm"), Case) || Name.endsWith(QLatin1String(".html"), Case);
}
} // namespace

int TGenericFiles::IconIndexOf(const QString& Name, int Kind) const
{
    return GetShellIconIndex(FMain.SystemImages(), Name, Kind);
}

TGenericFiles::~TGenericFiles()
{
    Clear();
}

bool TGenericFiles::IsSingleDocument()
{
    // Emptied first, so an answer of false leaves no name from an earlier call.
    FMainDocument.clear();
    if (Count() == 1) {
        FMainDocument = FItems[0]->FName;
        return true;
    }
    if (Count() != 2)
        return false;
    // Two items count as one document when they are a saved page and its folder, such as
    // "Report.html" and "report_files". The names alone decide: "_files" and the extension must
    // match in letter case, the common beginning need not.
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
    // The base ends at the first dot: "v1.2.html" gives "v1", which "v1.2_files" also starts with.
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

int TGenericFiles::IndexOf(const QString& Name) const
{
    // An exact match wins wherever it stands; otherwise the first name equal without letter case
    // is taken. With "a.TXT" and "A.txt" in the list, "A.txt" gives 1 and "A.TXT" gives 0.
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

void TGenericFiles::SetSelected(int Index, bool Value)
{
    if (Index < 0 || Index >= Count())
        return;
    // Deselecting counts as a change even if the item was not selected; selecting an item again
    // does not. The Item notification goes out in both cases, which RenameFolderFile uses to have
    // a row shown anew.
    bool changed = true;
    if (!Value) {
        if (IsSelected(Index)) {
            FSelection.removeOne(Index);
            MarkSelected(Index, false);
        }
    } else if (IsSelected(Index)) {
        changed = false;
    } else {
        FSelection.append(Index);
        MarkSelected(Index, true);
    }
    if (changed && OnSelectionChange)
        OnSelectionChange(*this);
    Notify({TFilesNotificationKind::Item, Index});
}

void TGenericFiles::MarkSelected(int Index, bool Value)
{
    // The flags may be shorter than the list, as after SelectNone; a missing flag means not
    // selected, and resize fills in false.
    if (FSelected.size() < FItems.size())
        FSelected.resize(FItems.size());
    // The count below is right only for a flag that really flips, so an unchanged one must leave
    // here.
    if (FSelected[size_t(Index)] == Value)
        return;
    FSelected[size_t(Index)] = Value;
    const bool saved = size_t(Index) < FSaved.size() && FSaved[size_t(Index)];
    // A flip either leaves the saved state or returns to it. With a saved flag of true,
    // deselecting adds 1 and selecting again takes it off. The index list FSelection is left to
    // the caller.
    FDifferences += Value != saved ? 1 : -1;
}

void TGenericFiles::CountDifferences()
{
    FDifferences = 0;
    // Runs to the longer of the two, with missing flags read as false: flags {1,0} against saved
    // {1,1,1} differ at 1 and 2, which gives 2.
    for (size_t i = 0; i < std::max(FSelected.size(), FSaved.size()); ++i)
        if ((i < FSelected.size() && FSelected[i]) != (i < FSaved.size() && FSaved[i]))
            ++FDifferences;
}

void TGenericFiles::SaveSelection()
{
    FSaved = FSelected;
    FDifferences = 0;
}

void TGenericFiles::SetSelection(const QList<int>& Indexes)
{
    // Replaces the selection without telling anybody; callers send the notification that fits.
    // Order is kept, while duplicates and indexes out of range are skipped: with three items,
    // {2,2,7,0} becomes {2,0}.
    FSelection.clear();
    FSelection.reserve(Indexes.size());
    FSelected.assign(FItems.size(), false);
    for (const int index : Indexes)
        if (index >= 0 && index < Count() && !FSelected[size_t(index)]) {
            FSelected[size_t(index)] = true;
            FSelection.append(index);
        }
    CountDifferences();
}

void TGenericFiles::DeselectWhere(const std::function<bool(int Index)>& Deselect)
{
    // Deselect is asked about the whole list before anything changes, so its answers cannot depend
    // on deselections made here.
    std::vector<int> deselected;
    for (int i = 0; i < Count(); ++i)
        if (Deselect(i))
            deselected.push_back(i);
    if (deselected.empty())
        return;
    for (const int index : deselected)
        MarkSelected(index, false);
    // Works from the flags cleared just above, in one pass over the list, where removeOne for each
    // index would search it again and again.
    FSelection.removeIf([this](int Index) { return !IsSelected(Index); });
    // What SetSelected(i, false) tells for each of them: a deselection always counts as a change.
    for (const int index : deselected) {
        if (OnSelectionChange)
            OnSelectionChange(*this);
        Notify({TFilesNotificationKind::Item, index});
    }
}

void TGenericFiles::SetSelectedByName(const QString& Name, bool Value)
{
    const int index = IndexOf(Name);
    if (index >= 0)
        SetSelected(index, Value);
}

void TGenericFiles::SelectAll()
{
    // The selection follows the order of the items. One All notification stands for the whole
    // change, and OnSelectionChange is not called.
    FSelection.resize(Count());
    std::iota(FSelection.begin(), FSelection.end(), 0);
    FSelected.assign(FItems.size(), true);
    CountDifferences();
    Notify({TFilesNotificationKind::All, -1});
}

void TGenericFiles::SelectNone()
{
    FSelection.clear();
    FSelected.clear();
    CountDifferences();
    Notify({TFilesNotificationKind::All, -1});
}

void TGenericFiles::InvertSelection()
{
    // Item by item, as SetSelected(i, !IsSelected(i)) would: the selected ones go, the others join in
    // the order of the items, and each of them counts as a change.
    QList<int> inverted;
    for (int i = 0; i < Count(); ++i)
        if (!IsSelected(i))
            inverted.append(i);
    // The new selection is complete before the first call goes out, so listeners see the final
    // state at each step.
    SetSelection(inverted);
    for (int i = 0; i < Count(); ++i) {
        if (OnSelectionChange)
            OnSelectionChange(*this);
        Notify({TFilesNotificationKind::Item, i});
    }
}

void TGenericFiles::AddObserver(std::unique_ptr<IFilesObserver> Observer)
{
    // Ownership moves into the list, so the pointer is taken before. The new observer alone is
    // told Reload, directly and even during an update, to catch up with the items already there.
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

void TGenericFiles::DropItems()
{
    // The saved flags stay, so until the next SaveSelection each item that was saved as selected
    // counts as a difference.
    FItems.clear();
    FSelection.clear();
    FSelected.clear();
    CountDifferences();
}

void TGenericFiles::RemoveItem(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    if (IsSelected(Index))
        FSelection.removeOne(Index);
    // Indexes behind the removed item move down by one: removing 2 from the selection {0,2,3}
    // leaves {0,3} and then {0,2}. No notification is sent from here.
    for (int& selected : FSelection)
        if (selected > Index)
            --selected;
    if (size_t(Index) < FSelected.size())
        FSelected.erase(FSelected.begin() + Index);
    FItems.erase(FItems.begin() + Index);
    CountDifferences(); // the saved indexes stay where they were
}

void TGenericFiles::EndUpdate()
{
    // Updates nest, and only the call that brings the count to 0 sends the Reload. The lower bound
    // keeps an unmatched call from making the count negative, which would throw off the next
    // update.
    FUpdateCount = qMax(0, FUpdateCount - 1);
    if (FUpdateCount == 0)
        Notify({TFilesNotificationKind::Reload, -1});
}

void TGenericFiles::Notify(const TFilesNotification& Notification)
{
    if (IsUpdating())
        return;
    // Counts as an update while observers are told, so a change they make to the list in reply
    // does not start another round. The guard takes the count back even if an observer throws.
    ++FUpdateCount;
    const auto unlock = qScopeGuard([this] { --FUpdateCount; });
    // An observer may take itself out meanwhile: each one is looked up before it is told.
    std::vector<IFilesObserver*> observers;
    // Going over a copy also lets an observer add another one meanwhile: the newcomer is not in
    // this round, but AddObserver has already told it to reload.
    for (const auto& observer : FObservers)
        observers.push_back(observer.get());
    for (IFilesObserver* observer : observers)
        if (IndexOfOwned(FObservers, observer) >= 0)
            observer->FilesChanged(Notification);
}

// --- TFolderFiles ----------------------------------------------------------------------------------------

namespace {
// A last-write time as the instant it is, in UTC: lists only compare the times, and a conversion to
// local time for every file of a large folder would cost more than listing it.
QDateTime FileTimeInstant(const timespec& FileTime)
{
    // Whole milliseconds, the rest cut off: 2 s and 345678901 ns give 2345. Two writes within the
    // same millisecond therefore compare as equal.
    return QDateTime::fromMSecsSinceEpoch(qint64(FileTime.tv_sec) * 1000 + FileTime.tv_nsec / 1000000,
                                          Qt::UTC);
}

// The items of Folder from its listing Entries, with their indexes in Icons.
std::vector<std::unique_ptr<TEntryItem>>
ItemsOf(const QString& Folder, const QList<ShellFiles::TFolderEntry>& Entries, TSystemImageList* Icons)
{
    std::vector<std::unique_ptr<TEntryItem>> items;
    items.reserve(size_t(Entries.size()));
    for (const ShellFiles::TFolderEntry& entry : Entries) {
        auto item = std::make_unique<TEntryItem>();
        item->FName = entry.Name;
        // The icon of what a link leads to; the listing has the rest (a size only for a regular file).
        const bool folder =
            entry.Kind == ShellFiles::TEntryKind::Folder ||
            (entry.Kind == ShellFiles::TEntryKind::Link && QFileInfo(Folder + entry.Name).isDir());
        // A link to a folder shows the folder's icon, yet its kind below is that of a file, since
        // just a real folder gets EntryItemFolder. The name is joined to Folder as it is, which
        // must end in a separator.
        item->FIconIndex = GetShellIconIndex(Icons, entry.Name, folder ? IconKindFolder : 0);
        item->FKind = entry.Kind == ShellFiles::TEntryKind::Folder ? EntryItemFolder : EntryItemFile;
        item->FSize = entry.Size;
        item->FDate = FileTimeInstant(entry.Modified);
        if (!item->FDate.isValid())
            item->FDate = QDateTime::currentDateTime();
        items.push_back(std::move(item));
    }
    return items;
}
} // namespace

TFolderFiles::TFolderFiles(TdmMain& Main, TEntryData* Entry) : TGenericFiles(Main), FEntry(Entry) {}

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

void TFolderFiles::SetCurrent(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // The row that was current is told while FItemIndex still points to it, the new one after the
    // change. Setting the same index again sends a single notification.
    if (Index != FItemIndex)
        Notify({TFilesNotificationKind::Current, FItemIndex});
    FItemIndex = Index;
    Notify({TFilesNotificationKind::Current, Index});
}

void TFolderFiles::SelectAll()
{
    // The list's own observers hear of the change first, then those of the entry; SelectNone and
    // InvertSelection keep the same order.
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

void TFolderFiles::ScanFolder(const QString& Folder)
{
    SetFolder(Folder);
    DropItems();
    QList<ShellFiles::TFolderEntry> entries;
    // A watch that starts now reads the folder anyway: its listing is the list's.
    if (!(FEntry && WatchFolder(&entries)) && !FFolder.isEmpty())
        ShellFiles::ReadFolder(FFolder, entries);
    FItems = ItemsOf(FFolder, entries, FMain.SystemImages());
    // The order matters: everything is selected, the sync then deselects what the entry does not
    // hold, and the result is saved as the state SelectionChanged compares with. Without an entry
    // all items stay selected.
    SelectAll();
    SyncSelectionWithEntry();
    SaveSelection();
}

int TFolderFiles::IndexOfExactly(const QString& Name) const
{
    // Letter case counts here, unlike in IndexOf, which falls back to a match without it.
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->FName == Name)
            return i;
    return -1;
}

void TFolderFiles::RescanFolder()
{
    // Names are compared as the file system does, letter case counting.
    QSet<QString> selected;
    // The selection is carried over by name, because adding and removing items below shifts the
    // indexes.
    for (int index : std::as_const(FSelection))
        selected.insert(FItems[size_t(index)]->FName);

    // A second list without an entry reads the folder: it starts no watch and has nothing to sync,
    // and this list keeps its own item objects for names that are still there.
    TFolderFiles scan(FMain);
    scan.ScanFolder(FFolder);
    // Collected before the loop below moves new items out of the scan, which leaves null pointers
    // behind.
    QSet<QString> scanned;
    scanned.reserve(scan.Count());
    for (const auto& found : scan.FItems)
        scanned.insert(found->FName);
    // The first item of each name.
    QHash<QString, int> listed;
    listed.reserve(Count());
    // A later insert replaces an earlier one, so going backwards leaves the lowest index for a
    // name.
    for (int i = Count() - 1; i >= 0; --i)
        listed.insert(FItems[size_t(i)]->FName, i);
    const bool autoSelect = FMain.FAutoSelectAddedFiles;
    for (auto& found : scan.FItems) {
        const auto index = listed.constFind(found->FName);
        if (index == listed.cend()) {
            FModified = true;
            if (autoSelect)
                selected.insert(found->FName);
            // Count() is the index the item is about to get, and its name has to be read before
            // the move on the next line.
            listed.insert(found->FName, Count());
            FItems.push_back(std::move(found));
            continue;
        }
        // The scan has just read the file's time.
        if (found->FDate > FItems[size_t(*index)]->FDate)
            FModified = true;
    }
    const auto gone =
        std::remove_if(FItems.begin(), FItems.end(), [&](const std::unique_ptr<TEntryItem>& Item) {
            return !scanned.contains(Item->FName);
        });
    if (gone != FItems.end()) {
        FModified = true;
        FItems.erase(gone, FItems.end());
    }
    // Selected from the last item to the first.
    QList<int> selection;
    for (int i = Count() - 1; i >= 0; --i)
        if (selected.contains(FItems[size_t(i)]->FName))
            selection.append(i);
    SetSelection(selection);
    if (FModified) {
        Notify({TFilesNotificationKind::Reload, -1});
        if (FEntry)
            FEntry->NotifyObservers();
    }
}

QString WatchRefusedNotice(const QString& Folder, const QString& Reason)
{
    // Shared by all folders for the whole run of the program: the first refusal gives a text,
    // later ones an empty string, which the caller does not show.
    static bool told = false;
    if (std::exchange(told, true))
        return {};
    return StringResources::SFolderWatchRefused().arg(QDir::toNativeSeparators(Folder), Reason);
}

bool TFolderFiles::WatchFolder(QList<ShellFiles::TFolderEntry>* Listing)
{
    // The answer tells whether Listing was filled, not whether a watch runs: it is false for a
    // folder already watched and for a start without Listing, and ScanFolder then reads the folder
    // itself.
    if ((FEntry && !FEntry->WatchFolder()) || FFolder.isEmpty())
        return false;
    // The watcher is made and connected once and then reused; connecting at each start would run
    // FolderChanged several times for one change. It is also the context of the connections, so
    // they end with it and no call reaches a destroyed list through the captured pointer.
    if (!FShellNotify) {
        FShellNotify = std::make_unique<TFolderWatcher>();
        // Every change the watcher reports is one of the tree's files: written, made, renamed or deleted,
        // at this level or below a sub-folder (which the rescan of this level cannot see), at a finer
        // time than the rescan compares.
        QObject::connect(FShellNotify.get(), &TFolderWatcher::Changed, FShellNotify.get(),
                         [this](const QList<TFolderWatcher::TChange>&) { FolderChanged(); });
        QObject::connect(FShellNotify.get(), &TFolderWatcher::WatchRefused, FShellNotify.get(),
                         [](const QString& Folder, const QString& Reason) {
                             const QString notice = WatchRefusedNotice(Folder, Reason);
                             if (!notice.isEmpty() && InstalledUiServices)
                                 InstalledUiServices->ShowErrorHint(notice);
                         });
    }
    // A watch of the folder that runs already knows what a new one would read again (the whole tree),
    // as when an entry's folder is watched from its scan and then resumed.
    if (FShellNotify->IsWatching(FFolder))
        return false;
    if (!Listing) {
        FShellNotify->Start(FFolder);
        return false;
    }
    bool listed = false;
    // The reader refers to local variables of this call, so it must run before Start returns. What
    // the watch reads for itself is copied to the caller, which saves ScanFolder a second reading.
    FShellNotify->Start(FFolder, [&](QList<ShellFiles::TFolderEntry>& Entries) {
        listed = ShellFiles::ReadFolder(FFolder, Entries);
        if (listed)
            *Listing = Entries;
        return listed;
    });
    return listed;
}

void TFolderFiles::FolderChanged()
{
    // Set before the rescan, which then sends its Reload even if it finds no difference at this
    // level.
    FModified = true;
    RescanFolder();
    if (FEntry)
        FEntry->NotifyObservers();
}

void TFolderFiles::SuspendWatching()
{
    // The watcher object stays with its connections, so WatchFolder can start it again.
    if (FShellNotify)
        FShellNotify->Stop();
}

bool TFolderFiles::IsWatching() const
{
    return FShellNotify && FShellNotify->IsActive();
}

QString TFolderFiles::WatchRefusal() const
{
    return FShellNotify ? FShellNotify->Refusal() : QString();
}

void TFolderFiles::ClearModified()
{
    // Both kinds of change start over: FModified for the files, the saved flags for the selection.
    FModified = false;
    SaveSelection();
}

bool TFolderFiles::SelectionChanged() const
{
    return SelectionDiffers();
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
    // From the last item to the first; the items deleted go from the list together.
    bool deleted = false;
    for (int i = Count() - 1; i >= 0; --i) {
        if (!IsSelected(i))
            continue;
        // A file that cannot be deleted comes back with the next rescan.
        ShellDeleteFile(FFolder, FItems[size_t(i)]->FName, false, true, false);
        // Only the pointer is emptied here. Taking the item out at once would shift the indexes
        // that IsSelected is asked about; until the erase below, an emptied place must not be
        // read.
        FItems[size_t(i)].reset();
        deleted = true;
    }
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
    // Comes after the erase, since it sizes the flags by the items that are left.
    SetSelection({});
    // With the items gone from this list, the sync also removes their names from the entry's
    // stored files.
    if (deleted)
        SyncSelectionWithEntry();
    Notify({TFilesNotificationKind::Reload, -1});
}

void TFolderFiles::Sort(quint8 Mode)
{
    if (FItems.empty())
        return;
    // Sorting swaps the owning pointers and leaves the objects where they are, so an item's
    // address still identifies it afterwards, even among equal names. The selection is then
    // rebuilt in the new order.
    QSet<const TEntryItem*> selected;
    for (int index : std::as_const(FSelection))
        selected.insert(FItems[size_t(index)].get());
    TEntryItemSorter sorter(FItems, Mode);
    ShellSortList(sorter);
    QList<int> selection;
    for (int i = 0; i < Count(); ++i)
        if (selected.contains(FItems[size_t(i)].get()))
            selection.append(i);
    SetSelection(selection);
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
    // IndexOf ignores letter case if there is no exact match, so a name that differs from another
    // item's just in case is refused too. Finding the current item itself is allowed: "a.txt" can
    // become "A.txt" if the disk has no such file. StatEntry catches files that are on disk but
    // not yet in the list.
    const int other = IndexOf(name);
    ShellFiles::TFolderEntry existing;
    if ((other >= 0 && other != FItemIndex) || ShellFiles::StatEntry(FFolder + name, existing)) {
        WarningBox(StringResources::SFileNameTaken().arg(name));
        return;
    }
    RenameFolderFile(FItemIndex, name);
}

void TFolderFiles::RenameFolderFile(int Index, const QString& NewName)
{
    TEntryItem* item = GetItem(Index);
    if (!item)
        return;
    const bool selected = IsSelected(Index);
    // Copied because the next line overwrites the name that ShellRenameFile still needs.
    const QString oldName = item->FName;
    item->FName = NewName;
    ShellRenameFile(FFolder, oldName, NewName);
    // The item is looked up again by its new name; SetSelected then restores its state and tells
    // observers about the row.
    const int renamed = IndexOf(NewName);
    if (renamed >= 0)
        SetSelected(renamed, selected);
    FModified = true;
}

void TFolderFiles::SyncSelectionWithEntry()
{
    if (!FEntry)
        return;
    TEntryFiles& stored = FEntry->EntryFiles();
    // Holds back the notification for each deselected item; the guard's EndUpdate sends one Reload
    // at the end.
    BeginUpdate();
    const auto unlock = qScopeGuard([this] { EndUpdate(); });
    // Contains ignores letter case: a name is in a list when its lowered form is one of the list's.
    const auto loweredNames = [](const TGenericFiles& Files) {
        QSet<QString> names;
        names.reserve(Files.Count());
        for (int i = 0; i < Files.Count(); ++i)
            names.insert(Files.GetItem(i)->FName.toLower());
        return names;
    };
    const QSet<QString> storedNames = loweredNames(stored);
    // Works both ways: with a, b and c in the folder and b and d stored, a and c are deselected
    // here and d leaves the stored list below. Nothing gets selected, which is why ScanFolder
    // selects all items first.
    DeselectWhere([&](int Index) { return !storedNames.contains(FItems[size_t(Index)]->FName.toLower()); });
    const QSet<QString> folderNames = loweredNames(*this);
    // Backwards, because RemoveItem moves the later items down and a forward loop would skip one.
    for (int j = stored.Count() - 1; j >= 0; --j)
        if (!folderNames.contains(stored.GetItem(j)->FName.toLower()))
            stored.RemoveItem(j);
}

// --- TEntryFiles -----------------------------------------------------------------------------------------

TEntryFiles::TEntryFiles(TdmMain& Main, TClientDataSet* DataSet) : TGenericFiles(Main), FDataSet(DataSet) {}

bool TEntryFiles::IsDataSetActive() const
{
    return FDataSet && FDataSet->Active();
}

void TEntryFiles::SetCurrent(int Index)
{
    if (Index == FItemIndex || Index < 0 || Index >= Count())
        return;
    FItemIndex = Index;
    // Record numbers start at 1, so item 0 is record 1. This relies on the list having the order
    // in which LoadEntry read the records.
    if (IsDataSetActive())
        FDataSet->SetRecNo(Index + 1);
}

void TEntryFiles::Open(int Index)
{
    const TEntryItem* item = GetItem(Index);
    if (item && OnOpenFile)
        OnOpenFile(FEntryCode, item->FName, item->FKind);
}

void TEntryFiles::LoadEntry(int EntryCode)
{
    DropItems();
    // Set even if the data set is not active; the list is then simply empty for this entry.
    FEntryCode = EntryCode;
    if (!IsDataSetActive())
        return;
    // The fields are looked up once; they give the values of whichever record is current as the
    // loop moves on.
    TField* name = FDataSet->FieldByName(FileFields::Name);
    TField* type = FDataSet->FieldByName(FileFields::Type);
    TField* size = FDataSet->FieldByName(FileFields::FileSize);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        auto item = std::make_unique<TEntryItem>();
        item->FName = name->AsString();
        item->FKind = quint8(type->AsInteger());
        item->FIconIndex = IconIndexOf(item->FName, item->FKind);
        item->FSize = size->AsVariant().toLongLong();
        AddItem(std::move(item));
    }
}

// --- TEntryItemSorter ------------------------------------------------------------------------------------

QString TEntryItemSorter::Key(const TEntryItem& Item) const
{
    switch (FMode) {
    case 0:
        // The kind comes first, so items are grouped by kind and ordered by name within it: kind 0
        // with "b" gives "0b", which sorts before "1a".
        return QString::number(Item.FKind) + Item.FName;
    case 1:
        return Item.FName;
    default:
        // Wide enough for every size, so that the text order is the order of the numbers.
        return QStringLiteral("%1").arg(Item.FSize, 20, 10, QLatin1Char('0'));
    }
}

TEntryItemSorter::TEntryItemSorter(std::vector<std::unique_ptr<TEntryItem>>& List, quint8 Mode)
    : FList(List), FMode(Mode)
{
    FKeys.reserve(FList.size());
    // Keys are built once per item, since a sort compares the same item many times.
    for (const auto& item : FList)
        FKeys.push_back(Key(*item));
}

int TEntryItemSorter::Compare(int I, int J)
{
    const int order = FKeys[size_t(I)].compare(FKeys[size_t(J)], Qt::CaseSensitive);
    // The sign is the reverse of QString's compare: for keys "a" and "b" that gives a negative
    // number and this returns 1.
    return order > 0 ? -1 : (order < 0 ? 1 : 0);
}

void TEntryItemSorter::Exchange(int I, int J)
{
    std::swap(FList[size_t(I)], FList[size_t(J)]);
    // A key belongs to the item at the same index, so both lists are swapped together; otherwise
    // later comparisons would use another item's key.
    std::swap(FKeys[size_t(I)], FKeys[size_t(J)]);
}
