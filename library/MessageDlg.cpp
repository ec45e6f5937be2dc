/*
 * Shows message boxes with QMessageBox unless a hook is installed, in which case the hook's answer
 * is returned and no box appears. ShowMessage and ConfirmYesNo both go through MessageDlg, so one
 * hook, kept in a single function-local variable, answers them too.
 */
#include "MessageDlg.h"

#include <QApplication>

namespace {
TMessageDlgHook& Hook()
{
    static TMessageDlgHook hook;
    return hook;
}

QMessageBox::Icon IconOf(TMsgDlgType Type)
{
    switch (Type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

TMessageDlgHook SetMessageDlgHook(TMessageDlgHook NewHook)
{
    // The old hook is moved out before its place is refilled, so the caller can put it back later.
    TMessageDlgHook old = std::move(Hook());
    Hook() = std::move(NewHook);
    return old;
}

QMessageBox::StandardButton MessageDlg(const QString& Text, TMsgDlgType Type,
                                       QMessageBox::StandardButtons Buttons, QWidget* Parent)
{
    const QString caption = QGuiApplication::applicationDisplayName();
    // The hook is asked first and is not told the parent.
    if (Hook())
        return Hook()(Type, caption, Text, Buttons);
    QMessageBox box(IconOf(Type), caption, Text, Buttons, Parent ? Parent : QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowMessage(const QString& Text, QWidget* Parent)
{
    MessageDlg(Text, TMsgDlgType::mtInformation, QMessageBox::Ok, Parent);
}

bool ConfirmYesNo(const QString& Text, QWidget* Parent)
{
    return MessageDlg(Text, TMsgDlgType::mtConfirmation, QMessageBox::Yes | QMessageBox::No, Parent) ==
           QMessageBox::Yes;
}
