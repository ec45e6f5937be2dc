/*
 * Stands in for message boxes, dialogs and other user-interface services, answering from queues
 * that a test fills beforehand. The constructor installs the object as both message boxes and
 * dialog runner, and Current finds it again through the installed message boxes. Service calls are
 * recorded in FShown and dialogs in FDialogsRun before an answer is looked for. A missing answer
 * fails the running test but still returns a value, so the tested code goes on.
 */
#include "FakeUiServices.h"

#include <gtest/gtest.h>

namespace {
// Counts itself as held for as long as it lives.
class FakeCursor final : public ICursorRestore
{
public:
    explicit FakeCursor(std::shared_ptr<int> held) : FHeld(std::move(held)) { ++*FHeld; }
    ~FakeCursor() override { --*FHeld; }

private:
    // Shared with the fake, so a cursor that outlives it still has a valid counter to lower.
    std::shared_ptr<int> FHeld;
};

// Installed without ownership: the test owns the fake.
template <class Interface> std::shared_ptr<Interface> Unowned(FakeUiServices* Fake)
{
    // The empty deleter keeps the shared pointer from deleting a fake that usually lives on the
    // stack.
    return std::shared_ptr<Interface>(Fake, [](Interface*) {});
}
} // namespace

FakeUiServices::FakeUiServices()
    : FInstalled(Unowned<IMessageBoxes>(this)), FDialogRunner(Unowned<IDialogRunner>(this))
{
}

FakeUiServices::~FakeUiServices()
{
    // Answers left over mean that the tested code asked less often than the test expected.
    EXPECT_TRUE(FTexts.isEmpty()) << FTexts.size() << " text answer(s) left unused";
    EXPECT_TRUE(FEntries.isEmpty()) << FEntries.size() << " entry answer(s) left unused";
    for (const auto answer : std::as_const(FAnswers))
        ADD_FAILURE() << "An answer was left unused: button 0x" << std::hex << unsigned(answer);
    for (const ScriptedDialog& dialog : std::as_const(FDialogs))
        ADD_FAILURE() << "A dialog answer was left unused: " << dialog.Class->className();
}

FakeUiServices* FakeUiServices::Current()
{
    // Null when no message boxes are installed or when they are not a fake.
    return dynamic_cast<FakeUiServices*>(MessageBoxes.get());
}

void FakeUiServices::QueueAnswer(TMsgDlgBtn Answer)
{
    FAnswers.append(Answer);
}

QStringList FakeUiServices::BoxTexts() const
{
    QStringList texts;
    // Balloons, hints, inputs and the other records are left out.
    for (const Shown& shown : FShown)
        if (shown.What == Shown::Box)
            texts.append(shown.Text);
    return texts;
}

TMsgDlgBtn FakeUiServices::Show(const QString& Caption, const QString& Text, TMsgDlgType Type,
                                TMsgDlgButtons Buttons, QWidget* Parent)
{
    Q_UNUSED(Parent);
    FShown.append(Shown{Shown::Box, Caption, Text, Type, Buttons});
    if (FAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected message box: " << Text.toStdString();
        // With nothing scripted, the box is answered with the button EscapeButton picks from those
        // offered.
        return EscapeButton(Buttons);
    }
    const TMsgDlgBtn answer = FAnswers.takeFirst();
    // A scripted button that the box lacks fails the test, yet is returned all the same.
    if (!Buttons.testFlag(answer))
        ADD_FAILURE() << "The scripted answer 0x" << std::hex << unsigned(answer)
                      << " is not a button of the box \"" << Text.toStdString() << "\"";
    return answer;
}

void FakeUiServices::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    FShown.append(Shown{Shown::Balloon, Title, Text, TMsgDlgType::mtInformation, {}});
}

void FakeUiServices::ShowErrorHint(const QString& Text)
{
    FShown.append(Shown{Shown::ErrorHint, QString(), Text, TMsgDlgType::mtInformation, {}});
}

