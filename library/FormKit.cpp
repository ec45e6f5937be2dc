/*
 * Creates the controls of forms from short descriptions. Each button factory constructs its
 * control, passes it through Named for the object name and status tip, sets the picture where
 * there is one, and ends in Wired, which connects the click. The controls belong to the Parent
 * given, while a button row has no owner until a layout takes it.
 */
#include "FormKit.h"

#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {
// Names the control and gives it its hint.
template <typename T> T* Named(T* Control, const QString& Name, const QString& Hint)
{
    // Returning the control with its own type lets a factory go on with calls that only that class
    // has.
    Control->setObjectName(Name);
    Control->setStatusTip(Hint);
    return Control;
}

// OnClick of Spec runs on each Clicked of Button; the connection goes with the button.
template <typename T, typename Signal> T* Wired(T* Button, Signal Clicked, const TButtonSpec& Spec)
{
    // Calling an empty std::function would throw, so a button without a handler is left
    // unconnected. The lambda keeps its own copy of the handler, because Spec may be a temporary,
    // and drops the signal's arguments.
    if (Spec.OnClick)
        QObject::connect(Button, Clicked, Button, [Run = Spec.OnClick] { Run(); });
    return Button;
}
} // namespace

QPushButton* NewPushButton(QWidget* Parent, const TButtonSpec& Spec)
{
    auto* button = Named(new QPushButton(Spec.Caption, Parent), Spec.Name, Spec.Hint);
    // Inside a QDialog a push button is auto-default, and Enter could then click it while it has
    // the focus.
    button->setAutoDefault(false);
    return Wired(button, &QPushButton::clicked, Spec);
}

TResBitBtn* NewResButton(QWidget* Parent, const TButtonSpec& Spec)
{
    auto* button = Named(new TResBitBtn(Spec.Caption, Parent), Spec.Name, Spec.Hint);
    button->SetResourceId(Spec.Picture);
    return Wired(button, &QPushButton::clicked, Spec);
}

TResSpeedBtn3State* NewSpeedButton(QWidget* Parent, const TButtonSpec& Spec)
{
    auto* button = Named(new TResSpeedBtn3State(Parent), Spec.Name, Spec.Hint);
    // Without this test an empty stem would ask for bitmaps named "_NORMAL", "_HIGHLIGHTED" and
    // "_DOWN".
    if (!Spec.Picture.isEmpty()) {
        button->SetBitmapNormal(Spec.Picture + u"_NORMAL"_s);
        button->SetBitmapHighlighted(Spec.Picture + u"_HIGHLIGHTED"_s);
        button->SetBitmapDown(Spec.Picture + u"_DOWN"_s);
    }
    return Wired(button, &TResSpeedBtn3State::OnClick, Spec);
}

TBTransparentButton* NewTransparentButton(QWidget* Parent, const TButtonSpec& Spec)
{
    auto* button = Named(new TBTransparentButton(Parent), Spec.Name, Spec.Hint);
    button->SetResourceId(Spec.Picture);
    return Wired(button, &TResImage::OnClick, Spec);
}

QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> Buttons)
{
    // The empty first list selects the two-sided overload, whose stretch then pushes the buttons
    // to the right.
    return NewButtonRow({}, Buttons);
}

QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> Left, std::initializer_list<QWidget*> Right)
{
    auto* row = new QHBoxLayout;
    for (QWidget* button : Left)
        row->addWidget(button);
    row->addStretch(1);
    for (QWidget* button : Right)
        row->addWidget(button);
    return row;
}

QFrame* NewPanel(QWidget* Parent, const QString& Name, int FrameStyle)
{
    auto* panel = new QFrame(Parent);
    panel->setObjectName(Name);
    panel->setFrameStyle(FrameStyle);
    return panel;
}

QCheckBox* NewCheck(QWidget* Parent, const QString& Name, const QString& Caption, const QString& Hint)
{
    return Named(new QCheckBox(Caption, Parent), Name, Hint);
}

QRadioButton* NewRadio(QWidget* Parent, const QString& Name, const QString& Caption, QButtonGroup& Group,
                       int Id, const QString& Hint)
{
    auto* radio = Named(new QRadioButton(Caption, Parent), Name, Hint);
    // With an Id of -1 QButtonGroup assigns a negative id of its own.
    Group.addButton(radio, Id);
    return radio;
}

QGroupBox* NewGroupBox(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* box = new QGroupBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

void CheckButtonById(QButtonGroup& Group, int Id, int Fallback)
{
    QAbstractButton* button = Group.button(Id);
    // With ids 0 to 2, an Id of 7 and a Fallback of 0, button 0 is checked. When neither id
    // exists, the group stays as it was.
    if (!button)
        button = Group.button(Fallback);
    if (button)
        button->setChecked(true);
}
