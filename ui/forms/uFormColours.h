#pragma once

#include "dMainVL.h"

class QWidget;
class TBTreeView;

// The colours every form of the main window takes from the scheme: its background and text, and its
// menus' pen and brush.
void ApplyFormColours(QWidget& Form, const TColourScheme& Colours);
// The current row's gradient of a category tree, repainted.
void ApplyTreeColours(TBTreeView& Tree, const TColourScheme& Colours);
