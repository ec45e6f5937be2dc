/*
 * Builds the main window and turns user, tray, drop, folder and session events into calls on the
 * layout manager, the tray icon and the global dmMain. Construction has a fixed order: menus and
 * panels first, then the signal connections, and FormCreate last, because it uses all of them.
 * Close requests go through one query, which decides between hiding to the tray, refusing because
 * of unsaved entries, and really closing. Folder changes and dropped entries are not handled on
 * the spot: the first wait for a timer, the second for the event loop. Both dmMain and the layout
 * manager may be null, and the code tests for that before using them.
 */
#include "fMain.h"

#include "CoolMenu.h"
#include "CustomDrawnSplitter.h"
#include "EngineVL.h"
#include "FormManagement.h"
#include "Gui.h"
#include "MessageDlg.h"
#include "StringResources.h"
#include "bClasses.h"
#include "uFormColours.h"
#include "uTrayIcon.h"

#include "shell/DropComboTarget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSessionManager>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TfrmLorvaneMain* frmLorvaneMain = nullptr;

namespace {
constexpr int ToolBarHeight = 48;
constexpr int TaskAssistantWidth = 255;
constexpr int SideBrowserWidth = 249;
constexpr int SplitterWidth = 10;
constexpr int LogoWidth = 250;     // the room the toolbar keeps for the logo
constexpr int ToolButtonStep = 30; // the width a toolbar button takes

const QString ToolbarLogo = u"BMP_TOOLBAR_LOGO"_s;

// The program's icon, at the sizes the resources hold.
QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is a separate picture, so Qt can choose the nearest one for a title bar, a task
    // switcher or the tray instead of scaling a single image.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(u":/A_ICO/%1.png"_s.arg(size), QSize(size, size));
    return icon;
}

// Text cut to at most Length code units, without splitting a character of two.
QString CutText(const QString& Text, int Length)
{
    // Length must be at least 1 for text that is not empty, since the next step reads the code
    // unit at Length - 1.
    if (Text.size() <= Length)
        return Text;
    // With Length 5, a high surrogate at index 4 has its other half at index 5, which the cut
    // would drop; 4 units are kept instead.
    return Text.left(Text.at(Length - 1).isHighSurrogate() ? Length - 1 : Length);
}

// A panel with a vertical layout without margins, for the part that fills it.
QFrame* NewPanel(const QString& Name, QWidget* Parent)
{
    // The parent owns the panel. Callers reach the layout made here through layout(), as
    // CreatePanels does with paTop.
    auto* panel = new QFrame(Parent);
    panel->setObjectName(Name);
    panel->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// A widget that leaves its painting to a handler.
class TPaintBox final : public QWidget
{
public:
    using QWidget::QWidget;
    // May stay empty, in which case the widget paints nothing of its own. The painter passed in
    // lives only for the duration of the call, so a handler must not keep it.
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        if (OnPaint)
            OnPaint(canvas);
    }
};
} // namespace