std::unique_ptr<ICursorRestore> FakeUiServices::BusyCursor(Qt::CursorShape Cursor)
{
    Q_UNUSED(Cursor);
    // FBusyShown never goes down, while FBusyHeld follows the living cursors: after two are made
    // and one is destroyed they stand at 2 and 1.
    ++FBusyShown;
    return std::make_unique<FakeCursor>(FBusyHeld);
}

// Input boxes, both password questions and quick notes share this one queue, so a test has to
// queue their answers in the order of the calls, whatever their kind.
bool FakeUiServices::NextText(QString& Value)
{
    if (FTexts.isEmpty()) {
        ADD_FAILURE() << "an input was asked with no text answer queued";
        return false;
    }
    const std::optional<QString> text = FTexts.takeFirst();
    // An empty optional is a cancel and leaves Value alone; an empty string is a real answer and
    // is assigned.
    if (text)
        Value = *text;
    return text.has_value();
}

bool FakeUiServices::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    FShown.append(Shown{Shown::Input, Caption, Prompt, TMsgDlgType::mtInformation, {}});
    return NextText(Value);
}

bool FakeUiServices::RequestEntryPassword(int Code, const QString& Title, QString& Password)
{
    // The title is kept as the caption and the code as the text, so code 12 is found as "12".
    FShown.append(Shown{Shown::Password, Title, QString::number(Code), TMsgDlgType::mtInformation, {}});
    return NextText(Password);
}

bool FakeUiServices::AskNewEntryPassword(QString& Password)
{
    FShown.append(Shown{Shown::NewPassword, {}, {}, TMsgDlgType::mtInformation, {}});
    return NextText(Password);
}

bool FakeUiServices::QuickNote(QString& Text)
{
    FShown.append(Shown{Shown::QuickNote, {}, {}, TMsgDlgType::mtInformation, {}});
    return NextText(Text);
}

void FakeUiServices::ManageMonitoredFolder()
{
    FShown.append(Shown{Shown::MonitoredFolder, {}, {}, TMsgDlgType::mtInformation, {}});
}

void FakeUiServices::ShowPreferences(const QString& Page)
{
    FShown.append(Shown{Shown::Preferences, {}, Page, TMsgDlgType::mtInformation, {}});
}

bool FakeUiServices::SelectEntry(int& Code, int Refused)
{
    // 0 stands for no refused entry and is recorded as an empty text; 12 is recorded as "12".
    const QString refused = Refused != 0 ? QString::number(Refused) : QString();
    FShown.append(Shown{Shown::PickEntry, {}, refused, TMsgDlgType::mtInformation, {}});
    if (FEntries.isEmpty()) {
        ADD_FAILURE() << "the entry picker was shown with no entry queued";
        return false;
    }
    const std::optional<int> picked = FEntries.takeFirst();
    // On a cancel the caller's Code keeps its value.
    if (picked)
        Code = *picked;
    return picked.has_value();
}

void FakeUiServices::RefreshEntryBrowser()
{
    FShown.append(Shown{Shown::Refresh, {}, {}, TMsgDlgType::mtInformation, {}});
}

// Checks the dialog against the next scripted one and, when it matches, lets the real Exec run
// with the answer waiting in the event queue.
int FakeUiServices::Run(QObject& Dialog, const std::function<int()>& Exec)
{
    const QMetaObject* shown = Dialog.metaObject();
    FDialogsRun.append(QString::fromLatin1(shown->className()));
    if (FDialogs.isEmpty()) {
        ADD_FAILURE() << "Unexpected dialog: " << shown->className();
        return 0; // QDialog::Rejected
    }
    // Taken before the match is checked, so a wrong dialog uses up the answer as well and is never
    // executed.
    const ScriptedDialog next = FDialogs.takeFirst();
    if (!next.Matches(Dialog)) {
        ADD_FAILURE() << "The dialog " << shown->className() << " was run where a " << next.Class->className()
                      << " was expected";
        return 0;
    }
    // Delivered by the dialog's own event loop, once exec() has shown it.
    QMetaObject::invokeMethod(
        &Dialog, [&Dialog, answer = next.Answer] { answer(Dialog); }, Qt::QueuedConnection);
    // The answer has not run yet at this point. It has to close the dialog, or Exec would not
    // return; the result is whatever Exec gives.
    return Exec();
}
