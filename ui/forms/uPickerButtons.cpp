/*
 * Makes the two buttons that close a picker dialog and lays them out in a row; the caller receives
 * both through the reference parameters.
 */
#include "uPickerButtons.h"

#include "FormKit.h"
#include "ResBtBtn.h"

#include <QDialog>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

QHBoxLayout* NewPickerButtonRow(QDialog& Picker, QWidget* Parent, const QString& SelectHint,
                                const QString& CancelHint, TResBitBtn*& Select, TResBitBtn*& Cancel)
{
    // The click handlers keep this pointer after the function returns, so Picker must live as long
    // as the buttons can be clicked.
    QDialog* picker = &Picker;
    Select = NewResButton(Parent, {.Name = u"btnSelect"_s,
                                   .Caption = u"Select"_s,
                                   .Hint = SelectHint,
                                   .Picture = u"BMP_OK"_s,
                                   .OnClick = [picker] { picker->accept(); }});
    // Enabling it is left to the caller, through the reference.
    Select->setEnabled(false);
    Cancel = NewResButton(Parent, {.Name = u"btnCancel"_s,
                                   .Caption = u"Cancel"_s,
                                   .Hint = CancelHint,
                                   .Picture = u"BMP_ARROWUP_FAT_RED_NORMAL"_s,
                                   .OnClick = [picker] { picker->reject(); }});
    return NewButtonRow({Select, Cancel});
}