// Any of the parts may be absent: a missing tray icon is replaced by a plain TTrayIcon, and
// missing factories are tested for where they would be called.
TfrmLorvaneMain::TfrmLorvaneMain(TMainWindowParts Parts, QWidget* Parent)
    : TFrmStatusBar(Parent, Qt::Window),
      FTrayIcon(Parts.TrayIcon ? std::move(Parts.TrayIcon) : std::make_unique<TTrayIcon>()),
      FCreateLayout(std::move(Parts.CreateLayout)), FCreatePreferences(std::move(Parts.CreatePreferences))
{
    setObjectName(u"frmLorvaneMain"_s);
    setMinimumSize(700, 520);
    resize(800, 600);
    CreateMenus();
    CreatePanels();

    DropComboTarget1 = new TDropComboTarget(this);
    DropComboTarget1->setObjectName(u"DropComboTarget1"_s);
    // As an event filter the target sees the window's events before the window does. Qt delivers
    // drag events only to widgets that accept drops, so setAcceptDrops is needed as well.
    installEventFilter(DropComboTarget1);
    setAcceptDrops(true);
    connect(DropComboTarget1, &TDropComboTarget::Dropped, this, &TfrmLorvaneMain::DropComboTarget1Drop);

    sn = new TFolderWatcher(this);
    sn->setObjectName(u"sn"_s);
    connect(sn, &TFolderWatcher::Changed, this, &TfrmLorvaneMain::FolderContentsChange);
    // Single shot: after reporting a burst the timer stays quiet until FolderContentsChange starts
    // it again.
    FFolderBurst.setSingleShot(true);
    FFolderBurst.setInterval(MonitoredFolderBurst);
    connect(&FFolderBurst, &QTimer::timeout, this, &TfrmLorvaneMain::MonitoredFolderChanged);

    connect(FTrayIcon.get(), &TTrayIcon::Clicked, this, &TfrmLorvaneMain::DoActivate);
    connect(FTrayIcon.get(), &TTrayIcon::MenuRequested, this, &TfrmLorvaneMain::PopUpTrayMenu);
    // Without the data module the window still works, but no setting can change the tray icon or
    // the monitoring while it runs.
    if (dmMain) {
        connect(dmMain, &TdmMain::ShowTrayIconChanged, this,
                [this](bool Shown) { Shown ? ShowTrayIcon() : HideTrayIcon(); });
        connect(dmMain, &TdmMain::NotifyMonitoredFolderChangesChanged, this,
                [this](bool Active) { Active ? StartMonitoring() : StopMonitoring(); });
        connect(dmMain, &TdmMain::MonitoredFolderChanged, this, &TfrmLorvaneMain::MonitoredFolderMoved);
    }
#ifndef QT_NO_SESSIONMANAGER
    // The session manager object is to be used while the signal is being handled, so this
    // connection must stay a direct one and not become queued.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TfrmLorvaneMain::CommitDataRequest);
#endif
    // Comes last because it touches the menu items, the watcher, the tray icon and the painted
    // panels made above.
    FormCreate();
}

TfrmLorvaneMain::~TfrmLorvaneMain()
{
    // Set before the teardown starts, so that hide and resize events arriving during it neither
    // save the placement nor reach the layout manager.
    FDestroying = true;
    // Called from this destructor because virtual calls still reach this class's overrides here;
    // in the base destructor they no longer would.
    DestroyForm();
}

void TfrmLorvaneMain::CreateMenus()
{
    cmMain = new TCoolMenu(this);
    cmMain->setObjectName(u"cmMain"_s);
    FormLayout()->setMenuBar(cmMain);

    miApplication = cmMain->addMenu(u"Application"_s);
    miApplication->setObjectName(u"miApplication"_s);
    miApplication->menuAction()->setStatusTip(u"Hide / minimize / exit this application"_s);
    miSendToTrayBar = NewItem(miApplication, u"miSendToTrayBar"_s, u"Send to tray bar"_s,
                              u"Hides this window (leaves the application icon in the tray bar)"_s,
                              &TfrmLorvaneMain::acSendToTrayBarExecute, QKeySequence(Qt::CTRL | Qt::Key_T));
    miApplicationSeparator1 = miApplication->addSeparator();
    miApplicationSeparator1->setObjectName(u"miApplicationSeparator1"_s);
    miExit = NewItem(miApplication, u"miExit"_s, u"Exit"_s, u"Exit Lorvane"_s,
                     &TfrmLorvaneMain::DoExitApplication, QKeySequence(Qt::CTRL | Qt::Key_Q));
    cmMain->HookItems();

    // With no menu given, the window becomes the parent of this item and the next one.
    // UpdateMonitoringItems later keeps exactly one of the two enabled.
    miStartMonitoring = NewItem(nullptr, u"miStartMonitoring"_s, u"Start monitoring folder"_s,
                                u"Start monitoring for folder changes"_s, &TfrmLorvaneMain::StartMonitoring);
    miStartMonitoring->setEnabled(false);
    miStopMonitoring = NewItem(nullptr, u"miStopMonitoring"_s, u"Stop monitoring folder"_s,
                               u"Stop monitoring folder changes"_s, &TfrmLorvaneMain::StopMonitoring);

    popTrayBar = new TCoolPopupMenu(this);
    popTrayBar->setObjectName(u"popTrayBar"_s);
    miActivate = NewItem(popTrayBar, u"miActivate"_s, u"Activate"_s, QString(), &TfrmLorvaneMain::DoActivate);
    N1 = popTrayBar->addSeparator();
    N1->setObjectName(u"N1"_s);
    miPopExit = NewItem(popTrayBar, u"miPopExit"_s, u"Exit"_s, u"Exits the application permanently"_s,
                        &TfrmLorvaneMain::DoExitApplication, QKeySequence(Qt::CTRL | Qt::Key_Q));
    popTrayBar->HookItems();
}

