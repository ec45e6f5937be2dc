#pragma once

#include "GlobalScope.h"
#include "dMainVL.h"
#include "fStatusBar.h"
#include "shell/FolderWatcher.h"
#include "uTrayIcon.h"

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class ICursorRestore;
class QAction;
class QFrame;
class QMenu;
class QPainter;
class QSessionManager;
class TClientDataSet;
class TCoolMenu;
class TCoolPopupMenu;
class TCustomDrawnSplitter;
class TDropComboTarget;
class TEntryData;
class TfrmLorvaneMain;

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

    // ---- what the main menu asks of the layout (a layout without the part does nothing)
    // The side browser of Kind: 1 categories, 2 books, 3 bookmark sets.
    virtual void ShowSideBrowser(int Kind) { (void)Kind; }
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

// What the main window is made with. A part left empty is the program's own: the desktop's tray, no
// layout (the main area shows its panels empty), no settings dialog.
struct TMainWindowParts
{
    std::unique_ptr<TTrayIcon> TrayIcon;
    std::function<std::unique_ptr<IMainWindowLayout>(TfrmLorvaneMain& Window)> CreateLayout;
    // The settings dialog, owned by Owner; the window shows it modally and frees it.
    std::function<std::unique_ptr<QDialog>(QWidget* Owner)> CreatePreferences;
};

// The main window of Lorvane: the toolbar strip with the logo at the top, the main area (the side
// browser's panel with its splitter, the entry browser's panel and the task pane's panel, filled by the
// layout manager) and the hint bar at the bottom. It owns the tray icon and its balloons, goes to the
// tray instead of closing while "Show tray bar icon" is on and the desktop has a tray, refuses to end the
// program or the desktop session while open entries hold unsaved changes, hands drops and pastes to the
// drop and paste capture, and watches the monitored folder.
//
// Keys, previewed from every control of the window and of the forms embedded in it, each defined here
// once (the menu items only show them): Ctrl+F the search mode, Ctrl+G the category browser, Ctrl+K the
// bookmark-set browser, Ctrl+Q Exit, Ctrl+T to the tray.
//
// The menu bar cmMain holds every command of the window; each item (a QAction named as its member) runs
// one handler below, and the toolbar and the task pane run the same items. The watch of the monitored
// folder is on unless the user stopped it ("Stop monitoring folder") or something holds it off for a
// while (TdmMain::SuspendMonitoring); the notification setting decides only whether a change shows a
// balloon.
class TfrmLorvaneMain final : public TFrmStatusBar, public IColourSchemeClient
{
    Q_OBJECT

public:
    // Changes of the monitored folder that follow each other closer than this are one burst, told once
    // when it is over (milliseconds).
    static constexpr int MonitoredFolderBurst = 300;
    static constexpr int BalloonTime = 1500; // milliseconds
    static constexpr int BalloonTextLength = 255;
    static constexpr int BalloonTitleLength = 63;

    explicit TfrmLorvaneMain(TMainWindowParts Parts = {}, QWidget* Parent = nullptr);
    ~TfrmLorvaneMain() override;

    // The size the window opens at while it has no placement of its own, in a screen whose free area is
    // Available: room for the side browser, the task pane and, between them, an entry list in Font whose
    // rows show all of their parts (TfrmEntryBrowser::WholeRowWidth); no larger than that area, no
    // smaller than the window's minimum size.
    static QSize FirstSize(const QRect& Available, const QFont& Font);

    // ---- the tray icon
    void AddTrayIcon();
    void RemoveTrayIcon();
    // The icon, when the desktop has a tray, with "Send to tray bar" and its separator visible exactly
    // while it shows; HideTrayIcon removes the icon and hides the two items.
    void ShowTrayIcon();
    void HideTrayIcon();
    // A balloon notice on the tray icon for BalloonTime: Text cut to 255 characters, Title to 63 (a
    // character of two code units is never split). Nothing without the tray icon.
    void ShowTrayBalloon(const QString& Text, const QString& Title);
    // True while closing the window sends it to the tray: "Show tray bar icon" is on and the desktop
    // has a tray. Otherwise a close ends the program.
    bool ClosesToTray() const;

