#pragma once

// The layout manager of the main window: the entry browser in the browse panel, the side browser in the
// left panel with its splitter (minimised or normal, its width), the last category or bookmark set
// browsed with the entry current in it, all kept in the settings store under "Layout" (this user, this
// computer); the task pane and the toolbar, which keep their own settings; and the refresh of the
// commands' enabled states over the entry browser, the task pane and the toolbar, in that order.

#include "fEntryBrowser.h"
#include "uCommandLinks.h"
#include "uMainWindowInterfaces.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TClientDataSet;
class TdmConnection;
class TdmMain;
class TGenericTaskAssistant;
class TToolbarAssistant;
class TGenericBrowser;
class TMainLayoutManager;

// Makes the form of one kind of side browser, parented to Parent and driving Host.
using TSideBrowserFactory =
    std::function<std::unique_ptr<ISideBrowserForm>(QWidget* Parent, TGenericBrowser& Host)>;

// One resizable region of the main window with its splitter.
class TLayoutSizeableElement
{
public:
    explicit TLayoutSizeableElement(TMainLayoutManager& Owner) : FLayoutManager(Owner) {}
    virtual ~TLayoutSizeableElement() = default;
    // Kind 0 the splitter's bar, any other its button.
    virtual QString GetSplitterHint(int Kind) const = 0;
    virtual void HideElement() = 0;
    virtual void MinimizeElement() = 0;
    virtual void RestoreElement() = 0;
    virtual void ShowElement() = 0;

protected:
    TMainLayoutManager& FLayoutManager;
};

// The side-browser host. At most one browser form exists at a time; a kind without a form shows its
// panel empty (the last codes stay as they were read).
class TGenericBrowser : public TLayoutSizeableElement
{
public:
    static constexpr int DesignedWidth = 249;

    explicit TGenericBrowser(TMainLayoutManager& Owner);
    ~TGenericBrowser() override;

    QString GetSplitterHint(int Kind) const override;

    void ShowCategoryBrowser();
    void ShowBookBrowser();
    void ShowBookmarkSetBrowser();
    // Closes the forms of the kinds in Kinds (bits 1 << kind), recording what was current in them.
    void CloseSideBrowsers(unsigned Kinds);
    void BrowseCategory(int Code);
    void BrowseBookmarkSet(int Code);
    // The bookmark-set browser's current set; -1 while it is not open.
    int GetCurrentBookmarkSet() const;
    // Around the category management dialog: nothing while the category browser is not open.
    void LockCategorySelection();
    void RebuildCategoryTree();
    void UnlockCategorySelection();
    // After the bookmark-set manager stored changes: the open bookmark-set browser reads its sets again
    // from Data and the entry that was current in the set is current again.
    void ReloadBookmarkSets(const TClientDataSet& Data);

    void LoadSettings();
    void SaveSettings();

    // The splitter's events.
    void BrowserMinimized();
    void BrowserRestored();

    int BrowserWidth = DesignedWidth;
    int BrowserState = 2; // 1 minimised, 2 normal, 0 none visible (written only)
    int VisibleBrowser = sbNone;

    int LastCategory() const noexcept { return FLastCategory; }
    int LastCategoryEntry() const noexcept { return FLastCategoryEntry; }
    int LastBookmarkSet() const noexcept { return FLastBookmarkSet; }
    int LastBookmarkSetEntry() const noexcept { return FLastBookmarkSetEntry; }
    // The open form of a kind, or null.
    ISideBrowserForm* Form(int Kind) const;
    // The entry browser of the layout the host belongs to; nullptr while it has none.
    TfrmEntryBrowser* EntryBrowser() const;

    // The forms' makers, by kind (1..3); without one that kind shows an empty panel.
    TSideBrowserFactory Factories[4];

protected:
    static constexpr unsigned AllKinds = (1u << sbCategories) | (1u << sbBooks) | (1u << sbBookmarkSets);
    ISideBrowserForm* GetForm(int Kind);
    void CloseForm(int Kind);
    // A menu item of the main window or of the entry browser, found by name; nothing when it is missing.
    void SetItemEnabled(const QString& Name, bool Enabled, bool OfEntryBrowser = false);
    void RememberSetEntry();
    void GoToLastSetEntry();

