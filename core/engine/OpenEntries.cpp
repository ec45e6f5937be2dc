#include "engine/OpenEntries.h"

#include "BTreeViewNodes.h"
#include "IUiServices.h"
#include "OwnedList.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dDB.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/EntryManager.h"
#include "engine/FileLists.h"
#include "engine/MostUsedCategories.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <algorithm>

using namespace EngineSupport;
namespace {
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

TOpenEntry::~TOpenEntry()
{
    if (auto* editor = qobject_cast<IEntryEditor*>(FEditor.data()))
        editor->SetEntryData(nullptr);
}

TOpenEntries::TOpenEntries(TEntryManager& Manager) : FManager(Manager) {}

TOpenEntries::~TOpenEntries()
{
    FEntries.clear();
    FModalEntry.reset();
    delete FHost.data();
}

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

TEntryData* TOpenEntries::FindEntry(int Code) const
{
    const TOpenEntry* open = GetItem(IndexOfEntry(Code));
    return open ? open->Entry() : nullptr;
}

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

void TOpenEntries::ShowEntry(std::unique_ptr<TEntryData> Entry, bool IsNew)
{
    if (!Entry)
        return;
    // A store from the editor keeps the files in the working folder.
    Entry->SetDeleteFilesAfterStore(false);
    if (FManager.Main().FEditMultipleEntries)
        ShowEmbedded(std::move(Entry), IsNew);
    else
        ShowModal(std::move(Entry), IsNew);
}

void TOpenEntries::ShowOpenEntry(int Code)
{
    if (TEntryData* open = FindEntry(Code)) {
        open->SetDeleteFilesAfterStore(false);
        if (IOpenEntriesHost* host = HostWindow())
            host->ShowOpenEntry(Code);
    } else if (FModalEditor) {
        // The modal editor's entry is not in the list; the editor shown stays as it is.
        WarningBox(StringResources::SEntryEditorAlreadyOpen());
    }
}

void TOpenEntries::ShowEmbedded(std::unique_ptr<TEntryData> Entry, bool IsNew)
{
    const int code = Entry->Code();
    if (FindEntry(code)) {
        // The registry keeps the entry it shows already; this object of its code goes.
        Entry.reset();
        if (IOpenEntriesHost* host = HostWindow())
            host->ShowOpenEntry(code);
        return;
    }
    TEntryData* entry = Entry.get();
    // Until the editor shows the entry's files, however many they are.
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(crHourGlass);
    // The host window exists only while it holds an open entry.
    const auto keepHost = qScopeGuard([this] { ReleaseHostWhenEmpty(); });
    if (!FHost) {
        FHost = UiServices().CreateOpenEntriesHost();
        if (!HostWindow())
            throw Exception(QStringLiteral("The window of open entries could not be created."));
    }
    QObject* editorObject = UiServices().CreateEntryEditor(FHost);
    IEntryEditor& editor = EditorOf(editorObject);
    editor.SetEntryData(entry);
    editor.EmbedIn(FHost);
    SetMode(editor, *entry, IsNew);
    FEntries.push_back(std::make_unique<TOpenEntry>(std::move(Entry), editorObject));
    HostWindow()->AddOpenEntry(*FEntries.back());
    HostWindow()->ShowOpenEntry(code);
}

void TOpenEntries::ShowModal(std::unique_ptr<TEntryData> Entry, bool IsNew)
{
    // One modal editor at a time: closing the one shown from here would leave its window's loop
    // running under the next one's, so the request is refused (Entry goes) and the one shown stays.
    if (FModalEditor) {
        Entry.reset();
        WarningBox(StringResources::SEntryEditorAlreadyOpen());
        return;
    }
    TEntryData* entry = Entry.get();
    // Until the editor holds the entry's files, however many they are; not while the user works in it.
    std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(crHourGlass);
    std::unique_ptr<QObject> editorObject(UiServices().CreateEntryEditor(nullptr));
    IEntryEditor& editor = EditorOf(editorObject.get());
    FModalEditor = editorObject.get();
    FModalEntry = std::move(Entry);
    // The editor goes, and its entry unless its close handler took it, also after an error.
    const auto done = qScopeGuard([&] {
        if (FModalEditor == editorObject.get())
            FModalEditor = nullptr;
        if (FModalEntry && FModalEntry.get() == entry) {
            editor.SetEntryData(nullptr);
            FModalEntry.reset();
        }
        editorObject.reset();
    });
    editor.SetEntryData(entry);
    SetMode(editor, *entry, IsNew);
    busy.reset();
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