    // ---- the window's states
    // Hides the window into the tray: no taskbar button while it is there. On a desktop without a tray
    // nothing happens, since nothing could bring the window back but a second start.
    void SendToTray();
    void acSendToTrayBarExecute() { SendToTray(); }
    // Brings the window back from the tray (or shows it when hidden) and asks for its activation; where
    // the window system refuses, asks for attention. A minimised window is not restored.
    void DoActivate();
    // Exit: the close that ends the program (refused while open entries hold unsaved changes).
    void DoExitApplication();
    bool InTray() const noexcept { return FInTray; }
    bool ExitRequested() const noexcept { return FExitRequested; }
    // Whether the desktop session may end: not while open entries hold unsaved changes; the warning is
    // then shown and the window comes to the front.
    bool QueryEndSession();

    // ---- what the window hands to its layout (nothing without one)
    void RefreshActionStates();
    void RefreshEntryBrowser();

    // ---- colours and placement
    void ApplyColourScheme() override;
    void ReapplyColourScheme() { ApplyColourScheme(); }
    // The placement of the form base, then the colour scheme.
    void ApplyPlacement() override;

    // ---- the monitored folder
    // The user's switches of the watch: Start (also a restart from the folder as it is) and Stop; a stop
    // holds until the next Start, whatever suspensions come and go. "Start monitoring folder" is enabled
    // while the watch is off, "Stop monitoring folder" while it is on. A folder that cannot be read
    // leaves the watch off. Each burst of changes (files made, deleted, renamed or written) gives one
    // notice (when the notification setting is on) and one refresh of the commands.
    void StartMonitoring();
    void StopMonitoring();
    bool IsMonitoring() const;
    bool MonitoringStoppedByUser() const noexcept { return FMonitoringStoppedByUser; }

    // ---- the menu's commands
    void NewEntryFromMonitoredFolder();
    void NewEntryFromClipboard();
    void miNewEntryFromQuickNoteClick();
    void miNewEntryFromClipboardAsHTMLClick();
    void miNewEntryFromClipboardAsPlainTextClick();
    void PasteFromClipboard();
    // PasteFromClipboard with "Clipboard text handling" at 2 (3) for the paste, restored afterwards.
    void PasteAsHtml();
    void PasteAsText();
    void miManageMonitoredFolderClick();
    void acOpenMonitoredFolderExecute();
    // Empties the monitored folder and its sub-folders after a confirmation, keeping the folder; refused
    // for the root and the home folder, and a link inside is deleted as the link, never followed. The
    // watch is held off meanwhile and comes back as it was; the commands are refreshed afterwards.
    void miClearClick();
    void miBrowseByCategoryClick();
    void miBrowseByBookClick();
    void miBrowseByBookmarkSetClick();
    void miSearchClick();
    void acManageCategoriesExecute();
    void miManageBookmarkSetsClick();
    void acWN_OpenEntriesExecute();
    void miViewTaskAssistantClick();
    void acOpenExtractFolderExecute();
    void miOpenExportFolderClick();
    void miDatabaseStatisticsClick();
    void miDatabaseCompactClick();
    void miDatabaseBackupClick();
    void miDatabaseRestoreClick();
    void miHelpContentsClick();
    void miLicenceAgreementClick();
    void miHowdoIClick();
    void miQuickStartClick();
    void miAboutClick();
    // The enabled and checked states that follow the window: the Browse items of the side browser
    // shown are disabled, the check mark of "Task Assistant" follows the task pane.
    void UpdateMenuStates();