QAction* TfrmLorvaneMain::NewItem(QMenu* Menu, const QString& Name, const QString& Caption,
                                  const QString& Hint, void (TfrmLorvaneMain::*Handler)(),
                                  const QKeySequence& Keys)
{
    // The parent set here is what frees the item, since QMenu::addAction does not take ownership
    // of an existing action.
    auto* item = new QAction(Caption, Menu ? static_cast<QObject*>(Menu) : this);
    item->setObjectName(Name);
    item->setStatusTip(Hint);
    // The shortcut is shown in the menu but handled by the window's key preview: the item does not take
    // the key itself, so each key has one definition.
    item->setShortcut(Keys);
    item->setShortcutContext(Qt::WidgetShortcut);
    connect(item, &QAction::triggered, this, Handler);
    if (Menu)
        Menu->addAction(item);
    return item;
}

void TfrmLorvaneMain::CreatePanels()
{
    paToolBar = new QFrame(this);
    paToolBar->setObjectName(u"paToolBar"_s);
    paToolBar->setFrameStyle(QFrame::Box | QFrame::Plain);
    paToolBar->setLineWidth(1);
    paToolBar->setFixedHeight(ToolBarHeight);
    auto* toolBar = new QVBoxLayout(paToolBar);
    toolBar->setContentsMargins(1, 1, 1, 1);
    auto* paintBox = new TPaintBox(paToolBar);
    paintBox->setObjectName(u"PaintBox"_s);
    // OnPaint is set through the local pointer because TPaintBox is known only in this source
    // file; the member holds the widget under a more general type.
    paintBox->OnPaint = [this](QPainter& Canvas) { PaintBoxPaint(Canvas); };
    PaintBox = paintBox;
    toolBar->addWidget(PaintBox);
    AddAboveHintBar(paToolBar);

    paMain = new QFrame(this);
    paMain->setObjectName(u"paMain"_s);
    paMain->setFrameStyle(QFrame::NoFrame);
    auto* main = new QHBoxLayout(paMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    paTop = NewPanel(u"paTop"_s, paMain);
    // The stretch of 1 gives paTop all the width that the fixed task assistant does not use, and
    // the whole width while that panel is hidden.
    main->addWidget(paTop, 1);
    paTaskAssistant = NewPanel(u"paTaskAssistant"_s, paMain);
    paTaskAssistant->setFixedWidth(TaskAssistantWidth);
    paTaskAssistant->hide();
    main->addWidget(paTaskAssistant);
    AddAboveHintBar(paMain, 1);

    splitterVertical = new TCustomDrawnSplitter(Qt::Horizontal, paTop);
    splitterVertical->setObjectName(u"splitterVertical"_s);
    paLeft = NewPanel(u"paLeft"_s, splitterVertical);
    paBrowse = NewPanel(u"paBrowse"_s, splitterVertical);
    splitterVertical->addWidget(paLeft);
    splitterVertical->addWidget(paBrowse);
    splitterVertical->setHandleWidth(SplitterWidth);
    splitterVertical->setChildrenCollapsible(false);
    // Index 1 is paBrowse, so it takes the extra width when the window grows, while paLeft keeps
    // its own.
    splitterVertical->setStretchFactor(1, 1);
    splitterVertical->SetMinSize(1);
    splitterVertical->SetShowButton(true);
    splitterVertical->SetButtonLength(100);
    // Relies on the resize to 800 that the constructor does before CreatePanels: 249 for the left
    // part, 10 for the handle and 800 - 249 - 10 = 541 for the browser.
    splitterVertical->setSizes({SideBrowserWidth, width() - SideBrowserWidth - SplitterWidth});
    splitterVertical->SetControl(paLeft);
    splitterVertical->SetControlVisible(false);
    paTop->layout()->addWidget(splitterVertical);
}

// ---- creation, show, hide and destruction ------------------------------------------------------------

void TfrmLorvaneMain::FormCreate()
{
    // Goes ahead of the logo and the program icon, which are both loaded from resources.
    InitUiResources();
    FToolbarLogo = LoadBitmapResource(ToolbarLogo);
    FInTray = false;
    setWindowTitle(QGuiApplication::applicationDisplayName());
    TFrmStatusBar::FormCreate();
    // Must precede AddTrayIcon, which hands windowIcon() to the tray.
    setWindowIcon(ProgramIcon());
    FLayoutLoaded = false;
    if (FCreateLayout) {
        // The factory gets the window with its panels and menus already in place. It may return
        // null, which is why later uses of LayoutManager test it.
        LayoutManager = FCreateLayout(*this);
        if (LayoutManager)
            LayoutManager->RegisterToolbarButtons();
    }
    FExitRequested = false;
    if (dmMain && dmMain->ShowTrayIcon())
        AddTrayIcon();
    // Asks the icon itself rather than the setting, so the menu offers the tray only if the icon
    // really got there.
    SetSendToTrayItemsVisible(FTrayIcon->IsShown());
    FMonitoredFolder = dmMain ? dmMain->MonitoredFolder() : QString();
    // With no folder configured the watcher is not started, but the call still brings the two
    // monitoring items into line with its state.
    StartMonitoring();
    ApplyPlacement();
}

void TfrmLorvaneMain::FormShow()
{
    TFrmStatusBar::FormShow();
    // The layout is loaded at the first show only. Coming back from the tray shows the form again,
    // and a second load would replace what the user has arranged since.
    if (!FLayoutLoaded) {
        if (LayoutManager)
            LayoutManager->LoadLayout();
        FLayoutLoaded = true;
    }
    RefreshActionStates();
}

void TfrmLorvaneMain::FormHide()
{
    // Reached when the program hides the window, as SendToTray does, so the position is already
    // stored while the program waits in the tray.
    SavePlacement();
}

void TfrmLorvaneMain::FormDestroy()
{
    TFrmStatusBar::FormDestroy();
    // The layout manager was created for this window, so it goes now, while the child panels still
    // exist; Qt deletes those later, in the base destructors.
    LayoutManager.reset();
    RemoveTrayIcon();
    // A dropped entry still waiting for its editor goes with the window.
    FDroppedEntries.clear();
}

void TfrmLorvaneMain::FormResize()
{
    // Whole buttons only: at a width of 800, (800 - 250) / 30 gives 18, and at the minimum of 700
    // it gives 15.
    if (!FDestroying && LayoutManager)
        LayoutManager->SetToolbarCapacity((width() - LogoWidth) / ToolButtonStep);
}

void TfrmLorvaneMain::hideEvent(QHideEvent* Event)
{
    TFrmStatusBar::hideEvent(Event);
    // Minimising is the window system's hide, not the form's.
    if (!Event->spontaneous() && !FDestroying)
        FormHide();
}

void TfrmLorvaneMain::resizeEvent(QResizeEvent* Event)
{
    TFrmStatusBar::resizeEvent(Event);
    FormResize();
}

void TfrmLorvaneMain::ApplyPlacement()
{
    TFrmStatusBar::ApplyPlacement();
    // Colours are applied along with the placement, so FormCreate needs no separate call for them.
    ApplyColourScheme();
}

// ---- keys --------------------------------------------------------------------------------------------

void TfrmLorvaneMain::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The base sees the key first and can change it, as Key is a reference; if it sets Key to 0,
    // no case below matches.
    TFrmStatusBar::FormKeyDown(Key, Shift);
    if (!IsCtrlOnly(Shift))
        return;
    switch (Key) {
    case Qt::Key_F:
        // Clearing Key tells the caller that the key is used up. Ctrl+Q and Ctrl+T leave it as it
        // was.
        Key = 0;
        if (LayoutManager)
            LayoutManager->EnterSearchMode();
        break;
    case Qt::Key_Q:
        DoExitApplication();
        break;
    case Qt::Key_T:
        SendToTray();
        break;
    default:
        break;
    }
}

