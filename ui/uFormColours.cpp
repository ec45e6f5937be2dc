/*
 * Gives a form the window, text and menu colours of a scheme, starting from the form's own palette
 * so that its other colour roles stay.
 */
#include "uFormColours.h"

#include "CoolMenu.h"
#include "Gui.h"

#include <QPalette>
#include <QWidget>

void ApplyFormColours(QWidget& Form, const TColourScheme& Colours)
{
    QPalette form = Form.palette();
    form.setColor(QPalette::Window, ToQColor(Colours.FColourFormBackground));
    form.setColor(QPalette::WindowText, ToQColor(Colours.FColourFormFont));
    Form.setPalette(form);
    SetCoolMenuColors(&Form, Colours.FColourMenuPen, Colours.FColourMenuBrush);
}
