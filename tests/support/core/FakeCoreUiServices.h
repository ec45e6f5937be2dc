#pragma once

#include "EngineVL.h"
#include "FakeUiServices.h"
#include "IUiServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

// An entry editor of a test: records what the engine asks of it, in order ("SetEntryData 12" or
// "SetEntryData none", "EmbedIn", "SetReadOnly 0", "SetNewMode", "SetEditMode", "ShowModal",
// "DoFormClose"). Its close handler gives its entry to the registry, as the editor form's does; a modal
// editor runs OnShowModal, then closes as a user would.
class FakeEntryEditor final : public QObject, public IEntryEditor
{
    Q_OBJECT
    Q_INTERFACES(IEntryEditor)

public:
    using QObject::QObject;

    void SetEntryData(TEntryData* Entry) override;
    void EmbedIn(QObject* Host) override;
    void SetReadOnly(bool Value) override;
    void SetNewMode() override;
    void SetEditMode() override;
    void ShowModal() override;
    void DoFormClose() override;

    TEntryData* Entry() const noexcept { return FEntry; }
    QStringList Calls;
    // The busy cursors held when it was given its entry and when it was shown modal (-1: not yet).
    int BusyWhenGivenEntry = -1;
    int BusyWhenShownModal = -1;
    // What happens while the modal editor is shown; with CloseOnReturn the user then closes it.
    std::function<void(FakeEntryEditor&)> OnShowModal;
    bool CloseOnReturn = true;

private:
    TEntryData* FEntry = nullptr;
    bool FClosed = false;
};

// The host window of embedded editors of a test: records "Add 12", "Show 12", "Remove 12".
class FakeOpenEntriesHost final : public QObject, public IOpenEntriesHost
{
    Q_OBJECT
    Q_INTERFACES(IOpenEntriesHost)

public:
    void AddOpenEntry(TOpenEntry& Entry) override;
    void ShowOpenEntry(int Code) override;
    void RemoveOpenEntry(int Code) override;
    QStringList Calls;
};

// The strict fake of the core's tests that open entries or show the merge and mail dialogs: a
// FakeUiServices that also makes the entry editors and their host windows the core asks for, and keeps
// them for the test, and answers the two dialogs from queues of scripted answers, keeping what each
// was shown. A dialog with no answer queued fails the running test, and so do answers left unused.
class FakeCoreUiServices final : public FakeUiServices
{
public:
    struct MailShown
    {
        QStringList Attachments;
        QString Body;
    };

    FakeCoreUiServices() = default;
    ~FakeCoreUiServices() override;
    FakeCoreUiServices(const FakeCoreUiServices&) = delete;
    FakeCoreUiServices& operator=(const FakeCoreUiServices&) = delete;

    // The innermost fake alive when it is a FakeCoreUiServices, or nullptr.
    static FakeCoreUiServices* Current();

    // The values the user merges to in the next merge dialog; nullopt cancels it.
    void QueueMerge(std::optional<TMergeEntryValues> Merged) { FMerges.append(std::move(Merged)); }
    // Whether the user sends a message from the next mail dialog.
    void QueueMail(bool Sent) { FMails.append(Sent); }
    // What each merge and mail dialog was shown, in order.
    const QList<QList<TMergeEntryValues>>& MergeDialogs() const noexcept { return FMergeDialogs; }
    const QList<MailShown>& MailDialogs() const noexcept { return FMailDialogs; }

    // The editors and host windows made, in order (a pointer is null once the object is gone).
    const QList<QPointer<FakeEntryEditor>>& Editors() const noexcept { return FEditors; }
    const QList<QPointer<FakeOpenEntriesHost>>& Hosts() const noexcept { return FHosts; }
    // Given to every modal editor made from here on.
    std::function<void(FakeEntryEditor&)> OnShowModal;
    // When set, makes the editors in place of the fakes (the user interface's tests give their real
    // editor); those are not listed in Editors.
    std::function<QObject*(QObject* Host)> MakeEditor;
    // When set, makes the host windows in place of the fakes (the user interface's tests give their
    // real window); those are not listed in Hosts.
    std::function<QObject*()> MakeHost;

    QObject* CreateOpenEntriesHost();
    QObject* CreateEntryEditor(QObject* Host);
    bool ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged);
    bool ShowMailDialog(const QStringList& Attachments, const QString& Body);

private:
    QList<std::optional<TMergeEntryValues>> FMerges;
    QList<bool> FMails;
    QList<QList<TMergeEntryValues>> FMergeDialogs;
    QList<MailShown> FMailDialogs;
    QList<QPointer<FakeEntryEditor>> FEditors;
    QList<QPointer<FakeOpenEntriesHost>> FHosts;
};
