#pragma once

#include "GlobalScope.h"

#include <QMainWindow>

// The main window of Lorvane, titled with the application's title. For now an empty window: the
// program starts, runs its loop until the window is closed, and ends.
class TfrmLorvaneMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmLorvaneMain(QWidget* Parent = nullptr);

    // Brings this copy to the front (a later start of the program asked for it): shows the window when
    // it is hidden and asks for its activation; where the window system refuses, asks for attention.
    // A minimised window is not restored.
    void DoActivate();
};

// The one main window while it exists, set and cleared by the TfrmLorvaneMainScope of its owner.
extern TfrmLorvaneMain* frmLorvaneMain;
using TfrmLorvaneMainScope = TGlobalScope<frmLorvaneMain>;
