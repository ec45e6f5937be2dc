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
// once (the menu items only show them): Ctrl+F the search mode, Ctrl+Q Exit, Ctrl+T to the tray.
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
    // Watching on or off; "Start monitoring folder" is enabled while the watch is off, "Stop monitoring
    // folder" while it is on. A folder that cannot be read leaves the watch off. Each burst of changes
    // (files made, deleted, renamed or written) gives one notice and one refresh of the commands.
    void StartMonitoring();
    void StopMonitoring();
    bool IsMonitoring() const;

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
    QMenu* miApplication = nullptr;
    QAction* miSendToTrayBar = nullptr;
    QAction* miApplicationSeparator1 = nullptr;
    QAction* miExit = nullptr;
    // Part of the form, never shown: the watch's own switches.
    QAction* miStartMonitoring = nullptr;
    QAction* miStopMonitoring = nullptr;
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
