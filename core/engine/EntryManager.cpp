/*
 * Carries out the user's commands on entries. A command typically checks the rights, looks for the
 * entry among the open ones and loads it only when it is not there, so that work in progress is
 * used instead of a second copy. An entry loaded here belongs to a local unique_ptr until it is
 * handed to FOpenEntries, so an exception on the way frees it. Refusals show a message and return
 * without raising.
 */
#include "engine/EntryManager.h"

#include "BTreeViewNodes.h"
#include "GenLib.h"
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
#include "engine/EventAssistant.h"
#include "engine/FileLists.h"
#include "engine/MRUListProvider.h"
#include "engine/MostUsedCategories.h"
#include "engine/OpenEntries.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "shell/DesktopOpen.h"
#include "shell/DropComboTarget.h"
#include "shell/FileOperations.h"
#include "shell/FolderWatcher.h"
#include "system/Exceptions.h"

#include <algorithm>

using namespace EngineSupport;
namespace {
// The object rights of an entry and the user's right to create entries.
constexpr int RightView = 1;
constexpr int RightModify = 2;
constexpr int RightDelete = 4;
// Numbered apart from the three above: it goes to the user's HasRight and not to HasObjectRight,
// so 3 does not mean view and modify together.
constexpr int RightCreateEntries = 3;

// One entry without the right refuses the whole list. An empty list answers true.
bool HasRightOnEvery(const TdmConnection& Connection, const QList<int>& Codes, int Right)
{
    for (int code : Codes)
        if (!Connection.HasObjectRight(code, Right))
            return false;
    return true;
}

} // namespace

TEntryManager::TEntryManager(TdmMain& Main) : FMain(Main), FOpenEntries(std::make_unique<TOpenEntries>(*this))
{
}

TEntryManager::~TEntryManager() = default;

bool TEntryManager::CanViewEntry(int Code) const
{
    return FMain.Connection().HasObjectRight(Code, RightView);
}

bool TEntryManager::CanModifyEntry(int Code) const
{
    return FMain.Connection().HasObjectRight(Code, RightModify);
}

bool TEntryManager::CanViewEntries(const QList<int>& Codes) const
{
    return HasRightOnEvery(FMain.Connection(), Codes, RightView);
}

bool TEntryManager::CanModifyEntries(const QList<int>& Codes) const
{
    return HasRightOnEvery(FMain.Connection(), Codes, RightModify);
}

bool TEntryManager::CanDeleteEntries(const QList<int>& Codes) const
{
    return HasRightOnEvery(FMain.Connection(), Codes, RightDelete);
}

bool TEntryManager::CanMergeEntries(const QList<int>& Codes) const
{
    return CanDeleteEntries(Codes) && CanViewEntries(Codes) && CanCreateEntries();
}

bool TEntryManager::CanCreateEntries() const
{
    return FMain.User().HasRight(RightCreateEntries);
}

// The entries of this class are made here, so a file opened from the stored list goes through the
// rights check of OpenEntryFile. The callback captures the manager, which therefore has to outlive
// the entry.
std::unique_ptr<TEntryData> TEntryManager::NewEntryData(bool WatchFolder, int Code)
{
    auto entry = std::make_unique<TEntryData>(FMain, WatchFolder);
    if (Code != 0)
        entry->SetCode(Code);
    entry->EntryFiles().OnOpenFile = [this](int EntryCode, const QString& Name, quint8 Kind) {
        OpenEntryFile(EntryCode, Name, Kind);
    };
    return entry;
}

std::unique_ptr<TEntryData> TEntryManager::CreateEntry(bool WatchFolder)
{
    if (!CanCreateEntries()) {
        WarningBox(StringResources::SNoRightsToCreateEntries());
        return nullptr;
    }
    TdmConnection& connection = FMain.Connection();
    auto entry = NewEntryData(WatchFolder, 0);
    // Loaded while the code is still 0: with a code set, LoadFromPackets would take a missing row
    // for an entry that was not found. The new code is written into the record set afterwards.
    entry->LoadFromPackets(connection.FetchEntry(0));
    entry->SetCode(connection.NewEntryCode());
    entry->SetTitle(StringResources::SNewEntryTitle());
    TClientDataSet& row = entry->RecordSet();
    // Both columns are set here because BuildSavePackets does not write them. They need the record
    // in edit state, which SetCode has just opened.
    row.FieldByName(EntryFields::DateCreated)->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
    row.FieldByName(EntryFields::Guid)->SetAsString(NewGuidText());
    // For its owner alone, and not through a link in its place.
    const QString folder = entry->GetFolder();
    if (!ShellFiles::MakeFolder(folder))
        throw Exception(StringResources::SFolderNotCreated().arg(folder));
    return entry;
}

