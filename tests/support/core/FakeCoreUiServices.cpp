/*
 * Plays the merge and mail dialogs from queued answers and makes recording editors and host
 * windows. A dialog call first records what it was shown, then takes the oldest answer from its
 * queue. An editor logs each call in Calls, and on closing it hands its entry to the registry of
 * open entries in dmMain. The busy-cursor counts it keeps come from the fake that is current at
 * that moment.
 */
#include "FakeCoreUiServices.h"

#include "dMainVL.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

FakeCoreUiServices::~FakeCoreUiServices()
{
    EXPECT_TRUE(FMerges.isEmpty()) << FMerges.size() << " merge dialog answer(s) left unused";
    EXPECT_TRUE(FMails.isEmpty()) << FMails.size() << " mail dialog answer(s) left unused";
}

FakeCoreUiServices* FakeCoreUiServices::Current()
{
    // Null both when no fake is alive and when the innermost one is of another kind.
    return dynamic_cast<FakeCoreUiServices*>(FakeUiServices::Current());
}

QObject* FakeCoreUiServices::CreateOpenEntriesHost()
{
    if (MakeHost)
        return MakeHost();
    auto* host = new FakeOpenEntriesHost;
    FHosts.append(host);
    return host;
}

QObject* FakeCoreUiServices::CreateEntryEditor(QObject* Host)
{
    if (MakeEditor)
        return MakeEditor(Host);
    auto* editor = new FakeEntryEditor(Host);
    // Only an editor without a host is shown modal. It gets a copy of the handler, so setting
    // OnShowModal later does not change editors already made.
    if (!Host)
        editor->OnShowModal = OnShowModal;
    FEditors.append(editor);
    return editor;
}

bool FakeCoreUiServices::ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged)
{
    QStringList titles;
    for (const TMergeEntryValues& entry : Entries)
        titles.append(entry.Title);
    // Recorded before the queue is checked, so a dialog without an answer is listed too. Titles A
    // and B become one text of two lines.
    Record(Shown{Shown::Merge, {}, titles.join(u'\n'), TMsgDlgType::mtInformation, {}});
    FMergeDialogs.append(Entries);
    if (FMerges.isEmpty()) {
        ADD_FAILURE() << "the merge dialog was shown with no answer queued";
        return false;
    }
    const std::optional<TMergeEntryValues> merged = FMerges.takeFirst();
    // A cancelled dialog leaves the caller's Merged as it was.
    if (merged)
        Merged = *merged;
    return merged.has_value();
}

bool FakeCoreUiServices::ShowMailDialog(const QStringList& Attachments, const QString& Body)
{
    Record(Shown{Shown::Mail, {}, Attachments.join(u'\n'), TMsgDlgType::mtInformation, {}});
    FMailDialogs.append({Attachments, Body});
    if (FMails.isEmpty()) {
        ADD_FAILURE() << "the mail dialog was shown with no answer queued";
        return false;
    }
    return FMails.takeFirst();
}

// ---- FakeEntryEditor, FakeOpenEntriesHost

void FakeEntryEditor::SetEntryData(TEntryData* Entry)
{
    Calls.append(Entry ? u"SetEntryData %1"_s.arg(Entry->Code()) : u"SetEntryData none"_s);
    // Taking the entry away with a null pointer keeps the count from when it was given.
    if (Entry && FakeUiServices::Current())
        BusyWhenGivenEntry = FakeUiServices::Current()->BusyCursorsHeld();
    FEntry = Entry;
}

void FakeEntryEditor::EmbedIn(QObject*)
{
    Calls.append(u"EmbedIn"_s);
}

void FakeEntryEditor::SetReadOnly(bool Value)
{
    Calls.append(u"SetReadOnly %1"_s.arg(int(Value)));
}

void FakeEntryEditor::SetNewMode()
{
    Calls.append(u"SetNewMode"_s);
}

void FakeEntryEditor::SetEditMode()
{
    Calls.append(u"SetEditMode"_s);
}

void FakeEntryEditor::ShowModal()
{
    Calls.append(u"ShowModal"_s);
    if (FakeUiServices::Current())
        BusyWhenShownModal = FakeUiServices::Current()->BusyCursorsHeld();
    // Reset for each showing. If OnShowModal closes the editor itself, FClosed prevents a second
    // DoFormClose; the handler must not delete the editor, as its members are read afterwards.
    FClosed = false;
    if (OnShowModal)
        OnShowModal(*this);
    if (CloseOnReturn && !FClosed)
        DoFormClose();
}

void FakeEntryEditor::DoFormClose()
{
    Calls.append(u"DoFormClose"_s);
    FClosed = true;
    TEntryData* entry = FEntry;
    // Without a main module or entry manager there is no registry to tell, and the close is only
    // recorded.
    if (entry && dmMain && dmMain->EntryManager())
        dmMain->EntryManager()->OpenEntries().CloseOpenEntry(entry);
}

void FakeOpenEntriesHost::AddOpenEntry(TOpenEntry& Entry)
{
    Calls.append(u"Add %1"_s.arg(Entry.Entry()->Code()));
}

void FakeOpenEntriesHost::ShowOpenEntry(int Code)
{
    Calls.append(u"Show %1"_s.arg(Code));
}

void FakeOpenEntriesHost::RemoveOpenEntry(int Code)
{
    Calls.append(u"Remove %1"_s.arg(Code));
}
