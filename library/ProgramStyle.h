#pragma once

class QStyle;

// The programs' one look: the Fusion style, so the colours the programs set show the same on every
// desktop and in offscreen pictures. Over it the programs' own style hands out two of Qt's standard
// icons itself: the arrows of the button that opens a bar's hidden items, which every menu bar makes
// when it is made. Qt's style reads their pictures at once through its image reader, which first loads
// every image format plugin installed; the programs' icons are Qt's same pictures, read when one is
// first drawn (a bar shows the button only when its items do not fit).

// Gives the application's widgets that look. Called by each program after its application object is
// made.
void SetProgramStyle();

// A new Fusion style, for the proxy style that one control puts over the programs' look (the control's
// style cannot be the application's own object, which the application frees).
QStyle* NewControlBaseStyle();
