/*
 * Shows modal message boxes with QMessageBox, translating the program's dialog kinds and buttons
 * into Qt's and the pressed button back. Show fills the box, settles what Escape presses and hands
 * it to RunModal, so an installed dialog runner can take over; the ButtonPairs table serves both
 * directions.
 */
#include "MessageBoxes.h"

#include "ModalDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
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

// Our buttons and QMessageBox's, in the order a box shows them.
struct TButtonPair
{
    TMsgDlgBtn Own;
    QMessageBox::StandardButton Qt;
};
constexpr TButtonPair ButtonPairs[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes},
    {TMsgDlgBtn::mbNo, QMessageBox::No},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
};
} // namespace

TMsgDlgBtn TMessageBoxes::Show(const QString& Caption, const QString& Text, TMsgDlgType Type,
                               TMsgDlgButtons Buttons, QWidget* Parent)
{
    QMessageBox box(IconOf(Type), Caption, Text, QMessageBox::NoButton,
                    Parent ? Parent : QApplication::activeWindow());
    for (const TButtonPair& pair : ButtonPairs)
        if (Buttons.testFlag(pair.Own))
            box.addButton(pair.Qt);
    // A set without any button of the table still gets OK, so the box can be closed by a button.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    const TMsgDlgBtn escape = EscapeButton(Buttons);
    for (const TButtonPair& pair : ButtonPairs)
        if (pair.Own == escape && box.button(pair.Qt))
            box.setEscapeButton(pair.Qt);
    const int pressed = RunModal(box);
    for (const TButtonPair& pair : ButtonPairs)
        if (pressed == pair.Qt && Buttons.testFlag(pair.Own))
            return pair.Own;
    // A result outside the offered set, such as that added OK, counts as the escape button.
    return escape;
}