    // ---- the cursor over long database work
    // The hourglass over the whole program until ShowDefaultCursor; a second call changes nothing.
    void ShowBusyCursor();
    void ShowDefaultCursor();

    // ---- the program's own messages, as calls queued after the running handler
    // The editor of a new entry made from a drop, opened once the drop's handling has returned; the
    // window holds the entry meanwhile and the queued call names it by its code.
    void PostEditDroppedEntry(std::unique_ptr<TEntryData> Entry);
    // Opens the editor of the waiting dropped entry of that code as a new entry; nothing when the
    // window holds none of that code.
    void EditDroppedEntry(int Code);
    // The settings dialog, opened once the running handler has returned.
    void PostShowSettings();
    void acPreferencesExecute() { PostShowSettings(); }
    void ShowSettings();

    // Components, each named as its member.
    QFrame* paToolBar = nullptr;
    QWidget* PaintBox = nullptr;
    QFrame* paMain = nullptr;
    QFrame* paTaskAssistant = nullptr; // the task pane's host, hidden until the layout shows it
    QFrame* paTop = nullptr;
    QFrame* paLeft = nullptr; // the side browsers' host, hidden until the layout shows it
    TCustomDrawnSplitter* splitterVertical = nullptr;
    QFrame* paBrowse = nullptr; // the entry browser's host
    TCoolMenu* cmMain = nullptr;
    QMenu* miNewEntry = nullptr;
    QAction* miNewEntryFromMonitoredFolder = nullptr;
    QAction* miNewEntryFromClipboard = nullptr;
    QAction* miNewEntryFromQuickNote = nullptr;
    QAction* N7 = nullptr;
    QAction* miNewEntryFromClipboardAsHTML = nullptr;
    QAction* miNewEntryFromClipboardAsPlainText = nullptr;
    QMenu* Monitoredfolder1 = nullptr;
    QAction* miPasteFromClipboard = nullptr;
    QAction* N9 = nullptr;
    QAction* miPasteAsHtml = nullptr;
    QAction* miPasteAsText = nullptr;
    QAction* N4 = nullptr;
    QAction* miManageMonitoredFolder = nullptr;
    QAction* miOpenMonitoredFolder = nullptr;
    QAction* N11 = nullptr;
    QAction* miClear = nullptr;
    QMenu* miBrowse = nullptr;
    QAction* miBrowseByCategory = nullptr;
    QAction* miBrowseByBook = nullptr; // hidden and disabled
    QAction* miBrowseByBookmarkSet = nullptr;
    QAction* N2 = nullptr;
    QAction* miSearch = nullptr;
    QMenu* miManage = nullptr;
    QAction* miManageCategories = nullptr;
    QAction* miManageBookmarkSets = nullptr;
    QAction* N3 = nullptr;      // hidden
    QMenu* miMonitor = nullptr; // hidden: the watch's own switches
    QAction* miStartMonitoring = nullptr;
    QAction* miStopMonitoring = nullptr;
    QAction* N5 = nullptr; // hidden
    QMenu* miView = nullptr;
    QAction* miViewOpenEntries = nullptr;
    QAction* miViewTaskAssistant = nullptr;
    QAction* N10 = nullptr;
    QAction* miOpenExtractFolder = nullptr;
    QAction* miOpenExportFolder = nullptr;
    QMenu* miDatabase = nullptr;
    QAction* miDatabaseStatistics = nullptr;
    QAction* N8 = nullptr;
    QAction* miDatabaseCompact = nullptr;
    QAction* N12 = nullptr;
    QAction* miDatabaseBackup = nullptr;
    QAction* miDatabaseRestore = nullptr;
    QMenu* miApplication = nullptr;
    QAction* miSendToTrayBar = nullptr;
    QAction* miApplicationSeparator1 = nullptr;
    QAction* miPreferences = nullptr;
    QAction* N6 = nullptr;
    QAction* miExit = nullptr;
    QMenu* N41 = nullptr; // "Help"
    QAction* miHelpContents = nullptr;
    QAction* miQuickStart = nullptr;
    QAction* miHowdoI = nullptr;
    QAction* N43 = nullptr;
    QAction* miLicenceAgreement = nullptr;
    QAction* N13 = nullptr;
    QAction* miAbout = nullptr;
    TCoolPopupMenu* popTrayBar = nullptr;
    QAction* miActivate = nullptr;
    QAction* N1 = nullptr;
    QAction* miPopExit = nullptr;
    TDropComboTarget* DropComboTarget1 = nullptr;
    TFolderWatcher* sn = nullptr;
    TTrayIcon* TrayIcon() const noexcept { return FTrayIcon.get(); }
    // The layout manager, when the window was made with one.
    std::unique_ptr<IMainWindowLayout> LayoutManager;

signals:
    // A close of the window was accepted: the program ends.
    void Closed();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void FormHide();
    void FormResize();
    void FormCloseQuery(bool& CanClose);

