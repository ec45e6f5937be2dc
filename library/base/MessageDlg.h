#pragma once

#include "GlobalScope.h"

#include <QFlags>
#include <QString>

#include <memory>

class QWidget;

// Message boxes, without widget code: the kinds and buttons of a box, the functions every part of the
// programs shows its boxes with, and the boxes that show them. Each program installs the real boxes
// (TMessageBoxes of the controls) at its start; a test installs its scripted fake instead.

// The kind of a box, shown as its icon.
enum class TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation
};

// The buttons a box offers, and the one pressed.
enum class TMsgDlgBtn : unsigned
{
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// The button that Escape, or closing the box, gives: the first of Cancel, No and OK that the set holds;
// Yes for Yes alone, OK for an empty set (a box always offers a button).
TMsgDlgBtn EscapeButton(TMsgDlgButtons Buttons);

// What shows the boxes.
class IMessageBoxes
{
public:
    virtual ~IMessageBoxes() = default;
    // Shows Text under Caption with the icon of Type and the buttons of Buttons, over Parent (the active
    // window when none is given); answers the button pressed, one of Buttons.
    virtual TMsgDlgBtn Show(const QString& Caption, const QString& Text, TMsgDlgType Type,
                            TMsgDlgButtons Buttons, QWidget* Parent) = 0;
};

// The boxes of the running program; empty until the program (or a test) installs them with a
// TMessageBoxesScope.
extern std::shared_ptr<IMessageBoxes> MessageBoxes;
using TMessageBoxesScope = TGlobalScope<MessageBoxes>;

// Shows Text with the application's display name as caption through the installed boxes; the button
// pressed. Raises Exception, naming the text, when no boxes are installed.
TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                      QWidget* Parent = nullptr);

// An information box with an OK button.
void ShowMessage(const QString& Text, QWidget* Parent = nullptr);

// A confirmation with Yes and No; true for Yes.
bool ConfirmYesNo(const QString& Text, QWidget* Parent = nullptr);
