#pragma once

#include "DialogRunner.h"
#include "MessageDlg.h"
#include "bClasses.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The strict fake of everything the user interface shows, for every test program. While it lives it is
// the installed message boxes (the boxes installed before come back when it goes), so every box of the
// library, the wizard, the core and the forms reaches it. It answers boxes from a queue of scripted
// answers and records every box, balloon and hint shown. The running test fails on a box with no answer
// left, on an answer that is not one of the box's buttons, and, when the fake goes, on answers left unused.
// It is the installed dialog runner too, so every modal dialog that a form runs with RunModal reaches
// it: each is answered by the next dialog answer queued, which must be for a dialog of its class; a
// dialog with no answer queued, or of another class, fails the test and is not shown (its result is
// Rejected).
// In the test programs of the core, the installed IUiServices hand their boxes, balloons, busy cursors,
// input boxes, password questions, entry pickers and refreshes of the entry browser to the innermost fake
// alive, and their entry editors and the merge and mail dialogs to the innermost FakeCoreUiServices (see
// CoreUiServices.h).
class FakeUiServices : public IMessageBoxes, public IDialogRunner
{
public:
    struct Shown
    {
        enum Kind
        {
            Box,
            Balloon,
            ErrorHint,       // ShowErrorHint
            Input,           // InputQuery: Title the caption, Text the prompt
            Password,        // RequestEntryPassword: Title the entry's title, Text its code
            NewPassword,     // AskNewEntryPassword
            QuickNote,       // QuickNote
            MonitoredFolder, // ManageMonitoredFolder
            Preferences,     // ShowPreferences: Text the page
            PickEntry,       // SelectEntry: Text the entry refused, when one is
            Refresh,         // RefreshEntryBrowser
            Merge,           // the merge dialog (FakeCoreUiServices): Text the entries' titles, one a line
            Mail             // the mail dialog (FakeCoreUiServices): Text the attachments, one a line
        } What = Box;
        QString Title; // the box's caption (the application's name), the balloon's title
        QString Text;
        TMsgDlgType Type = TMsgDlgType::mtInformation; // of a box
        TMsgDlgButtons Buttons;                        // of a box
    };

    FakeUiServices();
    ~FakeUiServices() override;
    FakeUiServices(const FakeUiServices&) = delete;
    FakeUiServices& operator=(const FakeUiServices&) = delete;

    // The innermost fake alive, or nullptr.
    static FakeUiServices* Current();

    // The answer to the next box; answers are used in the order queued.
    void QueueAnswer(TMsgDlgBtn Answer);
    // The text typed into the next input box, password request or quick note; nullopt cancels it.
    void QueueText(std::optional<QString> Text) { FTexts.append(std::move(Text)); }
    // The answer to the next modal dialog, which must be a T: the dialog is shown (its exec() runs) and
    // Answer gets it as soon as it shows; Answer must close it, as the user would (a click on its OK
    // button, Escape), and may queue the answers of the dialogs that this opens.
    template <class T> void QueueDialog(std::function<void(T*)> Answer)
    {
        FDialogs.append(ScriptedDialog{&T::staticMetaObject,
                                       [](QObject& Dialog) { return qobject_cast<T*>(&Dialog) != nullptr; },
                                       [Answer](QObject& Dialog) { Answer(qobject_cast<T*>(&Dialog)); }});
    }
    // The class names of the modal dialogs run, in order.
    const QStringList& DialogsRun() const noexcept { return FDialogsRun; }
    // The entry the user picks in the next entry picker; nullopt cancels it.
    void QueueEntry(std::optional<int> Code) { FEntries.append(Code); }
    // What was shown, in order.
    const QList<Shown>& Messages() const noexcept { return FShown; }
    void ClearMessages() { FShown.clear(); }
    // The texts of the boxes shown, in order.
    QStringList BoxTexts() const;
    // How many busy cursors were made, and how many are still held.
    int BusyCursorsShown() const noexcept { return FBusyShown; }
    int BusyCursorsHeld() const noexcept { return *FBusyHeld; }

    TMsgDlgBtn Show(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                    QWidget* Parent) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title);
    void ShowErrorHint(const QString& Text);
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor);
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value);
    bool RequestEntryPassword(int Code, const QString& Title, QString& Password);
    bool AskNewEntryPassword(QString& Password);
    bool QuickNote(QString& Text);
    void ManageMonitoredFolder();
    void ShowPreferences(const QString& Page);
    bool SelectEntry(int& Code, int Refused);
    void RefreshEntryBrowser();
    int Run(QObject& Dialog, const std::function<int()>& Exec) override;

protected:
    // Adds what a derived fake showed.
    void Record(Shown What) { FShown.append(std::move(What)); }

private:
    bool NextText(QString& Value);

    struct ScriptedDialog
    {
        const QMetaObject* Class;
        std::function<bool(QObject&)> Matches;
        std::function<void(QObject&)> Answer;
    };

    QList<TMsgDlgBtn> FAnswers;
    QList<std::optional<QString>> FTexts;
    QList<std::optional<int>> FEntries;
    QList<ScriptedDialog> FDialogs;
    QStringList FDialogsRun;
    QList<Shown> FShown;
    int FBusyShown = 0;
    std::shared_ptr<int> FBusyHeld = std::make_shared<int>(0); // outlives the fake for late cursors
    TMessageBoxesScope FInstalled;
    TDialogRunnerScope FDialogRunner;
};

// The answer to the next modal dialog, queued on the innermost fake alive (FakeUiServices::QueueDialog);
// fails the test when no fake lives.
template <class T> void QueueDialogAnswer(std::function<void(T*)> Answer)
{
    if (FakeUiServices* fake = FakeUiServices::Current())
        fake->QueueDialog<T>(std::move(Answer));
    else
        ADD_FAILURE() << "a dialog answer was queued with no FakeUiServices alive";
}
