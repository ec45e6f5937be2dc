#pragma once

#include "ScriptedAnswers.h"

#include "MessageDlg.h"

#include <QList>
#include <QString>

// The message boxes of a test that shows them through MessageDlg (the library, the wizard, the
// uninstaller). While it lives it is MessageDlg's hook (the hook installed before comes back when it
// goes); it records every box and answers from a queue as strictly as TScriptedAnswers.
class FakeMessageDlg final
{
public:
    struct Shown
    {
        TMsgDlgType Type = TMsgDlgType::mtInformation;
        QString Caption;
        QString Text;
        QMessageBox::StandardButtons Buttons;
    };

    FakeMessageDlg();
    ~FakeMessageDlg();
    FakeMessageDlg(const FakeMessageDlg&) = delete;
    FakeMessageDlg& operator=(const FakeMessageDlg&) = delete;

    // The answer to the next box.
    void QueueAnswer(QMessageBox::StandardButton Answer) { FAnswers.Queue(Answer); }
    // What was shown, in order.
    const QList<Shown>& Messages() const noexcept { return FShown; }
    // The texts shown, in order.
    QStringList Texts() const;

private:
    TScriptedAnswers FAnswers;
    QList<Shown> FShown;
    TMessageDlgHook FPrevious;
};
