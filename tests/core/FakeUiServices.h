#pragma once

#include "EngineVL.h"
#include "IUiServices.h"
#include "ScriptedAnswers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

// The user-interface services of a test. While it lives it is the installed IUiServices (the services
// installed before come back when it goes). It answers message boxes from a queue of scripted answers
// and records every box and balloon shown. The running test fails on a box with no answer left, on an
// answer that is not one of the box's buttons, and, when the fake goes, on answers left unused.
class FakeUiServices final : public IUiServices
{
public:
    struct Shown
    {
        enum Kind
        {
            Box,
            Balloon,
            Input,       // InputQuery: Title the caption, Text the prompt
            Password,    // RequestEntryPassword: Title the entry's title, Text its code
            NewPassword, // AskNewEntryPassword
            Refresh      // RefreshEntryBrowser
        } What = Box;
        QString Title; // the application's name for a box, the balloon's title
        QString Text;
        TMsgDlgType Type = TMsgDlgType::mtInformation; // of a box
        QMessageBox::StandardButtons Buttons;          // of a box
    };

    FakeUiServices();
    ~FakeUiServices() override;
    FakeUiServices(const FakeUiServices&) = delete;
    FakeUiServices& operator=(const FakeUiServices&) = delete;

    // The answer to the next box; answers are used in the order queued.
    void QueueAnswer(QMessageBox::StandardButton Answer) { FAnswers.Queue(Answer); }
    // The text typed into the next input box or password request; nullopt cancels it.
    void QueueText(std::optional<QString> Text) { FTexts.append(std::move(Text)); }
    // What was shown, in order.
    const QList<Shown>& Messages() const noexcept { return FShown; }
    void ClearMessages() { FShown.clear(); }
    // How many busy cursors were made, and how many are still held.
    int BusyCursorsShown() const noexcept { return FBusyShown; }
    int BusyCursorsHeld() const noexcept { return *FBusyHeld; }
    // The editors and host windows made, in order (a pointer is null once the object is gone).
    const QList<QPointer<FakeEntryEditor>>& Editors() const noexcept { return FEditors; }
    const QList<QPointer<FakeOpenEntriesHost>>& Hosts() const noexcept { return FHosts; }
    // Given to every modal editor made from here on.
    std::function<void(FakeEntryEditor&)> OnShowModal;

    QMessageBox::StandardButton MessageDlg(const QString& Text, TMsgDlgType Type,
                                           QMessageBox::StandardButtons Buttons) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title) override;
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool RequestEntryPassword(int Code, const QString& Title, QString& Password) override;
    bool AskNewEntryPassword(QString& Password) override;
    void RefreshEntryBrowser() override;
    QObject* CreateOpenEntriesHost() override;
    QObject* CreateEntryEditor(QObject* Host) override;

private:
    bool NextText(QString& Value);

    TScriptedAnswers FAnswers;
    QList<std::optional<QString>> FTexts;
    QList<Shown> FShown;
    int FBusyShown = 0;
    std::shared_ptr<int> FBusyHeld = std::make_shared<int>(0); // outlives the fake for late cursors
    std::shared_ptr<IUiServices> FPrevious;
    QList<QPointer<FakeEntryEditor>> FEditors;
    QList<QPointer<FakeOpenEntriesHost>> FHosts;
};
