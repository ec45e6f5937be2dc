/*
 * Routes message boxes through one replaceable global object. ShowMessage and ConfirmYesNo only
 * choose the type and buttons and call MessageDlg, which needs MessageBoxes to be set beforehand
 * and raises otherwise.
 */
#include "MessageDlg.h"

#include "system/Exceptions.h"

#include <QGuiApplication>

std::shared_ptr<IMessageBoxes> MessageBoxes;

TMsgDlgBtn EscapeButton(TMsgDlgButtons Buttons)
{
    // The order of this list is the priority: with Yes, No and Cancel offered, Cancel wins.
    for (const TMsgDlgBtn button : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
        if (Buttons.testFlag(button))
            return button;
    return Buttons.testFlag(TMsgDlgBtn::mbYes) ? TMsgDlgBtn::mbYes : TMsgDlgBtn::mbOK;
}

TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, QWidget* Parent)
{
    if (!MessageBoxes)
        throw Exception(QStringLiteral("No message boxes are installed to show \"%1\".").arg(Text));
    return MessageBoxes->Show(QGuiApplication::applicationDisplayName(), Text, Type, Buttons, Parent);
}

void ShowMessage(const QString& Text, QWidget* Parent)
{
    MessageDlg(Text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, Parent);
}

bool ConfirmYesNo(const QString& Text, QWidget* Parent)
{
    // Any answer other than Yes, closing the box included, counts as a refusal.
    return MessageDlg(Text, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, Parent) ==
           TMsgDlgBtn::mbYes;
}