    std::unique_ptr<ISideBrowserForm> FForms[4];
    int FLastBook = -1;
    int FLastBookmarkSet = 0;
    int FLastBookmarkSetEntry = 0;
    int FLastCategory = -1;
    int FLastCategoryEntry = 0;
};

// The host bound to the main window's left panel and its splitter.
class TLeftBrowser final : public TGenericBrowser
{
public:
    using TGenericBrowser::TGenericBrowser;
    void HideElement() override;
    void MinimizeElement() override;
    void RestoreElement() override;
    void ShowElement() override;
};

// What the layout is made with beside the window.
struct TMainLayoutParts
{
    // The side browser forms by kind (1..3); a kind left empty shows an empty side panel.
    TSideBrowserFactory SideBrowsers[4];
};

class TMainLayoutManager final : public IMainWindowLayout, public IEntryBrowserHost
{
public:
    // Main: the main data module the window serves.
    TMainLayoutManager(IMainWindowFrame& Window, TdmMain& Main, TMainLayoutParts Parts = {});
    // Saves the layout.
    ~TMainLayoutManager() override;

    IMainWindowFrame& Window() const noexcept { return FWindow; }
    TfrmEntryBrowser* EntryBrowser() const { return FEntryBrowser; }
    TGenericBrowser& SideBrowser() const noexcept { return *FSideBrowser; }
    TGenericTaskAssistant& TaskPane() const noexcept { return *FTaskAssistant; }
    TToolbarAssistant& Toolbar() const noexcept { return *FToolbarAssistant; }
    const TCommandLinks& Commands() const noexcept { return FCommands; }
    // What the enabling rules of the toolbar and the task pane read, as the window stands.
    TCommandStates CommandStates() const;

    void RegisterToolbarButtons() override;
    void LoadLayout() override;
    void SaveLayout();
    // The entry browser's commands, then the task pane's labels, then the toolbar buttons.
    void RefreshActionStates() override;
    void EnterSearchMode() override;
    void SetToolbarCapacity(int Count) override;
    void RefreshEntryBrowser() override;
    ITaskAssistantSettings* TaskAssistant() override;
    IToolbarSettings* ToolbarAssistant() override;
    IEntryBrowserHost* EntryBrowserHost() override { return this; }

    // ---- what the entry browsers ask of the window
    // The window's refresh: the layout's, then the menu's states.
    void RefreshWindowActionStates() override;
    int CurrentBookmarkSet() const override;
    const QWidget* MainEntryBrowser() const override;
    void ShowCategory(int Category) override;
    QWidget* DialogOwner() const override;

    // Kind 1 categories, 2 books, 3 bookmark sets; restores a minimised side panel.
    void ShowSideBrowser(int Kind) override;
    int VisibleSideBrowser() const override { return FSideBrowser->VisibleBrowser; }
    ISideBrowserForm* SideBrowserForm(int Kind) const override { return FSideBrowser->Form(Kind); }
    // The category browser, when open, reads the tree again as it is now (while its selection is
    // locked it browses nothing); the entry list keeps its rows, current entry and marks.
    void RebuildCategoryTree() override;
    void LockCategorySelection() override;
    void UnlockCategorySelection() override;
    bool TaskAssistantVisible() const override;
    void SetTaskAssistantVisible(bool Visible) override;
    // The open bookmark-set browser takes the saved sets, its current set staying current, and the entry
    // browser goes back to its current entry.
    void ReloadBookmarkSets(const TClientDataSet& Sets) override;
    // After the splitter moved: a width other than the minimised 1 is remembered.
    void SplitterMoved();

    // The left panel's present width.
    int LeftWidth() const;
    void SetLeftWidth(int Width);

private:
    IMainWindowFrame& FWindow;
    TdmMain& FMain;
    TCommandLinks FCommands;
    std::unique_ptr<TGenericBrowser> FSideBrowser;
    std::unique_ptr<TGenericTaskAssistant> FTaskAssistant;
    std::unique_ptr<TToolbarAssistant> FToolbarAssistant;
    QPointer<TfrmEntryBrowser> FEntryBrowser;
    bool FSaved = false;
};