std::unique_ptr<TEntryData> TEntryManager::LoadEntry(int Code)
{
    // An entry of many files takes a while: its extraction, listing and watch.
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(crHourGlass);
    auto entry = NewEntryData(true, Code);
    // Watching is off while the extraction writes into the folder, so its own files are not taken
    // for changes by the user. If the extraction raises, the entry is freed and nothing has to be
    // resumed.
    entry->FolderFiles().SuspendWatching();
    FMain.Storage().ExtractEntry(*entry);
    entry->FolderFiles().ResumeWatching();
    return entry;
}

std::unique_ptr<TEntryData> TEntryManager::LoadEntryRecord(int Code)
{
    auto entry = NewEntryData(true, Code);
    FMain.Storage().LoadEntryPackets(*entry);
    return entry;
}

void TEntryManager::ShowEntry(std::unique_ptr<TEntryData> Entry, bool IsNew)
{
    if (!Entry)
        return;
    if (!IsNew && !CanViewEntry(Entry->Code())) {
        // Freed before the warning, so the refused entry does not live on while the message is
        // shown.
        Entry.reset();
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    FOpenEntries->ShowEntry(std::move(Entry), IsNew);
}

void TEntryManager::ShowOpenEntry(int Code)
{
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    FOpenEntries->ShowOpenEntry(Code);
}

// A null Loaded means the entry was found open, so its existing form is brought up instead.
void TEntryManager::ShowLoadedOrOpen(int Code, std::unique_ptr<TEntryData> Loaded)
{
    if (Loaded)
        ShowEntry(std::move(Loaded), false);
    else
        ShowOpenEntry(Code);
}

// With IsNew neither path asks for the view right: ShowEntry skips the check, and an entry already
// open goes straight to FOpenEntries.
void TEntryManager::EditEntry(int Code, bool IsNew)
{
    if (!FOpenEntries->FindEntry(Code))
        ShowEntry(LoadEntry(Code), IsNew);
    else if (IsNew)
        FOpenEntries->ShowOpenEntry(Code);
    else
        ShowOpenEntry(Code);
}

// Closes only what the running command loaded itself. For an entry that was open before, Loaded is
// null and the user's form stays. The release hands ownership to CloseOpenEntry, so Entry must not
// be used afterwards.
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
    // From here entry points to the open entry or to the loaded one, and loaded is set only in the
    // second case. Dismiss and ShowLoadedOrOpen tell the two apart by that.
    TEntryData* entry = FOpenEntries->FindEntry(Code);
    std::unique_ptr<TEntryData> loaded; // freed on an error
    if (!entry) {
        loaded = LoadEntry(Code);
        entry = loaded.get();
    }
    TFolderFiles& files = entry->FolderFiles();
    if (files.IsSingleDocument()) {
        // PathInFolder raises for a name that is not a single path component, before anything is
        // opened.
        ShellOpenFile(PathInFolder(entry->GetFolder(), files.MainDocument()));
        Dismiss(entry, loaded);
    } else {
        ShowLoadedOrOpen(Code, std::move(loaded));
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
    const TdmMain& main = FMain;
    // The number of files picks the setting and the setting picks the action. For a single
    // document with FSingleFileEntryAction 2, the working folder is shown in the file manager and
    // an entry loaded for it is closed again.
    const quint8 action =
        files.IsSingleDocument() ? main.FSingleFileEntryAction : main.FMultipleFileEntryAction;
    switch (action) {
    case 0:
        // Of several files there is no main document: the working folder itself opens.
        ShellOpenFile(files.MainDocument().isEmpty()
                          ? entry->GetFolder()
                          : PathInFolder(entry->GetFolder(), files.MainDocument()));
        Dismiss(entry, loaded);
        break;
    case 1:
        // Ownership moves on with this call, so entry and files must not be used after it.
        ShowLoadedOrOpen(Code, std::move(loaded));
        break;
    case 2:
        entry->ExploreFolder();
        Dismiss(entry, loaded);
        break;
    // Other values open nothing; an entry loaded above is freed on return.
    default:
        break;
    }
}

void TEntryManager::OpenEntryFile(int Code, const QString& FileName, quint8 Kind)
{
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    // An open entry has its files in its folder already, which may be an override. Opening from
    // there gives the user the copy being worked on and not the stored one.
    if (const TEntryData* open = FOpenEntries->FindEntry(Code)) {
        ShellOpenFile(PathInFolder(open->GetFolder(), FileName));
        return;
    }
    const auto entry = NewEntryData(true, Code);
    FMain.Storage().ExtractEntry(*entry, FileName, nullptr, Kind);
    // The extracted file stays in the working folder.
    ShellOpenFile(PathInFolder(entry->GetFolder(), FileName));
}

// True means the warning has been shown and the caller has to stop.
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

bool TEntryManager::ExtractEntries(const QList<int>& Codes)
{
    if (!CanViewEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToExtractEntries());
        return false;
    }
    // Entries are loaded and freed one at a time, and the first failure ends the loop. If the
    // second of three fails, the first stays extracted, the third is not tried and the answer is
    // false.
    try {
        // The files stay in each entry's folder below the extract folder.
        for (int code : Codes)
            LoadEntry(code).reset();
    } catch (const Exception&) { // reported by the extraction, or a cancelled password
        return false;
    }
    return true;
}