void TfrmLorvaneMain::keyPressEvent(QKeyEvent* Event)
{
    // Plain Escape is kept from the base class, so nothing that class does with the key can affect
    // the main window. Escape with a modifier goes on as usual.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Event->ignore();
        return;
    }
    TFrmStatusBar::keyPressEvent(Event);
}

bool TfrmLorvaneMain::eventFilter(QObject* Watched, QEvent* Event)
{
    // The program's last active window: a pop-up (a menu) is not one.
    if (Event->type() == QEvent::WindowActivate && Watched->isWidgetType()) {
        // The cast is sound because isWidgetType was tested first. Only activation is recorded:
        // switching to another program leaves the value as it is, which matters for drops coming
        // from there.
        auto* window = static_cast<QWidget*>(Watched);
        if (window->isWindow() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            FLastActiveWindow = window;
    }
    return TFrmStatusBar::eventFilter(Watched, Event);
}

// ---- the tray icon -----------------------------------------------------------------------------------

void TfrmLorvaneMain::AddTrayIcon()
{
    FTrayIcon->Add(windowIcon(), StringResources::STrayIconTip());
}

void TfrmLorvaneMain::RemoveTrayIcon()
{
    FTrayIcon->Remove();
}

void TfrmLorvaneMain::ShowTrayIcon()
{
    AddTrayIcon();
    SetSendToTrayItemsVisible(FTrayIcon->IsShown());
}

void TfrmLorvaneMain::HideTrayIcon()
{
    RemoveTrayIcon();
    SetSendToTrayItemsVisible(false);
}

void TfrmLorvaneMain::SetSendToTrayItemsVisible(bool Visible)
{
    miSendToTrayBar->setVisible(Visible);
    // The separator goes with the item above it, so Exit is not left under a stray line when there
    // is no tray icon.
    miApplicationSeparator1->setVisible(Visible);
}

void TfrmLorvaneMain::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    // Without a shown icon the notice is dropped, not kept for later. ShowBalloon takes the title
    // first, the reverse of this method's parameters.
    if (FTrayIcon->IsShown())
        FTrayIcon->ShowBalloon(CutText(Title, BalloonTitleLength), CutText(Text, BalloonTextLength),
                               BalloonTime);
}

