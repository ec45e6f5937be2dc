/*
 * Carries a colour scheme's values into live widgets: palette and menu colours for a form,
 * gradient ends for a tree.
 */
#include "uFormColours.h"

#include "BTreeView.h"
#include "CoolMenu.h"
#include "Gui.h"

#include <QPalette>
#include <QWidget>

void ApplyFormColours(QWidget& Form, const TColourScheme& Colours)
{
    // Starts from the form's present palette, so roles not set below keep their colours.
    QPalette form = Form.palette();
    form.setColor(QPalette::Window, ToQColor(Colours.FColourFormBackground));
    form.setColor(QPalette::WindowText, ToQColor(Colours.FColourFormFont));
    Form.setPalette(form);
    SetCoolMenuColors(&Form, Colours.FColourMenuPen, Colours.FColourMenuBrush);
}

void ApplyTreeColours(TBTreeView& Tree, const TColourScheme& Colours)
{
    Tree.SetColorGradientStart(Colours.FColourHighlightStart);
    Tree.SetColorGradientEnd(Colours.FColourHighlightEnd);
    Tree.InvalidateGrid();
}
