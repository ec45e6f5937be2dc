#pragma once

#include "fEntryBrowser.h"
#include "fMain.h"

#include <QPointer>

class TdmConnection;

// The main window's layout while it holds the entry browser alone: the browser fills the browse panel,
// its files panel hidden; the window's action states, search mode and refreshes go to the browser.
// The side browsers, the task pane and the toolbar buttons have no place in it yet.
class TBrowsePanelLayout final : public IMainWindowLayout
{
public:
    TBrowsePanelLayout(TfrmLorvaneMain& Window, TdmConnection& Connection);
    ~TBrowsePanelLayout() override;

    TfrmEntryBrowser* EntryBrowser() const { return FEntryBrowser; }

    void RegisterToolbarButtons() override {}
    void LoadLayout() override {}
    void RefreshActionStates() override;
    void EnterSearchMode() override;
    void SetToolbarCapacity(int) override {}
    void RefreshEntryBrowser() override;
    // No task pane and no toolbar buttons: the settings dialog leaves their pages disabled.
    ITaskAssistantSettings* TaskAssistant() override { return nullptr; }
    IToolbarSettings* ToolbarAssistant() override { return nullptr; }

private:
    QPointer<TfrmEntryBrowser> FEntryBrowser;
};