void TfrmLorvaneMain::PopUpTrayMenu()
{
    // popup returns at once, unlike exec, so the tray icon's signal handler is not held up while
    // the menu is open.
    popTrayBar->popup(QCursor::pos());
}

bool TfrmLorvaneMain::ClosesToTray() const
{
    // Both the user's setting and a working tray are needed; if either is missing, closing the
    // window ends it.
    return dmMain && dmMain->ShowTrayIcon() && FTrayIcon->IsAvailable();
}

// ---- tray, close, exit and the end of the session ----------------------------------------------------

void TfrmLorvaneMain::SendToTray()
{
    // With no tray there would be no icon to bring the window back, so it stays visible.
    if (!FTrayIcon->IsAvailable())
        return;
    FInTray = true;
    hide();
}

void TfrmLorvaneMain::DoActivate()
{
    if (FInTray || !isVisible())
        show();
    FInTray = false;
    // A window system may refuse to let a program take the foreground; alert then asks for the
    // user's attention instead.
    if (!ForceForegroundWindow(this))
        QApplication::alert(this);
}

void TfrmLorvaneMain::DoExitApplication()
{
    // The flag tells FormCloseQuery that this close is a real exit. It has to be set before
    // close(), which runs the query before it returns.
    FExitRequested = true;
    close();
}

bool TfrmLorvaneMain::AnyOpenEntryModified() const
{
    const TEntryManager* manager = dmMain ? dmMain->EntryManager() : nullptr;
    return manager && manager->OpenEntries().AnyOpenEntryModified();
}

void TfrmLorvaneMain::FormCloseQuery(bool& CanClose)
{
    // With the tray in use, the window's close button gives false here and ends in SendToTray,
    // without asking about modified entries because they stay open. Exit gives true, and so does
    // any close when the tray is not in use; only then can modified entries refuse it.
    CanClose = FExitRequested || !ClosesToTray();
    if (CanClose && AnyOpenEntryModified()) {
        MessageDlg(StringResources::SOpenEntriesModifiedCannotExit(), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, this);
        CanClose = false;
        // The exit is refused: the next close goes to the tray again.
        FExitRequested = false;
        DoActivate();
        return;
    }
    if (!CanClose)
        SendToTray();
}

void TfrmLorvaneMain::closeEvent(QCloseEvent* Event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        Event->ignore();
        return;
    }
    TFrmStatusBar::closeEvent(Event);
    // Closed is emitted only if the base class has accepted the event too, so listeners never hear
    // of a refused close.
    if (Event->isAccepted())
        emit Closed();
}

