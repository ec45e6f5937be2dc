#pragma once

#include "GlobalScope.h"
#include "fStatusBar.h"

// The main window of Lorvane, titled with the application's title, with the hint bar of its form base
// at the bottom; it keeps its placement as every persistent form does. For now its main area is empty:
// the program starts, runs its loop until the window is closed, and ends.
class TfrmLorvaneMain final : public TFrmStatusBar
{
    Q_OBJECT

public:
    explicit TfrmLorvaneMain(QWidget* Parent = nullptr);

    // Brings this copy to the front (a later start of the program asked for it): shows the window when
    // it is hidden and asks for its activation; where the window system refuses, asks for attention.
    // A minimised window is not restored.
    void DoActivate();

    // Applies the colour scheme again to the colour-scheme clients of the window (the splash and the
    // About box ask for it when they go).
    void ReapplyColourScheme();

protected:
    // Escape does not close the main window.
    void keyPressEvent(QKeyEvent* Event) override;
};

// The one main window while it exists, set and cleared by the TfrmLorvaneMainScope of its owner.
extern TfrmLorvaneMain* frmLorvaneMain;
using TfrmLorvaneMainScope = TGlobalScope<frmLorvaneMain>;
