/*
 * Puts an entry browser into the main window's browse panel and passes refreshes and the search
 * mode on to it, testing the pointer first because the panel, as its parent, may delete it
 * earlier.
 */
#include "uBrowsePanelLayout.h"

#include "fEntryBrowser.h"

#include <QFrame>
#include <QLayout>

TBrowsePanelLayout::TBrowsePanelLayout(TfrmLorvaneMain& Window, TdmConnection& Connection)
    : FEntryBrowser(new TfrmEntryBrowser(Connection, Window.paBrowse))
{
    Window.paBrowse->layout()->addWidget(FEntryBrowser);
    FEntryBrowser->HideEntryFiles();
}

TBrowsePanelLayout::~TBrowsePanelLayout()
{
    // The pointer is null when the panel went first, and deleting null does nothing.
    delete FEntryBrowser.data();
}

void TBrowsePanelLayout::RefreshActionStates()
{
    if (FEntryBrowser)
        FEntryBrowser->UpdateActionStates();
}

void TBrowsePanelLayout::EnterSearchMode()
{
    if (FEntryBrowser)
        FEntryBrowser->ShowSearchBar();
}

void TBrowsePanelLayout::RefreshEntryBrowser()
{
    if (FEntryBrowser)
        FEntryBrowser->RefreshKeepingSelection();
}
