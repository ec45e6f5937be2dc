/*
 * Moves or copies files between folders, the clipboard and entries, and builds new entries from
 * them. Every list-to-list transfer ends in TransferFolderFiles, which changes the disk but
 * rescans neither list, so its callers rescan, select and then save or show. Entries made from the
 * monitored folder, the clipboard or a quick note share ShowFilledNewEntry and differ only in the
 * callback that fills the folder. The Boolean commands turn an Exception into false, while the
 * transfers and PasteClipboardInto let it through to their caller.
 */
#include "engine/EntryManager.h"

#include "BTreeViewNodes.h"
#include "IUiServices.h"
#include "OwnedList.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/EventAssistant.h"
#include "engine/FileLists.h"
#include "engine/MostUsedCategories.h"
#include "engine/OpenEntries.h"

#include "SchemaNames.h"
#include "shell/DropComboTarget.h"
#include "shell/FileOperations.h"
#include "shell/FolderWatcher.h"
#include "system/Exceptions.h"

#include <QStringList>

#include <algorithm>

using namespace EngineSupport;
// ---- files between folders and entries

namespace {
// A new entry whose working folder Fill gives its files, shown in an editor with all of them selected;
// false when the entry could not be made or filled.
bool ShowFilledNewEntry(TEntryManager& Manager, const std::function<void(TEntryData&)>& Fill)
{
    // The entry is local to the block, so an Exception thrown by Fill frees it on the way to the
    // false answer.
    try {
        auto entry = Manager.CreateEntry(true);
        if (!entry)
            return false;
        Fill(*entry);
        // The scan must follow Fill, which puts the files on disk or points the entry at another
        // folder; for the same reason GetFolder is asked only now.
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        entry->FolderFiles().SelectAll();
        Manager.ShowEntry(std::move(entry), true);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// True when Folder holds an entry of that name, letter case ignored (the names of a working folder go
// into a zip, where two names that differ only in case clash).
bool FolderHolds(const QString& Folder, const QString& Name)
{
    // A folder that cannot be read gives the same answer as one without the name.
    QList<ShellFiles::TFolderEntry> entries;
    if (!ShellFiles::ReadFolder(Folder, entries))
        return false;
    return std::any_of(entries.cbegin(), entries.cend(), [&Name](const ShellFiles::TFolderEntry& Entry) {
        return Entry.Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

// Each selected item first gets a free name and is then copied or moved on its own, so one failure
// does not stop the items after it. Both lists need a folder, else it throws before touching a
// file.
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
            // The last test matters only for a move under a new name, which is renamed inside the
            // source folder first and so must be free there too. The item's own name is exempt: it
            // always exists in the source, and without the exemption every move would count as a
            // clash.
            return Target.Contains(Name) || FolderHolds(to, Name) ||
                   arrived.contains(Name, Qt::CaseInsensitive) ||
                   (!Copy && Name != item->FName && FolderHolds(from, Name));
        };
        // The code goes before the original name, not before the last attempt, so prefixes do not
        // pile up: if "a.txt" and "41_a.txt" are taken, code 42 gives "42_a.txt".
        while (taken(name))
            name = QString::number(FMain.Connection().NewEntryCode()) + QLatin1Char('_') + item->FName;
        QString error;
        bool done = false;
        // A copy takes its new name in one step. A move that needs another name takes two, and the
        // second runs only when the rename succeeded.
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

// Transfers the selection of Files into the entry's working folder, loading the entry when no
// editor has it open. The entry is then either shown with the files still unsaved or saved at
// once, as FAutoEditEntriesIfFilesAdded says.
bool TEntryManager::AddFolderFilesToEntry(TFolderFiles& Files, int EntryCode, bool Copy)
{
    if (!CanModifyEntry(EntryCode)) {
        WarningBox(StringResources::SNoRightsToModifyEntry());
        return false;
    }
    // Source and target would be the same list here, so each file would clash with itself and
    // arrive under a prefixed name.
    if (const TEntryData* owner = Files.Entry(); owner && owner->Code() == EntryCode) {
        WarningBox(StringResources::SFilesAlreadyInEntry());
        return false;
    }
    const TdmMain& main = FMain;
    TEntryData* target = FOpenEntries->FindEntry(EntryCode);
    std::unique_ptr<TEntryData> loaded;
    // The transfer and the rescans below handle the folder's changes themselves, so watching
    // pauses until the guard resumes it on whichever way out is taken.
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
        // The transfer left both lists as they were. The target's rescan has to come before the
        // selection by name, since the arrived files are not in its list until then.
        Files.RescanFolder();
        Files.SelectAll();
        into.RescanFolder();
        // Under the names they arrived with: a file renamed by a clash is stored too.
        for (const QString& name : arrived)
            into.SetSelectedByName(name, true);
        // A move took files out of the source entry, so its stored form must follow; a copy left
        // it unchanged and needs no save.
        if (!Copy && Files.Entry() && !Files.Entry()->Save())
            return false;
        if (main.FAutoEditEntriesIfFilesAdded) {
            // Moving the pointer out leaves loaded null, so the guard does not close an entry that
            // is now shown.
            ShowLoadedOrOpen(EntryCode, std::move(loaded));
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

// Creates the entry, fills its folder from the selection of Source, stores the source's owner if
// it has one, and shows the new entry last. The new entry is not saved here.
bool TEntryManager::FilesIntoNewEntry(TFolderFiles& Source, bool Copy)
{
    try {
        auto entry = CreateEntry(true);
        if (!entry)
            return false;
        TFolderFiles& into = entry->FolderFiles();
        // The list of a new entry needs its folder set before the transfer, which throws on an
        // empty one.
        into.SetFolder(entry->GetFolder());
        Source.SuspendWatching();
        const auto resume = qScopeGuard([&Source] { Source.ResumeWatching(); });
        if (Copy)
            CopyFolderFiles(Source, into);
        else
            MoveFolderFiles(Source, into);
        into.ScanFolder(entry->GetFolder());
        into.SelectAll();
        // Source is rescanned and fully selected before its owner is saved, so that the save works
        // from the files that remain.
        Source.RescanFolder();
        Source.SelectAll();
        // The source entry is stored as it now stands, whether its files were moved or copied.
        if (TEntryData* owner = Source.Entry()) {
            if (!owner->Save())
                return false;
            UiServices().RefreshEntryBrowser();
        }
        ShowEntry(std::move(entry), true);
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
    // Two entries must not edit the same folder in place, so the one already using it is brought
    // up instead, provided the host offers IOpenEntriesHost.
    if (const TEntryData* open = FindEntryUsingMonitoredFolder()) {
        WarningBox(StringResources::SEntryUsingMonitoredFolderOpen());
        if (IOpenEntriesHost* host = qobject_cast<IOpenEntriesHost*>(FOpenEntries->Host()))
            host->ShowOpenEntry(open->Code());
        return false;
    }
    return ShowFilledNewEntry(
        *this, [&Folder](TEntryData& Entry) { Entry.SetFolderOverride(WithTrailingSlash(Folder)); });
}

// The capture takes its mode from the shared field FClipboardTextHandling, so the mode is lent to
// that field for the length of this call. With PasteMode 0 the field keeps the user's setting.
void TEntryManager::PasteClipboardInto(const QString& Folder, quint8 PasteMode)
{
    TdmMain& main = FMain;
    TEventAssistant* assistant = &DropCapture(main);
    const quint8 setting = main.FClipboardTextHandling;
    const auto restore = qScopeGuard([&main, setting] { main.FClipboardTextHandling = setting; });
    if (PasteMode != 0)
        main.FClipboardTextHandling = PasteMode;
    // The clipboard is read as a drop onto a target of this paste alone, captured straight into Folder.
    TDropComboTarget target;
    // Sender and context are the same object, so the lambda runs directly inside the emit, while
    // the local target, Folder and the borrowed mode are still in force.
    QObject::connect(&target, &TDropComboTarget::Dropped, &target,
                     [assistant, &Folder, &target] { assistant->HandleDrop(Folder, &target); });
    assistant->PasteClipboard(&target);
}

bool TEntryManager::NewEntryFromClipboard(quint8 PasteMode)
{
    return ShowFilledNewEntry(
        *this, [this, PasteMode](TEntryData& Entry) { PasteClipboardInto(Entry.GetFolder(), PasteMode); });
}

bool TEntryManager::NewQuickNote()
{
    QString text;
    // The text is asked for before any entry is made, so a false answer uses up no entry code.
    if (!UiServices().QuickNote(text))
        return false;
    // The note goes to the capture itself; the user's clipboard keeps what it holds.
    return ShowFilledNewEntry(
        *this, [this, &text](TEntryData& Entry) { DropCapture(FMain).SaveText(text, Entry.GetFolder()); });
}

// Both cases extract the stored files afresh and add the clipboard to them. They part only
// afterwards: an open entry is left unsaved in its editor, a loaded one is saved at once.
bool TEntryManager::AddClipboardToEntry(int Code, quint8 PasteMode)
{
    if (!CanModifyEntry(Code)) {
        WarningBox(StringResources::SNoRightsToModifyEntry());
        return false;
    }
    TEntryData* open = FOpenEntries->FindEntry(Code);
    // The fresh extraction below replaces the working files, so unsaved changes would be lost
    // without this question.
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
        // The order matters: leftovers go first so they cannot mix with the stored files, and the
        // paste comes last so that neither the deletion nor the extraction touches the new file.
        entry->DeleteExtractedFiles();
        FMain.Storage().ExtractEntry(*entry);
        PasteClipboardInto(entry->GetFolder(), PasteMode);
        if (open) {
            open->FolderFiles().RescanFolder();
            ShowOpenEntry(Code);
            return true;
        }
        // Selecting everything puts the pasted file next to the extracted ones for the save.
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
