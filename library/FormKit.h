#pragma once

// The small kit the forms are built with: each factory makes one control on Parent, named (its object
// name) as the form's member that holds it, with its caption and its hint (the status tip that the hint
// bar shows); a button also with its picture and what a click on it runs. Sizes, layouts and states
// stay the form's own.

#include <QFrame>
#include <QString>

#include <functional>
#include <initializer_list>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class TBTransparentButton;
class TResBitBtn;
class TResSpeedBtn3State;

// One button of a form. Picture names a picture of the program's resources, none when empty; for a
// three-state speed button it is the stem of its three bitmaps: "BMP_ARROWDN_CYAN" stands for
// "BMP_ARROWDN_CYAN_NORMAL", "..._HIGHLIGHTED" and "..._DOWN". The picture buttons show no caption.
// OnClick, when given, runs on each click.
struct TButtonSpec
{
    QString Name{};
    QString Caption{};
    QString Hint{};
    QString Picture{};
    std::function<void()> OnClick{};
};

// A push button of the style; as the resource buttons, it never becomes a dialog's default of its own
// accord. It shows no picture.
QPushButton* NewPushButton(QWidget* Parent, const TButtonSpec& Spec);
// The resource button: caption and glyph.
TResBitBtn* NewResButton(QWidget* Parent, const TButtonSpec& Spec);
// The three-state picture button.
TResSpeedBtn3State* NewSpeedButton(QWidget* Parent, const TButtonSpec& Spec);
// The borderless picture button.
TBTransparentButton* NewTransparentButton(QWidget* Parent, const TButtonSpec& Spec);

// A row of buttons as a dialog's stand: Buttons at its right end, in that order. The form adds the row to
// its layout.
QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> Buttons);
// A row with Left at its left end and Right at its right end, each in its order, a stretch between.
QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> Left, std::initializer_list<QWidget*> Right);

// A panel: a frame with the given frame style.
QFrame* NewPanel(QWidget* Parent, const QString& Name, int FrameStyle = QFrame::NoFrame);
QCheckBox* NewCheck(QWidget* Parent, const QString& Name, const QString& Caption, const QString& Hint = {});
// A radio button, added to Group under Id: the group tells which button is checked by its id.
QRadioButton* NewRadio(QWidget* Parent, const QString& Name, const QString& Caption, QButtonGroup& Group,
                       int Id, const QString& Hint = {});
QGroupBox* NewGroupBox(QWidget* Parent, const QString& Name, const QString& Caption);

// Checks the button of Group whose id is Id, or the one of Fallback when no button has Id.
void CheckButtonById(QButtonGroup& Group, int Id, int Fallback);