    void closeEvent(QCloseEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // Escape does not close the main window.
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateMenus();
    // A menu item named Name, with its hint, added to Menu (without one, an item of the window that is
    // never shown), running Handler; Keys are shown beside it, the key preview handles them.
    QAction* NewItem(QMenu* Menu, const QString& Name, const QString& Caption, const QString& Hint,
                     void (TfrmLorvaneMain::*Handler)(), const QKeySequence& Keys = {});
    QMenu* NewMenu(const QString& Name, const QString& Caption, const QString& Hint = {});
    QAction* NewSeparator(QMenu* Menu, const QString& Name);
    void CreateMainMenu();
    // The watch as the user's switch and the suspensions want it; Restart starts a running watch anew.
    void ApplyWatch(bool Restart);
    void MonitoringSuspensionChanged(bool Suspended);
    // A paste into the monitored folder with the clipboard text handling at Mode for its duration.
    void PasteWithTextHandling(quint8 Mode);
    // The side browser of Kind (1 categories, 2 books, 3 bookmark sets), or with 0 the search mode.
    void ShowSideBrowser(int Kind);
    void ExploreFolder(const QString& Folder);
    void CreatePanels();
    void DropComboTarget1Drop();
    void FolderContentsChange(const QList<TFolderWatcher::TChange>& Changes);
    void MonitoredFolderChanged();
    void MonitoredFolderMoved(const QString& Folder);
    void PaintBoxPaint(QPainter& Canvas);
    void PopUpTrayMenu();
    void SetSendToTrayItemsVisible(bool Visible);
    void UpdateMonitoringItems();
    void CommitDataRequest(QSessionManager& Manager);
    bool AnyOpenEntryModified() const;
    // True when the window is this program's last active window: drops are taken then.
    bool IsLastActiveWindow() const { return FLastActiveWindow == this; }

    std::unique_ptr<TTrayIcon> FTrayIcon;
    std::function<std::unique_ptr<IMainWindowLayout>(TfrmLorvaneMain&)> FCreateLayout;
    std::function<std::unique_ptr<QDialog>(QWidget*)> FCreatePreferences;
    bool FMonitoringStoppedByUser = false;
    bool FLayoutLoaded = false;
    bool FInTray = false;
    bool FExitRequested = false;
    bool FDestroying = false;
    QImage FToolbarLogo;
    QString FMonitoredFolder;
    QPointer<QWidget> FLastActiveWindow;
    QTimer FFolderBurst; // runs while a burst of changes of the monitored folder goes on
    std::unique_ptr<ICursorRestore> FBusyCursor;
    std::vector<std::unique_ptr<TEntryData>> FDroppedEntries;
};

// The one main window while it exists, set and cleared by the TfrmLorvaneMainScope of its owner.
extern TfrmLorvaneMain* frmLorvaneMain;
using TfrmLorvaneMainScope = TGlobalScope<frmLorvaneMain>;