void TEntryManager::ExtractSelectedFiles(int Code, TEntryFiles& Files)
{
    // Nothing is extracted while the entry is open, whatever the answer: Yes shows the open form,
    // No just ends the command.
    if (TEntryData* open = FOpenEntries->FindEntry(Code)) {
        const auto answer =
            UiServices().MessageDlg(StringResources::SEntryAlreadyOpenViewIt().arg(Code).arg(open->Title()),
                                    TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
        if (answer == TMsgDlgBtn::mbYes)
            ShowOpenEntry(Code);
        return;
    }
    if (!CanViewEntry(Code)) {
        WarningBox(StringResources::SNoRightsToViewEntry());
        return;
    }
    const auto entry = NewEntryData(true, Code);
    FMain.Storage().ExtractEntry(*entry, {}, &Files);
}

bool TEntryManager::DeleteEntries(const QList<int>& Codes)
{
    if (!CanDeleteEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToDeleteEntries());
        return false;
    }
    // All codes go out in one call, and only the answer 1 is reported as success.
    return FMain.Connection().DeleteEntryRows(IntListToCommaText(Codes)) == 1;
}

void TEntryManager::MoveEntriesToCategory(const QList<int>& Codes, int CategoryCode)
{
    if (!CanModifyEntries(Codes)) {
        UiServices().MessageDlg(StringResources::SNoRightsToModifySelectedEntries(), TMsgDlgType::mtError,
                                TMsgDlgBtn::mbOK);
        return;
    }
    TdmMain& main = FMain;
    // Changes the stored rows directly, without loading the entries. The browser is refreshed
    // after it, so that it reads the new category.
    main.Connection().SetEntriesCategory(IntListToCommaText(Codes), CategoryCode);
    UiServices().RefreshEntryBrowser();
    if (main.FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(StringResources::SEntriesMovedToCategory(),
                                     StringResources::SEntryCommandBalloonTitle());
}

// Loading extracts the files under the old protection; then the flag and password are changed and
// Save packs the files again under the new ones. Both directions share this path, and each
// refusal, cancellation or error ends in false.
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
        // Remembered now because SetPasswordProtected changes it below. When protection is
        // removed, DeleteExtractedFiles would see an unprotected entry and follow the clean-up
        // setting, which may leave the decrypted files in place.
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
        // Stays empty when protection is removed, so SetPassword then clears the password the
        // entry holds.
        QString password;
        entry->SetPasswordProtected(Protect);
        if (Protect && !UiServices().AskNewEntryPassword(password))
            throw EAbort();
        entry->SetPassword(password);
        TFolderFiles& files = entry->FolderFiles();
        // The store works from the selected items of this list, so it has to reflect what the
        // extraction left in the folder.
        files.ScanFolder(files.Folder());
        if (!Protect && !entry->HasFilesToStore())
            throw EAbort();
        // The answer is worked out before the clean-up runs, so the files are still there while
        // the archive is built.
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

// The paths are compared as text, so an override must be spelled like MonitoredFolder, including a
// trailing slash. The entry found stays owned by its open form; nullptr when none matches.
TEntryData* TEntryManager::FindEntryUsingMonitoredFolder() const
{
    const QString& monitored = FMain.MonitoredFolder();
    for (int i = 0; i < FOpenEntries->Count(); ++i) {
        TEntryData* entry = FOpenEntries->GetItem(i)->Entry();
        if (entry->GetFolder() == monitored)
            return entry;
    }
    return nullptr;
}

// The order matters: CreateEntry makes the folder, the drop fills it, and only then can the scan
// find the files. All are selected because a save stores selected items only. Without the right to
// create entries the answer is nullptr and the drop is not handled.
std::unique_ptr<TEntryData> TEntryManager::NewEntryFromDrop(const TDropComboTarget* Target)
{
    auto entry = CreateEntry(true);
    if (!entry)
        return nullptr;
    const QString folder = entry->GetFolder();
    DropCapture(FMain).HandleDrop(folder, Target);
    TFolderFiles& files = entry->FolderFiles();
    files.ScanFolder(folder);
    files.SelectAll();
    return entry;
}
