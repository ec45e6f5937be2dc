#pragma once

#include "IUiServices.h"
#include "ScriptedAnswers.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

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
            Input,   // InputQuery: Title the caption, Text the prompt
            Password // RequestEntryPassword: Title the entry's title, Text its code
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

    QMessageBox::StandardButton MessageDlg(const QString& Text, TMsgDlgType Type,
                                           QMessageBox::StandardButtons Buttons) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title) override;
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool RequestEntryPassword(int Code, const QString& Title, QString& Password) override;

private:
    bool NextText(QString& Value);

    TScriptedAnswers FAnswers;
    QList<std::optional<QString>> FTexts;
    QList<Shown> FShown;
    int FBusyShown = 0;
    std::shared_ptr<int> FBusyHeld = std::make_shared<int>(0); // outlives the fake for late cursors
    std::shared_ptr<IUiServices> FPrevious;
};
