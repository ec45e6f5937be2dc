/*
 * Routes message boxes to a scripted queue and records each one before its answer is taken, so an
 * unanswered box is still listed; nested fakes must be destroyed newest first.
 */
#include "FakeMessageDlg.h"

FakeMessageDlg::FakeMessageDlg()
{
    FPrevious = SetMessageDlgHook([this](TMsgDlgType Type, const QString& Caption, const QString& Text,
                                         QMessageBox::StandardButtons Buttons) {
        FShown.append({Type, Caption, Text, Buttons});
        return FAnswers.Answer(Text, Buttons);
    });
}

FakeMessageDlg::~FakeMessageDlg()
{
    SetMessageDlgHook(std::move(FPrevious));
}

QStringList FakeMessageDlg::Texts() const
{
    QStringList texts;
    for (const Shown& shown : FShown)
        texts.append(shown.Text);
    return texts;
}
