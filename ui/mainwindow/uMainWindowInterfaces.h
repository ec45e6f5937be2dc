#pragma once

// What the main window and its parts know of each other: the window's frame as its layout parts fill it,
// the layout manager as the window drives it, the task pane and the toolbar as the settings dialog edits
// them, and a side browser form as the side-browser host drives it. The forms include this header, never
// the main window's.

#include <QList>
#include <QString>

class QFrame;
class QWidget;
class TCustomDrawnSplitter;
class TClientDataSet;
class ISideBrowserForm;

// Which side browser shows.
enum TSideBrowserKind : int
{
    sbNone = 0,
    sbCategories = 1,
    sbBooks = 2,
    sbBookmarkSets = 3,
};

// The main window as its layout parts (the layout manager, the task pane, the toolbar) fill and drive it:
// its panels, whether a close sends it to the tray, and the refresh of its commands.
class IMainWindowFrame
{
public:
    virtual ~IMainWindowFrame() = default;
    // The window itself.
    virtual QWidget& FrameWindow() = 0;
    // The toolbar's row, its buttons as direct children.
    virtual QFrame* ToolBarPanel() const = 0;
    // The row of the side panel, the splitter, the browse panel and the task pane's host.
    virtual QFrame* MainPanel() const = 0;
    // The task pane's host, hidden until the layout shows it.
    virtual QFrame* TaskAssistantPanel() const = 0;
    // The side browsers' host, hidden until the layout shows it.
    virtual QFrame* SidePanel() const = 0;
    // The splitter between the side panel and the browse panel.
    virtual TCustomDrawnSplitter* VerticalSplitter() const = 0;
    // The entry browser's host.
    virtual QFrame* BrowsePanel() const = 0;
    // True while closing the window sends it to the tray.
    virtual bool ClosesToTray() const = 0;
    // The enabled states of the window's commands: the layout's, then the menu's.
    virtual void RefreshActionStates() = 0;
};

// The task pane as the settings dialog edits it: the side it docks to and which of its nine panels
// show (0 "Create new entry" to 8 "Sorting").
class ITaskAssistantSettings
{
public:
    virtual ~ITaskAssistantSettings() = default;
    // 3 left, 4 right; 0 while no valid side was set.
    virtual int PaneLayout() const = 0;
    // Only 3 and 4 are taken; the pane moves at once.
    virtual void SetLayout(int Value) = 0;
    // The pane shown or hidden (the View menu's "Task Assistant" and the toolbar toggle it).
    virtual bool PaneVisible() const = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool IsPanelVisible(int Index) const = 0;
    virtual void SetPanelVisible(int Index, bool Visible) = 0;
    // Brackets a run of SetPanelVisible calls: the pane lays itself out once, at the outermost end.
    virtual void BeginPanelUpdate() = 0;
    virtual void EndPanelUpdate() = 0;
    // Every panel visible; all expanded but "Monitored folder", "Categories" and "Sorting".
    virtual void ApplyDefaultPanels() = 0;
};

// One button of the toolbar, or a separator (caption "(Separator)", no bitmap), as the settings dialog
// lists it.
struct TToolbarButtonChoice
{
    QString Name;    // the button's name, unique
    QString Caption; // what names it in the settings dialog
    QString Bitmap;  // its picture resource; empty for a separator
    bool Visible = true;

    friend bool operator==(const TToolbarButtonChoice&, const TToolbarButtonChoice&) = default;
};

// The toolbar as the settings dialog edits it: every registered button in toolbar order, each shown or
// not.
class IToolbarSettings
{
public:
    virtual ~IToolbarSettings() = default;
    // The buttons in their present order, visible or not.
    virtual QList<TToolbarButtonChoice> Buttons() const = 0;
    // The same buttons in the default order with the default visibility.
    virtual QList<TToolbarButtonChoice> DefaultButtons() const = 0;
    // The order and visibility of Buttons (the same names, reordered) become the toolbar's, which is
    // built again at once.
    virtual void SetButtons(const QList<TToolbarButtonChoice>& Buttons) = 0;
};

