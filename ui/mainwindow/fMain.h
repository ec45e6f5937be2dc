#pragma once

#include "GlobalScope.h"
#include "dMainVL.h"
#include "fStatusBar.h"
#include "shell/FolderWatcher.h"
#include "uMainWindowInterfaces.h"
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
class TCoolMenu;
class TCoolPopupMenu;
class TCustomDrawnSplitter;
class TDropComboTarget;
class TEntryData;
class TdmMainMenus;
class TfrmLorvaneMain;

// What the main window is made with. A part left empty is the program's own: the desktop's tray, no
// layout (the main area shows its panels empty), no settings dialog, no shared menus.
struct TMainWindowParts
{
    std::unique_ptr<TTrayIcon> TrayIcon;
    // The popup menus the window shares with the other windows: the colour scheme colours them with the
    // window's own menus. The window forgets them when they go.
    TdmMainMenus* Menus = nullptr;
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
class TfrmLorvaneMain final : public TFrmStatusBar, public IColourSchemeClient, public IMainWindowFrame
{
    Q_OBJECT

public:
    // Changes of the monitored folder that follow each other closer than this are one burst, told once
    // when it is over (milliseconds).
    static constexpr int MonitoredFolderBurst = 300;
    static constexpr int BalloonTime = 1500; // milliseconds
    static constexpr int BalloonTextLength = 255;
    static constexpr int BalloonTitleLength = 63;

    // Main: the main data module the window serves (its settings, colours, entry manager, drop and
    // paste capture and monitored folder).
    explicit TfrmLorvaneMain(TdmMain& Main, TMainWindowParts Parts = {}, QWidget* Parent = nullptr);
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
    bool ClosesToTray() const override;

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
    void RefreshActionStates() override;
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
    // notice (when the notification setting is on) and one refresh of the commands. A folder of the
    // tree that the system refuses to watch is told in the hint bar and as a balloon, once a run.
    void StartMonitoring();
    void StopMonitoring();
    bool IsMonitoring() const;
    // A burst of the monitored folder waits for its end: its notice and refresh are still to come.
    bool IsMonitoredFolderBurstPending() const { return FFolderBurst.isActive(); }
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

    // ---- the frame, as the layout parts see it
    QWidget& FrameWindow() override { return *this; }
    QFrame* ToolBarPanel() const override { return paToolBar; }
    QFrame* MainPanel() const override { return paMain; }
    QFrame* TaskAssistantPanel() const override { return paTaskAssistant; }
    QFrame* SidePanel() const override { return paLeft; }
    TCustomDrawnSplitter* VerticalSplitter() const override { return splitterVertical; }
    QFrame* BrowsePanel() const override { return paBrowse; }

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
    void CreateMainMenu();
    void CreateEntriesMenus();
    void CreateProgramMenus();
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

    TdmMain& FMain;
    QPointer<TdmMainMenus> FMenus;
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
