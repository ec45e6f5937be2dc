#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// The one way the library shows a message box. Every box goes through MessageDlg, which a test (or,
// later, the program's user-interface services) can answer through the hook instead of a real box.
enum class TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation
};

// Answers a box in place of QMessageBox: gets the kind, the caption, the text and the buttons offered,
// returns the button "pressed".
using TMessageDlgHook = std::function<QMessageBox::StandardButton(
    TMsgDlgType Type, const QString& Caption, const QString& Text, QMessageBox::StandardButtons Buttons)>;

// Installs Hook (an empty one restores the real boxes) and returns the hook it replaces.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Hook);

// Shows Text with the application's display name as caption; the button pressed (Escape gives the
// escape button of the set: Cancel, No or OK).
QMessageBox::StandardButton MessageDlg(const QString& Text, TMsgDlgType Type,
                                       QMessageBox::StandardButtons Buttons, QWidget* Parent = nullptr);

// An information box with an OK button.
void ShowMessage(const QString& Text, QWidget* Parent = nullptr);

// A confirmation with Yes and No; true for Yes.
bool ConfirmYesNo(const QString& Text, QWidget* Parent = nullptr);