// What an entry browser asks of the window it serves: the window's commands refreshed, which side
// browser shows and the bookmark set it shows, whether the browser is the window's own (it starts
// drags then), the category browser shown with a category current, and the window its dialogs stand
// over.
class IEntryBrowserHost
{
public:
    virtual ~IEntryBrowserHost() = default;
    // The enabled states of the window's commands and menu items, as the window stands.
    virtual void RefreshWindowActionStates() = 0;
    // Which side browser shows; 0 none.
    virtual int VisibleSideBrowser() const = 0;
    // The bookmark-set browser's current set; -1 while it is not open.
    virtual int CurrentBookmarkSet() const = 0;
    // The window's own entry browser; nullptr without one.
    virtual const QWidget* MainEntryBrowser() const = 0;
    // The category browser shown (restoring a minimised side panel) with Category current.
    virtual void ShowCategory(int Category) = 0;
    // The window the browser's dialogs stand over; nullptr without one.
    virtual QWidget* DialogOwner() const { return nullptr; }
};

// What fills the main area of the main window: its layout manager, owner of the entry browser, the
// side browsers, the task pane and the toolbar buttons. The window makes it in its creation and calls
// it at the moments named below; it frees it in its destruction, right after the window's placement
// was saved, and the layout then saves its own settings.
class IMainWindowLayout
{
public:
    virtual ~IMainWindowLayout() = default;
    // Once, right after the layout was made.
    virtual void RegisterToolbarButtons() = 0;
    // Once, at the window's first show.
    virtual void LoadLayout() = 0;
    // At every show of the window and after every change of the monitored folder's contents: the
    // enabled states of the entry browser's commands, the task pane's labels and the toolbar buttons.
    virtual void RefreshActionStates() = 0;
    // Ctrl+F.
    virtual void EnterSearchMode() = 0;
    // At every resize: how many toolbar buttons fit beside the logo.
    virtual void SetToolbarCapacity(int Count) = 0;
    // The entry browser runs its search again, keeping its selection.
    virtual void RefreshEntryBrowser() = 0;
    // The task pane and the toolbar, for the settings dialog; nullptr for a layout without one.
    virtual ITaskAssistantSettings* TaskAssistant() = 0;
    virtual IToolbarSettings* ToolbarAssistant() = 0;
    // What the entry browsers of the program ask of the window; nullptr for a layout without them.
    virtual IEntryBrowserHost* EntryBrowserHost() { return nullptr; }

    // ---- what the main menu asks of the layout (a layout without the part does nothing)
    // The side browser of Kind: 1 categories, 2 books, 3 bookmark sets.
    virtual void ShowSideBrowser(int Kind) { (void)Kind; }
    // The side browser form of Kind once it was made; nullptr before, or for a layout without it.
    virtual ISideBrowserForm* SideBrowserForm(int Kind) const
    {
        (void)Kind;
        return nullptr;
    }
    // Which side browser shows; 0 none.
    virtual int VisibleSideBrowser() const { return 0; }
    // While the category manager is open the category browser does not browse; afterwards it shows
    // the tree as it is now, with the category that was current before, when that one is still there.
    virtual void LockCategorySelection() {}
    virtual void UnlockCategorySelection() {}
    virtual void RebuildCategoryTree() {}
    // After the bookmark-set manager saved: the bookmark-set browser, when open, takes Sets as its sets
    // and the entry browser returns to the entry that was current.
    virtual void ReloadBookmarkSets(const TClientDataSet& Sets) { (void)Sets; }
    // The task pane shown or hidden.
    virtual bool TaskAssistantVisible() const { return false; }
    virtual void SetTaskAssistantVisible(bool Visible) { (void)Visible; }
};

// One side browser form as the host drives it: it lists its items and, when its current item changes,
// makes the entry browser list that item through the host.
class ISideBrowserForm
{
public:
    virtual ~ISideBrowserForm() = default;
    virtual QWidget* Widget() = 0;
    // The code of the current category, book or bookmark set; -1 without one.
    virtual int CurrentCode() const = 0;
    // Makes Code current (nothing for -1), which lists it in the entry browser.
    virtual void SelectCode(int Code) = 0;

    // The category browser: its selection held while the categories are managed, the tree built
    // again from the categories afterwards with the category that was current.
    virtual void LockSelection() {}
    virtual void RebuildTree() {}
    virtual void UnlockSelection() {}
    // The bookmark-set browser: its list let go of its record set while it is placed and shown, taken
    // back afterwards; its sets read again from Data (the bookmark-set manager's record set).
    virtual void DetachDataset() {}
    virtual void AttachDataset() {}
    virtual void ReloadFrom(const TClientDataSet& Data) { (void)Data; }
};
