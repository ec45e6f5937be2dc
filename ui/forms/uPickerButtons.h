#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QWidget;
class TResBitBtn;

// The Select and Cancel buttons of a picker dialog, made on Parent with their hints, at the right end of
// the row this answers: Select (the tick) accepts Picker and starts disabled, until there is something to
// pick; Cancel (the red arrow) rejects it.
QHBoxLayout* NewPickerButtonRow(QDialog& Picker, QWidget* Parent, const QString& SelectHint,
                                const QString& CancelHint, TResBitBtn*& Select, TResBitBtn*& Cancel);