bool TfrmLorvaneMain::QueryEndSession()
{
    // Returns true when the session may end. Otherwise it shows the warning and brings the window
    // forward, so the user can find the open entries.
    if (!AnyOpenEntryModified())
        return true;
    MessageDlg(StringResources::SOpenEntriesModifiedCannotExit(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK,
               this);
    DoActivate();
    return false;
}

void TfrmLorvaneMain::CommitDataRequest(QSessionManager& Manager)
{
    // Refusing needs the user told: only where the session manager lets the program ask.
    if (!AnyOpenEntryModified() || !Manager.allowsInteraction())
        return;
    const bool mayEnd = QueryEndSession();
    // Permission to interact is given back as soon as the question is over, so that other programs
    // can ask theirs; the cancel follows after that.
    Manager.release();
    if (!mayEnd)
        Manager.cancel();
}

// ---- the layout --------------------------------------------------------------------------------------

void TfrmLorvaneMain::RefreshActionStates()
{
    if (LayoutManager)
        LayoutManager->RefreshActionStates();
}

void TfrmLorvaneMain::RefreshEntryBrowser()
{
    if (LayoutManager)
        LayoutManager->RefreshEntryBrowser();
}

// ---- colours and the toolbar strip -------------------------------------------------------------------

void TfrmLorvaneMain::ApplyColourScheme()
{
    // Without the main data module there are no colours; the clients inside are told all the same.
    if (dmMain) {
        const TColourScheme& colours = dmMain->Colours();
        ApplyFormColours(*this, colours);
        SetCoolMenuColors(dmMain, colours.FColourMenuPen, colours.FColourMenuBrush);
        // The gradient colour is read when the strip is painted, so a new scheme shows only after
        // a repaint.
        PaintBox->update();
        splitterVertical->SetArrowColor(colours.FColourSplitterArrow);
        splitterVertical->SetButtonColor(colours.FColourSplitterButton);
        splitterVertical->SetButtonColorHigh(colours.FColourSplitterButtonHigh);
    }
    ApplyColourSchemeToForm(this);
}

void TfrmLorvaneMain::PaintBoxPaint(QPainter& Canvas)
{
    // Scheme 0 serves when there is no data module. The colour is copied, so it does not depend on
    // how long the scheme object lives.
    const TColor start = (dmMain ? dmMain->Colours() : ColourSchemeColours(0)).FColourHighlightStart;
    QRect rect = PaintBox->rect();
    // Leaves the lowest pixel row unfilled: in a box 46 pixels high the bottom moves from 45 to
    // 44, and 45 rows are painted.
    rect.setBottom(rect.bottom() - 1);
    if (ScreenBitsPerPixel() >= 24)
        FillGradient(Canvas, rect, start, LightenColor(start, 40), false);
    else
        Canvas.fillRect(rect, ToQColor(start));
    // The logo is aligned to the right edge: one 200 pixels wide in a strip of 698 starts at x =
    // 498.
    if (!FToolbarLogo.isNull())
        DrawTransparentBitmap(Canvas, FToolbarLogo, rect.x() + rect.width() - FToolbarLogo.width(), rect.y(),
                              clOlive);
}

// ---- drops, pastes and the monitored folder ----------------------------------------------------------

void TfrmLorvaneMain::DropComboTarget1Drop()
{
    TEventAssistant* assistant = dmMain ? dmMain->EventAssistant() : nullptr;
    if (!assistant)
        return;
    // A paste is a command of this program; a drop counts only where the window was the last one the
    // user worked in (another of its windows, a dialog say, may be in front of it).
    const bool paste = !assistant->ForceAutomatic();
    if (!paste && !IsLastActiveWindow())
        return;
    // A paste goes to the assistant whatever the setting. A drop does so only if FOnDropAction is
    // not 0; with 0 it becomes a new entry that is opened for editing.
    if (paste || dmMain->FOnDropAction != 0)
        assistant->HandleDrop(dmMain->MonitoredFolder(), DropComboTarget1);
    else if (TEntryManager* manager = dmMain->EntryManager())
        PostEditDroppedEntry(manager->NewEntryFromDrop(DropComboTarget1));
}

void TfrmLorvaneMain::StartMonitoring()
{
    FFolderBurst.stop(); // a new watch starts from the folder as it is
    if (!FMonitoredFolder.isEmpty())
        sn->Start(QDir::cleanPath(FMonitoredFolder));
    UpdateMonitoringItems();
}

void TfrmLorvaneMain::StopMonitoring()
{
    // The watcher stops before the timer, so it cannot start the timer again afterwards. A burst
    // not yet reported is dropped.
    sn->Stop();
    FFolderBurst.stop();
    UpdateMonitoringItems();
}

void TfrmLorvaneMain::MonitoredFolderMoved(const QString& Folder)
{
    FMonitoredFolder = Folder;
    // A running watch moves to the new folder at once; a stopped one starts there when it is started.
    if (IsMonitoring())
        StartMonitoring();
}

bool TfrmLorvaneMain::IsMonitoring() const
{
    return sn->IsActive();
}

void TfrmLorvaneMain::UpdateMonitoringItems()
{
    miStartMonitoring->setEnabled(!IsMonitoring());
    miStopMonitoring->setEnabled(IsMonitoring());
}

void TfrmLorvaneMain::FolderContentsChange(const QList<TFolderWatcher::TChange>&)
{
    // Every change counts, a file written in place too; the burst is told once it has been quiet for a
    // while, so a file written piece by piece gives one notice when the writing stops.
    FFolderBurst.start();
}

void TfrmLorvaneMain::MonitoredFolderChanged()
{
    // The setting governs the balloon only; the action states are refreshed either way, because
    // the folder's contents have changed.
    if (dmMain && dmMain->NotifyMonitoredFolderChanges())
        ShowTrayBalloon(StringResources::SMonitoredFolderChanged(),
                        StringResources::SEntryCommandBalloonTitle());
    RefreshActionStates();
}

// ---- the cursor --------------------------------------------------------------------------------------

void TfrmLorvaneMain::ShowBusyCursor()
{
    // Calls are not counted: a second one changes nothing, and a single ShowDefaultCursor ends the
    // busy state however many came before.
    if (!FBusyCursor)
        FBusyCursor = std::make_unique<TCursorRestore>(Qt::WaitCursor);
}

void TfrmLorvaneMain::ShowDefaultCursor()
{
    FBusyCursor.reset();
}

// ---- queued messages ---------------------------------------------------------------------------------

void TfrmLorvaneMain::PostEditDroppedEntry(std::unique_ptr<TEntryData> Entry)
{
    if (!Entry)
        return;
    // Read before the move on the next step, which leaves Entry null.
    const int code = Entry->Code();
    FDroppedEntries.push_back(std::move(Entry));
    // Queued so that the drop is finished before an editor opens. The window keeps the entry
    // meanwhile, and because it is the context object, Qt discards the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, code] { EditDroppedEntry(code); }, Qt::QueuedConnection);
}

void TfrmLorvaneMain::EditDroppedEntry(int Code)
{
    // Codes need not be unique: if two waiting entries both have code 0, the first call takes the
    // older one and the second call the other, as calls and entries are in the same order.
    const auto waiting = std::find_if(FDroppedEntries.begin(), FDroppedEntries.end(),
                                      [Code](const auto& Entry) { return Entry->Code() == Code; });
    if (waiting == FDroppedEntries.end())
        return;
    // Taken off the list before the editor opens, so the list is already consistent if another
    // drop arrives during ShowEntry.
    std::unique_ptr<TEntryData> entry = std::move(*waiting);
    FDroppedEntries.erase(waiting);
    // release hands the bare pointer to ShowEntry. With no entry manager it is not called, and the
    // entry is freed at the end of this method.
    if (TEntryManager* manager = dmMain ? dmMain->EntryManager() : nullptr)
        manager->ShowEntry(entry.release(), true);
}

void TfrmLorvaneMain::PostShowSettings()
{
    // Queued, so the caller returns to the event loop before the modal dialog starts its own.
    QMetaObject::invokeMethod(this, &TfrmLorvaneMain::ShowSettings, Qt::QueuedConnection);
}

void TfrmLorvaneMain::ShowSettings()
{
    if (!FCreatePreferences)
        return;
    // The factory may return null. Although the window is handed to it, the dialog is deleted
    // right after exec; a deleted QObject leaves its parent's child list, so it is not freed
    // twice.
    if (const std::unique_ptr<QDialog> dialog = FCreatePreferences(this))
        dialog->exec();
}
