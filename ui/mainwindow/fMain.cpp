/*
 * Puts the main window together and turns its menu items, keys, tray clicks, drops and folder
 * changes into calls on the layout, the entry manager and the event assistant. The constructor
 * makes menus, panels, drop target and watcher first and runs FormCreate last, because that uses
 * them all; the layout is loaded at the first show. LayoutManager and both managers may be absent,
 * so their users test for null. FExitRequested and FInTray decide whether a close ends the program
 * or goes to the tray, and ApplyWatch is the one place that starts or stops the folder watch.
 */
#include "fMain.h"

#include "ActionTable.h"
#include "CoolMenu.h"
#include "CustomDrawnSplitter.h"
#include "EngineVL.h"
#include "FileOp.h"
#include "FormManagement.h"
#include "Gui.h"
#include "IUiServices.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "StringResources.h"
#include "bClasses.h"
#include "dMainMenus.h"
#include "fBackupDatabase.h"
#include "fBookmarkSetManager.h"
#include "fCategories.h"
#include "fDatabaseStatistics.h"
#include "fEntryBrowser.h"
#include "fRestoreDatabase.h"
#include "fShrinkDatabase.h"
#include "fSplash.h"
#include "uDatabaseRequests.h"
#include "uFormColours.h"
#include "uHelp.h"
#include "uTrayIcon.h"

#include "shell/DesktopOpen.h"
#include "shell/DropComboTarget.h"
#include "shell/FileOperations.h"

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
#include <QScopeGuard>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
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
// Serves as the lower bound of the window and, where there is no primary screen, as the available
// area for FirstSize.
constexpr QSize MinimumSize(700, 520);
constexpr int FirstHeight = 720;

const QString ToolbarLogo = u"BMP_TOOLBAR_LOGO"_s;

// The program's icon, at the sizes the resources hold; each picture is read when it is first shown (on
// some desktops never: the desktop entry names the icon).
QIcon ProgramIcon()
{
    QList<std::pair<QString, QSize>> files;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        files.append({u":/A_ICO/%1.png"_s.arg(size), QSize(size, size)});
    return LazyFileIcon(files);
}

// Text cut to at most Length code units, without splitting a character of two.
QString CutText(const QString& Text, int Length)
{
    // Length counts UTF-16 code units and must be at least 1 for a longer text, since the unit at
    // Length - 1 is looked at.
    if (Text.size() <= Length)
        return Text;
    // With Length 3 and a surrogate pair in units 2 and 3, unit 2 is a high surrogate, so 2 units
    // are kept instead of half a character.
    return Text.left(Text.at(Length - 1).isHighSurrogate() ? Length - 1 : Length);
}

// A panel with a vertical layout without margins, for the part that fills it.
QFrame* NewPanel(const QString& Name, QWidget* Parent)
{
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
    // May stay empty; the box then shows just its background.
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

// Without a tray icon in Parts a TTrayIcon is made, so FTrayIcon can be used without a test.
// FMenus and the two factories may be empty and are tested where they are used.
TfrmLorvaneMain::TfrmLorvaneMain(TdmMain& Main, TMainWindowParts Parts, QWidget* Parent)
    : TFrmStatusBar(Parent, Qt::Window), FMain(Main), FMenus(Parts.Menus),
      FTrayIcon(Parts.TrayIcon ? std::move(Parts.TrayIcon) : std::make_unique<TTrayIcon>()),
      FCreateLayout(std::move(Parts.CreateLayout)), FCreatePreferences(std::move(Parts.CreatePreferences))
{
    setObjectName(u"frmLorvaneMain"_s);
    setMinimumSize(MinimumSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Has to come before CreatePanels, which divides the splitter by the window's width().
    resize(FirstSize(screen ? screen->availableGeometry() : QRect(QPoint(), MinimumSize), font()));
    CreateMenus();
    CreatePanels();

    DropComboTarget1 = new TDropComboTarget(this);
    DropComboTarget1->setObjectName(u"DropComboTarget1"_s);
    // The drop target sees the window's drag events as an event filter; without setAcceptDrops
    // below, Qt would not deliver them to the window at all.
    installEventFilter(DropComboTarget1);
    setAcceptDrops(true);
    connect(DropComboTarget1, &TDropComboTarget::Dropped, this, &TfrmLorvaneMain::DropComboTarget1Drop);

    sn = new TFolderWatcher(this);
    sn->setObjectName(u"sn"_s);
    connect(sn, &TFolderWatcher::Changed, this, &TfrmLorvaneMain::FolderContentsChange);
    // An empty notice means there is nothing to tell. Otherwise it is given twice: the hint is
    // seen in the open window, the balloon also while the window is in the tray.
    connect(sn, &TFolderWatcher::WatchRefused, this, [this](const QString& Folder, const QString& Reason) {
        const QString notice = WatchRefusedNotice(Folder, Reason);
        if (notice.isEmpty())
            return;
        ShowErrorHint(notice);
        ShowTrayBalloon(notice, StringResources::SEntryCommandBalloonTitle());
    });
    FFolderBurst.setSingleShot(true);
    FFolderBurst.setInterval(MonitoredFolderBurst);
    connect(&FFolderBurst, &QTimer::timeout, this, &TfrmLorvaneMain::MonitoredFolderChanged);

    connect(FTrayIcon.get(), &TTrayIcon::Clicked, this, &TfrmLorvaneMain::DoActivate);
    connect(FTrayIcon.get(), &TTrayIcon::MenuRequested, this, &TfrmLorvaneMain::PopUpTrayMenu);
    // The setting can change while the window is open; the icon and the menu items that depend on
    // it follow at once.
    connect(&FMain, &TdmMain::ShowTrayIconChanged, this,
            [this](bool Shown) { Shown ? ShowTrayIcon() : HideTrayIcon(); });
    connect(&FMain, &TdmMain::MonitoringSuspensionChanged, this,
            &TfrmLorvaneMain::MonitoringSuspensionChanged);
    connect(&FMain, &TdmMain::MonitoredFolderChanged, this, &TfrmLorvaneMain::MonitoredFolderMoved);
#ifndef QT_NO_SESSIONMANAGER
    // The handler answers through the session manager reference while the signal is being emitted,
    // so this connection must be a direct one, which it is within one thread.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TfrmLorvaneMain::CommitDataRequest);
#endif
    // Last, because it touches the menu items, the panels, the splitter and the watcher made
    // above.
    FormCreate();
}

QSize TfrmLorvaneMain::FirstSize(const QRect& Available, const QFont& Font)
{
    // The list's frame and vertical scroll bar beside its rows.
    const int list = TfrmEntryBrowser::WholeRowWidth(Font) + 2 +
                     QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The three fixed parts add up to 514 pixels, so a list of 600 pixels asks for 1114 x 720.
    const QSize wanted(SideBrowserWidth + SplitterWidth + list + TaskAssistantWidth, FirstHeight);
    // The order lets the minimum win. 1114 x 720 becomes 1024 x 700 on an area of that size, but
    // on 640 x 480 it grows back to 700 x 520, larger than the screen, since the window cannot be
    // made smaller anyway.
    return wanted.boundedTo(Available.size()).expandedTo(MinimumSize);
}

TfrmLorvaneMain::~TfrmLorvaneMain()
{
    // Set before anything is taken down: from here hideEvent no longer saves the placement and
    // FormResize no longer reaches for the layout.
    FDestroying = true;
    DestroyForm();
}

void TfrmLorvaneMain::CreateMenus()
{
    cmMain = new TCoolMenu(this);
    cmMain->setObjectName(u"cmMain"_s);
    FormLayout()->setMenuBar(cmMain);
    CreateMainMenu();
    // The items have to be there first, so this follows CreateMainMenu; the tray popup below keeps
    // the same order.
    cmMain->HookItems();

    popTrayBar = new TCoolPopupMenu(this);
    popTrayBar->setObjectName(u"popTrayBar"_s);
    // The tray menu has its own Exit item beside the one in the menu bar. Both lead to
    // DoExitApplication, so a change to leaving the program belongs there and not in a row.
    AddMenuRows(
        popTrayBar,
        {
            {u"miActivate"_s, u"Activate"_s, QString(), NoKeys, [this] { DoActivate(); }, &miActivate},
            MenuSeparator(u"N1"_s, &N1),
            {u"miPopExit"_s, u"Exit"_s, u"Exits the application permanently"_s,
             QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { DoExitApplication(); }, &miPopExit},
        },
        {.KeysShownOnly = true, .Receiver = this});
    popTrayBar->HookItems();
}

// The menu bar, from two tables: the menus of the entries and those of the program. The keys of the items
// are shown beside them and handled by the window's key preview, so each key has one definition.
void TfrmLorvaneMain::CreateMainMenu()
{
    CreateEntriesMenus();
    CreateProgramMenus();
}

// New entries, the monitored folder, browsing and organizing.
void TfrmLorvaneMain::CreateEntriesMenus()
{
    using W = TfrmLorvaneMain;
    const TMenuBuildOptions options{.KeysShownOnly = true, .NameSubMenuItems = true, .Receiver = this};
    // The address in a row or separator is the window's member that points to the new item
    // afterwards. Later code uses these members without a null test, so a row that is removed must
    // take those uses with it.
    AddMenuRows(
        cmMain,
        {
            SubMenu(u"miNewEntry"_s, u"New entry"_s, &miNewEntry,
                    u"Create a new entry using various methods"_s),
            {u"miNewEntryFromMonitoredFolder"_s, u"From monitored folder files"_s,
             u"Creates a new entry from files contained in the \"monitored folder\""_s, NoKeys,
             Run(this, &W::NewEntryFromMonitoredFolder), &miNewEntryFromMonitoredFolder},
            {u"miNewEntryFromClipboard"_s, u"From clipboard contents"_s,
             u"Creates a new entry from clipboard contents (files, text, etc)"_s, NoKeys,
             Run(this, &W::NewEntryFromClipboard), &miNewEntryFromClipboard},
            {u"miNewEntryFromQuickNote"_s, u"From a \"Quick Note\""_s,
             u"Lets you write some text in an editor window and creates a new entry with this text"_s, NoKeys,
             Run(this, &W::miNewEntryFromQuickNoteClick), &miNewEntryFromQuickNote},
            MenuSeparator(u"N7"_s, &N7),
            {u"miNewEntryFromClipboardAsHTML"_s, u"From clipboard contents (as HTML)"_s,
             u"Creates a new entry from clipboard contents in HTML format"_s, NoKeys,
             Run(this, &W::miNewEntryFromClipboardAsHTMLClick), &miNewEntryFromClipboardAsHTML},
            {u"miNewEntryFromClipboardAsPlainText"_s, u"From clipboard contents (as plain text)"_s,
             u"Creates a new entry from clipboard contents in plain text format"_s, NoKeys,
             Run(this, &W::miNewEntryFromClipboardAsPlainTextClick), &miNewEntryFromClipboardAsPlainText},
            EndSubMenu(),

            SubMenu(u"Monitoredfolder1"_s, u"Monitored folder"_s, &Monitoredfolder1),
            {u"miPasteFromClipboard"_s, u"Paste from clipboard"_s,
             u"Paste clipboard contents into files in monitored folder"_s, NoKeys,
             Run(this, &W::PasteFromClipboard), &miPasteFromClipboard},
            MenuSeparator(u"N9"_s, &N9),
            {u"miPasteAsHtml"_s, u"Paste from clipboard as HTML"_s,
             u"Paste clipboard contents into an HTML file in monitored folder"_s, NoKeys,
             Run(this, &W::PasteAsHtml), &miPasteAsHtml},
            {u"miPasteAsText"_s, u"Paste from clipboard as plain text"_s,
             u"Paste clipboard contents into a plain text (.TXT) file in monitored folder"_s, NoKeys,
             Run(this, &W::PasteAsText), &miPasteAsText},
            MenuSeparator(u"N4"_s, &N4),
            {u"miManageMonitoredFolder"_s, u"Manage files"_s,
             u"View monitored folder to select files to store in Lorvane entries"_s, NoKeys,
             Run(this, &W::miManageMonitoredFolderClick), &miManageMonitoredFolder},
            {u"miOpenMonitoredFolder"_s, u"Explore"_s, u"Opens monitored folder to view / edit files"_s,
             NoKeys, Run(this, &W::acOpenMonitoredFolderExecute), &miOpenMonitoredFolder},
            MenuSeparator(u"N11"_s, &N11),
            {u"miClear"_s, u"Clear"_s, u"Click to empty all files from monitored folder"_s, NoKeys,
             Run(this, &W::miClearClick), &miClear},
            EndSubMenu(),

            SubMenu(u"miBrowse"_s, u"Browse"_s, &miBrowse,
                    u"Browse entries by category, book, bookmark sets, etc"_s),
            {u"miBrowseByCategory"_s, u"Categories"_s, u"Browse entries by category"_s,
             QKeySequence(Qt::CTRL | Qt::Key_G), Run(this, &W::miBrowseByCategoryClick), &miBrowseByCategory},
            {u"miBrowseByBook"_s, u"Books"_s, u"Browse the books you have created"_s, NoKeys,
             Run(this, &W::miBrowseByBookClick), &miBrowseByBook},
            {u"miBrowseByBookmarkSet"_s, u"Bookmark sets"_s, u"Browse bookmark sets"_s,
             QKeySequence(Qt::CTRL | Qt::Key_K), Run(this, &W::miBrowseByBookmarkSetClick),
             &miBrowseByBookmarkSet},
            MenuSeparator(u"N2"_s, &N2),
            {u"miSearch"_s, u"Search"_s, u"Search for certain words or phrases"_s,
             QKeySequence(Qt::CTRL | Qt::Key_F), Run(this, &W::miSearchClick), &miSearch},
            EndSubMenu(),

            SubMenu(u"miManage"_s, u"Organize"_s, &miManage,
                    u"Management of categories, bookmark sets, folder, etc."_s),
            {u"miManageCategories"_s, u"Manage categories"_s, u"Add, delete, change categories"_s, NoKeys,
             Run(this, &W::acManageCategoriesExecute), &miManageCategories},
            {u"miManageBookmarkSets"_s, u"Manage bookmark sets"_s, u"Add, delete, change bookmark sets"_s,
             NoKeys, Run(this, &W::miManageBookmarkSetsClick), &miManageBookmarkSets},
            MenuSeparator(u"N3"_s, &N3),
            SubMenu(u"miMonitor"_s, u"Monitor"_s, &miMonitor),
            {u"miStartMonitoring"_s, u"Start monitoring folder"_s, u"Start monitoring for folder changes"_s,
             NoKeys, Run(this, &W::StartMonitoring), &miStartMonitoring},
            {u"miStopMonitoring"_s, u"Stop monitoring folder"_s, u"Stop monitoring folder changes"_s, NoKeys,
             Run(this, &W::StopMonitoring), &miStopMonitoring},
            EndSubMenu(),
            MenuSeparator(u"N5"_s, &N5),
            EndSubMenu(),
        },
        options);
    // The books and the folder monitor are not offered.
    miBrowseByBook->setVisible(false);
    // Hidden and disabled together, so the item cannot be triggered by any other route through the
    // action either.
    miBrowseByBook->setEnabled(false);
    N3->setVisible(false);
    // Only the menu is out of sight. The watch itself runs, started by FormCreate, and
    // UpdateMonitoringItems goes on setting the enabled state of both items.
    miMonitor->menuAction()->setVisible(false);
    miStartMonitoring->setEnabled(false);
    // N3 and N5 stand on either side of the Monitor sub-menu; with it hidden they would part
    // nothing.
    N5->setVisible(false);
}

// View, database, application and help.
void TfrmLorvaneMain::CreateProgramMenus()
{
    using W = TfrmLorvaneMain;
    const TMenuBuildOptions options{.KeysShownOnly = true, .NameSubMenuItems = true, .Receiver = this};
    // miSendToTrayBar and the separator below it are kept in members because
    // SetSendToTrayItemsVisible shows and hides them as a pair with the tray icon.
    AddMenuRows(
        cmMain,
        {
            SubMenu(u"miView"_s, u"View"_s, &miView),
            {u"miViewOpenEntries"_s, u"Open entries"_s,
             u"Show the window with the entries currently open for editing"_s, NoKeys,
             Run(this, &W::acWN_OpenEntriesExecute), &miViewOpenEntries},
            {u"miViewTaskAssistant"_s, u"Task Assistant"_s, u"Show / hide the task assistant"_s, NoKeys,
             Run(this, &W::miViewTaskAssistantClick), &miViewTaskAssistant, nullptr, true},
            MenuSeparator(u"N10"_s, &N10),
            {u"miOpenExtractFolder"_s, u"\"Extract\" folder"_s,
             u"Opens folder into which files are extracted temporarily"_s, NoKeys,
             Run(this, &W::acOpenExtractFolderExecute), &miOpenExtractFolder},
            {u"miOpenExportFolder"_s, u"Open \"export\" folder"_s,
             u"Opens folder into which application exports entries (e.g. as .HTML, etc.)"_s, NoKeys,
             Run(this, &W::miOpenExportFolderClick), &miOpenExportFolder},
            EndSubMenu(),

            SubMenu(u"miDatabase"_s, u"Database"_s, &miDatabase),
            {u"miDatabaseStatistics"_s, u"Statistics"_s,
             u"View the total number of entries, categories etc. in the database"_s, NoKeys,
             Run(this, &W::miDatabaseStatisticsClick), &miDatabaseStatistics},
            MenuSeparator(u"N8"_s, &N8),
            {u"miDatabaseCompact"_s, u"Compact"_s,
             u"Shrinks Lorvane database to minimize the disk space it occupies"_s, NoKeys,
             Run(this, &W::miDatabaseCompactClick), &miDatabaseCompact},
            MenuSeparator(u"N12"_s, &N12),
            {u"miDatabaseBackup"_s, u"Backup"_s,
             u"Backs up Lorvane database to a folder you will be asked to specify."_s, NoKeys,
             Run(this, &W::miDatabaseBackupClick), &miDatabaseBackup},
            {u"miDatabaseRestore"_s, u"Restore"_s,
             u"Restores Lorvane database from a backup file you have previously created"_s, NoKeys,
             Run(this, &W::miDatabaseRestoreClick), &miDatabaseRestore},
            EndSubMenu(),

            SubMenu(u"miApplication"_s, u"Application"_s, &miApplication,
                    u"Hide / minimize / exit this application"_s),
            {u"miSendToTrayBar"_s, u"Send to tray bar"_s,
             u"Hides this window (leaves the application icon in the tray bar)"_s,
             QKeySequence(Qt::CTRL | Qt::Key_T), Run(this, &W::acSendToTrayBarExecute), &miSendToTrayBar},
            MenuSeparator(u"miApplicationSeparator1"_s, &miApplicationSeparator1),
            {u"miPreferences"_s, u"Settings"_s, u"Edit application settings"_s, NoKeys,
             Run(this, &W::acPreferencesExecute), &miPreferences},
            MenuSeparator(u"N6"_s, &N6),
            {u"miExit"_s, u"Exit"_s, u"Exit Lorvane"_s, QKeySequence(Qt::CTRL | Qt::Key_Q),
             Run(this, &W::DoExitApplication), &miExit},
            EndSubMenu(),

            SubMenu(u"N41"_s, u"Help"_s, &N41),
            {u"miHelpContents"_s, u"Contents"_s, u"Shows Lorvane help contents"_s, NoKeys,
             Run(this, &W::miHelpContentsClick), &miHelpContents},
            {u"miQuickStart"_s, u"Quick Start !"_s, u"Help on how you can get started "_s, NoKeys,
             Run(this, &W::miQuickStartClick), &miQuickStart},
            {u"miHowdoI"_s, u"How do I..."_s, QString(), NoKeys, Run(this, &W::miHowdoIClick), &miHowdoI},
            MenuSeparator(u"N43"_s, &N43),
            {u"miLicenceAgreement"_s, u"Licence agreement"_s, u"Show licence agreement"_s, NoKeys,
             Run(this, &W::miLicenceAgreementClick), &miLicenceAgreement},
            MenuSeparator(u"N13"_s, &N13),
            {u"miAbout"_s, u"About"_s, u"About Lorvane..."_s, NoKeys, Run(this, &W::miAboutClick), &miAbout},
            EndSubMenu(),
        },
        options);
}

// Makes the frame the layout fills. The toolbar strip lies above paMain; paMain holds paTop and,
// at its right, the task assistant; paTop holds a splitter with the side browser's panel (paLeft)
// and the entry browser's panel (paBrowse). The panels stay empty here.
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
    // The strip is painted by the window itself, which knows the colours and the logo; the box
    // just calls back.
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
    // The stretch of 1 gives paTop all spare width, while the assistant keeps its fixed 255
    // pixels.
    main->addWidget(paTop, 1);
    paTaskAssistant = NewPanel(u"paTaskAssistant"_s, paMain);
    paTaskAssistant->setFixedWidth(TaskAssistantWidth);
    // Hidden from the start, so paTop has the full width until the assistant is shown.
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
    // Index 1 is paBrowse: when the window is resized the entry list takes the difference and the
    // side browser keeps its width.
    splitterVertical->setStretchFactor(1, 1);
    splitterVertical->SetMinSize(1);
    splitterVertical->SetShowButton(true);
    splitterVertical->SetButtonLength(100);
    // In a window 1114 pixels wide this gives 249 and 855, which with the handle of 10 make up the
    // whole width.
    splitterVertical->setSizes({SideBrowserWidth, width() - SideBrowserWidth - SplitterWidth});
    // The splitter is told which panel its button controls before that panel is hidden on the next
    // line. The window thus starts without a side browser, with the sizes above already set.
    splitterVertical->SetControl(paLeft);
    splitterVertical->SetControlVisible(false);
    paTop->layout()->addWidget(splitterVertical);
}

// ---- creation, show, hide and destruction ------------------------------------------------------------

void TfrmLorvaneMain::FormCreate()
{
    // Goes before the logo and the icon are fetched, as both come from the resources.
    InitUiResources();
    FToolbarLogo = LoadBitmapResource(ToolbarLogo);
    FInTray = false;
    setWindowTitle(QGuiApplication::applicationDisplayName());
    TFrmStatusBar::FormCreate();
    // Must precede AddTrayIcon below, which hands windowIcon() to the tray.
    setWindowIcon(ProgramIcon());
    FLayoutLoaded = false;
    // A window without a layout factory is allowed: LayoutManager then stays null and the toolbar
    // and browser calls are skipped throughout.
    if (FCreateLayout) {
        // The factory gets a window whose panels exist but are empty. The toolbar buttons are
        // registered right away; the saved layout is loaded later, in FormShow.
        LayoutManager = FCreateLayout(*this);
        if (LayoutManager)
            LayoutManager->RegisterToolbarButtons();
    }
    FExitRequested = false;
    if (FMain.ShowTrayIcon())
        AddTrayIcon();
    // The icon is asked, not the setting: the items appear only if an icon really shows.
    SetSendToTrayItemsVisible(FTrayIcon->IsShown());
    // Copied before StartMonitoring, because ApplyWatch takes the folder from this member and
    // starts no watch while it is empty.
    FMonitoredFolder = FMain.MonitoredFolder();
    StartMonitoring();
    // Also applies the colours, so the splitter, the paint box and the menus have to exist by now.
    ApplyPlacement();
    setProperty("HelpContext", 1);
    paToolBar->setProperty("HelpContext", 7);
}

void TfrmLorvaneMain::FormShow()
{
    TFrmStatusBar::FormShow();
    // Loaded once, at the first show. Coming back from the tray is a show as well and must not
    // throw away what the user has changed since; it merely refreshes the states.
    if (!FLayoutLoaded) {
        if (LayoutManager)
            LayoutManager->LoadLayout();
        FLayoutLoaded = true;
    }
    RefreshActionStates();
}

void TfrmLorvaneMain::FormHide()
{
    // Runs for the program's own hides, going to the tray among them, so the placement is stored
    // even if the window is not opened again.
    SavePlacement();
}

void TfrmLorvaneMain::FormDestroy()
{
    TFrmStatusBar::FormDestroy();
    // The layout was made for this window and its panels, so it goes while they are still there.
    LayoutManager.reset();
    RemoveTrayIcon();
    // A dropped entry still waiting for its editor goes with the window.
    FDroppedEntries.clear();
}

void TfrmLorvaneMain::FormResize()
{
    // Integer division drops a button that would fit only in part: 1114 wide gives 864 / 30 = 28
    // buttons, the minimum width of 700 gives 15.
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
    // The placement comes first and the colours after it; FormCreate reaches both through this one
    // call.
    TFrmStatusBar::ApplyPlacement();
    ApplyColourScheme();
}

// ---- keys --------------------------------------------------------------------------------------------

void TfrmLorvaneMain::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The base class has the first look. If it clears Key, the switch below ends in its default
    // branch.
    TFrmStatusBar::FormKeyDown(Key, Shift);
    // Ctrl together with Shift or Alt is a different key and is left alone.
    if (!IsCtrlOnly(Shift))
        return;
    // These cases are the working half of the keys shown in the menus, so the two must be kept in
    // step. The methods are called directly and not through the items, which means an item's
    // disabled state does not hold back its key.
    switch (Key) {
    case Qt::Key_F:
        // Key is a reference, so the caller sees 0 and not the letter once the command is taken.
        Key = 0;
        miSearchClick();
        break;
    case Qt::Key_G:
        Key = 0;
        miBrowseByCategoryClick();
        break;
    case Qt::Key_K:
        Key = 0;
        miBrowseByBookmarkSetClick();
        break;
    case Qt::Key_Q:
        DoExitApplication();
        break;
    case Qt::Key_T:
        // Needs no test here, as SendToTray does nothing where there is no tray.
        SendToTray();
        break;
    default:
        break;
    }
}

void TfrmLorvaneMain::keyPressEvent(QKeyEvent* Event)
{
    // A plain Escape ends here unhandled and does not reach the base class; with a modifier it
    // takes the normal way.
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
        // The cast relies on the isWidgetType() test above. Qt passes WindowActivate on to child
        // widgets too, so isWindow() picks out the window itself. The filter watches and swallows
        // nothing: the event still goes to the base class.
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
    // Adding is no proof that an icon appears, so the items follow IsShown(); HideTrayIcon can
    // simply pass false.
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
    miApplicationSeparator1->setVisible(Visible);
}

void TfrmLorvaneMain::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    // Without an icon the text is dropped silently, so callers need not check. Title and text are
    // cut to their own limits first.
    if (FTrayIcon->IsShown())
        FTrayIcon->ShowBalloon(CutText(Title, BalloonTitleLength), CutText(Text, BalloonTextLength),
                               BalloonTime);
}

void TfrmLorvaneMain::PopUpTrayMenu()
{
    popTrayBar->popup(QCursor::pos());
}

bool TfrmLorvaneMain::ClosesToTray() const
{
    // Both are needed: the user's setting and a desktop that has a tray. If either is missing,
    // closing the window ends the program.
    return FMain.ShowTrayIcon() && FTrayIcon->IsAvailable();
}

// ---- tray, close, exit and the end of the session ----------------------------------------------------

void TfrmLorvaneMain::SendToTray()
{
    // Without a tray the window would vanish with no icon to bring it back. This also covers
    // Ctrl+T, which works whether or not the menu item is visible.
    if (!FTrayIcon->IsAvailable())
        return;
    // hide() is not a spontaneous event, so it leads through hideEvent to FormHide and the
    // placement is saved on the way to the tray.
    FInTray = true;
    hide();
}

void TfrmLorvaneMain::DoActivate()
{
    // Either test alone calls for a show: the window may have been sent to the tray, or may not
    // have been shown for another reason.
    if (FInTray || !isVisible())
        show();
    FInTray = false;
    // Where the window system does not let a program take the foreground, the window asks for
    // attention instead.
    if (!ForceForegroundWindow(this))
        QApplication::alert(this);
}

void TfrmLorvaneMain::DoExitApplication()
{
    // Set before close(), because FormCloseQuery reads it during that call; without it an exit
    // would end in the tray like a click on the close button.
    FExitRequested = true;
    close();
}

bool TfrmLorvaneMain::AnyOpenEntryModified() const
{
    const TEntryManager* manager = FMain.EntryManager();
    // Without an entry manager there can be no modified entry, so nothing holds up a close.
    return manager && manager->OpenEntries().AnyOpenEntryModified();
}

void TfrmLorvaneMain::FormCloseQuery(bool& CanClose)
{
    // A close is real when an exit was asked for or there is no tray to go to. Modified entries
    // matter in that case alone, since a window in the tray loses nothing.
    CanClose = FExitRequested || !ClosesToTray();
    if (CanClose && AnyOpenEntryModified()) {
        MessageDlg(StringResources::SOpenEntriesModifiedCannotExit(), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, this);
        CanClose = false;
        // The exit is refused: the next close goes to the tray again.
        FExitRequested = false;
        // The refused exit may have come from the tray menu, so the window is brought up for the
        // user to deal with the open entries.
        DoActivate();
        return;
    }
    // Reached with CanClose false just for a plain close with a tray, as the refusal above has
    // already returned.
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
    // The base class may still refuse the event, so Closed is emitted only after a look at its
    // final state.
    if (Event->isAccepted())
        emit Closed();
}

bool TfrmLorvaneMain::QueryEndSession()
{
    // True lets the session end. Otherwise the user is warned and the window comes forward, since
    // it may be in the tray when the session ends.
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
    // The answer is kept because release() comes between: it gives back the interaction granted by
    // allowsInteraction() as soon as the message is closed, so that other programs may ask. The
    // cancellation follows.
    const bool mayEnd = QueryEndSession();
    Manager.release();
    if (!mayEnd)
        Manager.cancel();
}

// ---- the layout --------------------------------------------------------------------------------------

void TfrmLorvaneMain::RefreshActionStates()
{
    // The layout goes first; the menu states are then read from it.
    if (LayoutManager)
        LayoutManager->RefreshActionStates();
    UpdateMenuStates();
}

void TfrmLorvaneMain::UpdateMenuStates()
{
    // The numbers are those ShowSideBrowser takes: 1 for categories, 3 for bookmark sets. The item
    // of the browser already shown is disabled; without a layout the value is 0 and both stay
    // enabled.
    const int shown = LayoutManager ? LayoutManager->VisibleSideBrowser() : 0;
    miBrowseByCategory->setEnabled(shown != 1);
    miBrowseByBookmarkSet->setEnabled(shown != 3);
    miSearch->setEnabled(true);
    // The check mark follows the layout's real state, not the last click, and is off when there is
    // no layout.
    miViewTaskAssistant->setChecked(LayoutManager && LayoutManager->TaskAssistantVisible());
}

void TfrmLorvaneMain::RefreshEntryBrowser()
{
    if (LayoutManager)
        LayoutManager->RefreshEntryBrowser();
}

// ---- colours and the toolbar strip -------------------------------------------------------------------

void TfrmLorvaneMain::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    // The form's colours reached the window's own menus; the shared popups are no window's children.
    if (FMenus)
        SetCoolMenuColors({FMenus->popCategories.get(), FMenus->popFolderFiles.get()}, colours.FColourMenuPen,
                          colours.FColourMenuBrush);
    // PaintBoxPaint reads the colours from the scheme at each painting, so asking for a repaint is
    // all the strip needs.
    PaintBox->update();
    splitterVertical->SetArrowColor(colours.FColourSplitterArrow);
    splitterVertical->SetButtonColor(colours.FColourSplitterButton);
    splitterVertical->SetButtonColorHigh(colours.FColourSplitterButtonHigh);
    ApplyColourSchemeToForm(this);
}

void TfrmLorvaneMain::PaintBoxPaint(QPainter& Canvas)
{
    const TColor start = FMain.Colours().FColourHighlightStart;
    QRect rect = PaintBox->rect();
    // Leaves out the lowest pixel row, which neither the fill nor the gradient touches.
    rect.setBottom(rect.bottom() - 1);
    // A gradient from the highlight colour to a lighter shade of it where the screen has 24 bits
    // per pixel or more, the plain highlight colour below that.
    if (ScreenBitsPerPixel() >= 24)
        FillGradient(Canvas, rect, start, LightenColor(start, 40), false);
    else
        Canvas.fillRect(rect, ToQColor(start));
    // Drawn after the background and set against the right edge: in a box 1000 wide a logo of 240
    // starts at x = 760. Olive pixels of the picture count as transparent. A logo that could not
    // be loaded is left out.
    if (!FToolbarLogo.isNull())
        DrawTransparentBitmap(Canvas, FToolbarLogo, rect.x() + rect.width() - FToolbarLogo.width(), rect.y(),
                              clOlive);
}

// ---- drops, pastes and the monitored folder ----------------------------------------------------------

void TfrmLorvaneMain::DropComboTarget1Drop()
{
    TEventAssistant* assistant = FMain.EventAssistant();
    if (!assistant)
        return;
    // A paste is a command of this program; a drop counts only where the window was the last one the
    // user worked in (another of its windows, a dialog say, may be in front of it).
    const bool paste = !assistant->ForceAutomatic();
    // A paste passes whichever window is in front; the condition concerns real drops alone.
    if (!paste && !IsLastActiveWindow())
        return;
    // Pastes, and drops with a drop action other than 0, go to the assistant with the monitored
    // folder. A drop with action 0 becomes a new entry at once, whose editor is opened later
    // through the queue; a null entry is dropped there.
    if (paste || FMain.FOnDropAction != 0)
        assistant->HandleDrop(FMain.MonitoredFolder(), DropComboTarget1);
    else if (TEntryManager* manager = FMain.EntryManager())
        PostEditDroppedEntry(manager->NewEntryFromDrop(DropComboTarget1));
}

void TfrmLorvaneMain::StartMonitoring()
{
    FMonitoringStoppedByUser = false;
    // True starts the watch afresh even if one is running, so this also serves as a restart.
    ApplyWatch(true);
}

void TfrmLorvaneMain::StopMonitoring()
{
    FMonitoringStoppedByUser = true;
    ApplyWatch(false);
}

void TfrmLorvaneMain::ApplyWatch(bool Restart)
{
    // Brings the watch in line with three conditions: not stopped by the user, not suspended, and
    // a folder to watch. A running watch that is still wanted is left untouched unless Restart is
    // set; then just the menu items are updated.
    const bool wanted =
        !FMonitoringStoppedByUser && !FMain.MonitoringSuspended() && !FMonitoredFolder.isEmpty();
    if (wanted && (Restart || !sn->IsActive())) {
        FFolderBurst.stop(); // a new watch starts from the folder as it is
        // cleanPath removes a closing separator and doubled ones: "/data/in/" is watched as
        // "/data/in".
        sn->Start(QDir::cleanPath(FMonitoredFolder));
    } else if (!wanted) {
        sn->Stop();
        // A burst still waiting is dropped with the watch, so no notice arrives after monitoring
        // was stopped.
        FFolderBurst.stop();
    }
    UpdateMonitoringItems();
}

void TfrmLorvaneMain::MonitoringSuspensionChanged(bool Suspended)
{
    // Whether to stop or start is read from FMain, not from Suspended, so FMain must have changed
    // its state before the signal is sent. When the suspension ends, the watch comes back only if
    // the user had not stopped it.
    ApplyWatch(false);
    // What changed while the watch was held off was not seen: the commands follow the folder now.
    if (!Suspended)
        RefreshActionStates();
}

void TfrmLorvaneMain::MonitoredFolderMoved(const QString& Folder)
{
    // Stored before the test, so a watch that is stopped or held off now uses the new folder when
    // it next starts.
    FMonitoredFolder = Folder;
    // A running watch moves to the new folder at once; a stopped one starts there when it is started.
    if (IsMonitoring())
        ApplyWatch(true);
}

bool TfrmLorvaneMain::IsMonitoring() const
{
    return sn->IsActive();
}

void TfrmLorvaneMain::UpdateMonitoringItems()
{
    // While the watch is held off for a while the switches show the user's choice, so a stop can be
    // asked for then and holds afterwards.
    const bool held = FMain.MonitoringSuspended();
    // The two items are opposites, so one of them is enabled at any time. A running watch can be
    // stopped, and so can a suspended one; after a stop by the user, or with no folder to watch,
    // Start is offered.
    const bool stoppable = !FMonitoringStoppedByUser && (IsMonitoring() || held);
    miStartMonitoring->setEnabled(!stoppable);
    miStopMonitoring->setEnabled(stoppable);
}

void TfrmLorvaneMain::FolderContentsChange(const QList<TFolderWatcher::TChange>&)
{
    // Every change counts, a file written in place too; the burst is told once it has been quiet for a
    // while, so a file written piece by piece gives one notice when the writing stops.
    FFolderBurst.start();
}

void TfrmLorvaneMain::MonitoredFolderChanged()
{
    // The setting governs the balloon alone. The command states are refreshed in any case, because
    // they follow what the folder holds.
    if (FMain.NotifyMonitoredFolderChanges())
        ShowTrayBalloon(StringResources::SMonitoredFolderChanged(),
                        StringResources::SEntryCommandBalloonTitle());
    RefreshActionStates();
}

// ---- the cursor --------------------------------------------------------------------------------------

void TfrmLorvaneMain::ShowBusyCursor()
{
    // Calls do not stack: a second one keeps the object already there, so a single
    // ShowDefaultCursor ends the busy cursor however often it was asked for.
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
    // Read before the entry is moved away on the next line.
    const int code = Entry->Code();
    FDroppedEntries.push_back(std::move(Entry));
    // Queued, so the editor opens from the event loop after the drop handler has returned. The
    // entry itself waits in FDroppedEntries and the call carries just its code; once FormDestroy
    // has emptied that list, a late call finds nothing to do.
    QMetaObject::invokeMethod(
        this, [this, code] { EditDroppedEntry(code); }, Qt::QueuedConnection);
}

void TfrmLorvaneMain::EditDroppedEntry(int Code)
{
    const auto waiting = std::find_if(FDroppedEntries.begin(), FDroppedEntries.end(),
                                      [Code](const auto& Entry) { return Entry->Code() == Code; });
    if (waiting == FDroppedEntries.end())
        return;
    // Taken out of the list before the editor opens: ShowEntry may run code that changes the list,
    // and a second call for this code must not find it again. Without a manager the entry is freed
    // at the end of this method.
    std::unique_ptr<TEntryData> entry = std::move(*waiting);
    FDroppedEntries.erase(waiting);
    if (TEntryManager* manager = FMain.EntryManager())
        manager->ShowEntry(std::move(entry), true);
}

void TfrmLorvaneMain::PostShowSettings()
{
    // Returns at once; the modal dialog opens from the event loop when the caller has finished.
    QMetaObject::invokeMethod(this, &TfrmLorvaneMain::ShowSettings, Qt::QueuedConnection);
}

void TfrmLorvaneMain::ShowSettings()
{
    if (!FCreatePreferences)
        return;
    // The dialog is deleted when this statement ends, after the modal loop. A factory that returns
    // null shows nothing.
    if (const std::unique_ptr<QDialog> dialog = FCreatePreferences(this))
        RunModal(*dialog);
}

// ---- the menu's commands -----------------------------------------------------------------------------

void TfrmLorvaneMain::NewEntryFromMonitoredFolder()
{
    if (TEntryManager* manager = FMain.EntryManager())
        manager->NewEntryFromMonitoredFolder(FMain.MonitoredFolder());
}

void TfrmLorvaneMain::NewEntryFromClipboard()
{
    if (TEntryManager* manager = FMain.EntryManager())
        manager->NewEntryFromClipboard(0);
}

void TfrmLorvaneMain::miNewEntryFromClipboardAsHTMLClick()
{
    // 2 asks for HTML and 3, in the next method, for plain text: the same numbers that PasteAsHtml
    // and PasteAsText put into FClipboardTextHandling.
    if (TEntryManager* manager = FMain.EntryManager())
        manager->NewEntryFromClipboard(2);
}

void TfrmLorvaneMain::miNewEntryFromClipboardAsPlainTextClick()
{
    if (TEntryManager* manager = FMain.EntryManager())
        manager->NewEntryFromClipboard(3);
}

void TfrmLorvaneMain::miNewEntryFromQuickNoteClick()
{
    if (TEntryManager* manager = FMain.EntryManager())
        manager->NewQuickNote();
}

void TfrmLorvaneMain::PasteFromClipboard()
{
    if (TEventAssistant* assistant = FMain.EventAssistant())
        assistant->PasteClipboard(DropComboTarget1);
}

void TfrmLorvaneMain::PasteWithTextHandling(quint8 Mode)
{
    // Borrows the user's setting for one paste. With 0 stored and Mode 2 the setting is 2 during
    // PasteFromClipboard and 0 again afterwards. The guard restores it on an exception too, and
    // the paste has to read the setting before it returns.
    const quint8 kept = FMain.FClipboardTextHandling;
    FMain.FClipboardTextHandling = Mode;
    const auto restore = qScopeGuard([this, kept] { FMain.FClipboardTextHandling = kept; });
    PasteFromClipboard();
}

void TfrmLorvaneMain::PasteAsHtml()
{
    PasteWithTextHandling(2);
}

void TfrmLorvaneMain::PasteAsText()
{
    PasteWithTextHandling(3);
}

void TfrmLorvaneMain::miManageMonitoredFolderClick()
{
    UiServices().ManageMonitoredFolder();
}

void TfrmLorvaneMain::ExploreFolder(const QString& Folder)
{
    DesktopOpen::ExploreFolder(Folder);
}

void TfrmLorvaneMain::acOpenMonitoredFolderExecute()
{
    ExploreFolder(FMain.MonitoredFolder());
}

void TfrmLorvaneMain::acOpenExtractFolderExecute()
{
    ExploreFolder(FMain.ExtractFolder());
}

void TfrmLorvaneMain::miOpenExportFolderClick()
{
    ExploreFolder(FMain.ExportFolder());
}

void TfrmLorvaneMain::miClearClick()
{
    // The steps go from harmless to final: check the path, ask, then delete. A refused path or a
    // no leaves before any file is touched.
    const QString folder = FMain.MonitoredFolder();
    // Never the root or the home folder, whatever the setting names.
    QString checked;
    QString why;
    // Fills checked with the path the deletes below use, and why with the reason shown in the
    // warning.
    if (!ShellFiles::CheckTreePath(folder, checked, &why)) {
        MessageDlg(StringResources::SMonitoredFolderNotCleared().arg(why), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, this);
        return;
    }
    if (!ConfirmYesNo(StringResources::SConfirmClearFolder().arg(folder), this))
        return;
    {
        // The watch is off while the folder empties (no notice of the program's own deletes) and comes
        // back as it was; a file that cannot be deleted stays. Links inside go as links.
        const std::unique_ptr<TMonitoringSuspension> suspension = FMain.SuspendMonitoring();
        const TCursorRestore busy(Qt::WaitCursor);
        // The limit lies 3000 days ahead, so files written a moment ago, or dated somewhat in the
        // future, are older than it and go as well.
        DeleteFilesOlderThan(checked, QDateTime::currentDateTime().addDays(3000));
        // Follows the files, because a folder counts as empty only once they are gone.
        DeleteEmptyFolders(checked);
    }
    // Outside the block, when the suspension has ended and the cursor is back.
    RefreshActionStates();
}

void TfrmLorvaneMain::ShowSideBrowser(int Kind)
{
    // Kind 0 is the search mode, which has its own call; 1 is categories, 2 books and 3 bookmark
    // sets. UpdateMenuStates follows because it reads back which browser is shown.
    if (LayoutManager)
        Kind == 0 ? LayoutManager->EnterSearchMode() : LayoutManager->ShowSideBrowser(Kind);
    UpdateMenuStates();
}

void TfrmLorvaneMain::miBrowseByCategoryClick()
{
    ShowSideBrowser(1);
}

void TfrmLorvaneMain::miBrowseByBookClick()
{
    ShowSideBrowser(2);
}

void TfrmLorvaneMain::miBrowseByBookmarkSetClick()
{
    ShowSideBrowser(3);
}

void TfrmLorvaneMain::miSearchClick()
{
    ShowSideBrowser(0);
}

void TfrmLorvaneMain::acManageCategoriesExecute()
{
    auto* dialog = new TfrmCategories(FMain, this);
    if (LayoutManager)
        LayoutManager->LockCategorySelection();
    // Runs when the method is left, so the selection is still locked while the tree is rebuilt
    // below, and it is unlocked even if the dialog throws.
    const auto unlock = qScopeGuard([this] {
        if (LayoutManager)
            LayoutManager->UnlockCategorySelection();
    });
    ExecAndFree(dialog);
    // Done whatever the dialog's result, so changes made in it before a cancel are picked up too.
    if (LayoutManager)
        LayoutManager->RebuildCategoryTree();
}

void TfrmLorvaneMain::miManageBookmarkSetsClick()
{
    // The window is the dialog's parent and could delete it while the modal loop runs. QPointer
    // turns null in that case, the guard then deletes a null pointer, which does nothing, and the
    // test after RunModal keeps the dataset from being read. Otherwise the guard frees the dialog
    // after the dataset has been used.
    const QPointer<TfrmBookmarkSetManager> dialog = new TfrmBookmarkSetManager(FMain, this);
    const auto free = qScopeGuard([&dialog] { delete dialog.data(); });
    if (RunModal(*dialog) == TfrmBookmarkSetManager::SavedResult && dialog && LayoutManager)
        LayoutManager->ReloadBookmarkSets(dialog->GetDataset());
}

void TfrmLorvaneMain::acWN_OpenEntriesExecute()
{
    TEntryManager* manager = FMain.EntryManager();
    // With no open entry there is no window worth bringing up.
    if (!manager || manager->OpenEntries().Count() == 0)
        return;
    // Hosts that are not widgets are passed over. As in DoActivate, the window asks for attention
    // when it cannot be put in front.
    if (auto* host = qobject_cast<QWidget*>(manager->OpenEntries().Host())) {
        host->show();
        if (!ForceForegroundWindow(host))
            QApplication::alert(host);
    }
}

void TfrmLorvaneMain::miViewTaskAssistantClick()
{
    // The new state is derived from the layout and not from the item's check mark;
    // UpdateMenuStates then sets the mark to what the layout reports.
    if (LayoutManager)
        LayoutManager->SetTaskAssistantVisible(!LayoutManager->TaskAssistantVisible());
    UpdateMenuStates();
}

void TfrmLorvaneMain::miDatabaseStatisticsClick()
{
    ShowDatabaseStatistics(FMain.Connection(), this);
}

void TfrmLorvaneMain::miDatabaseCompactClick()
{
    ShowShrinkDatabase(FMain.Connection(), this);
}

void TfrmLorvaneMain::miDatabaseBackupClick()
{
    ShowBackupDatabase(FMain, this);
}

void TfrmLorvaneMain::miDatabaseRestoreClick()
{
    // The question comes before the restore window opens; any answer but yes leaves the database
    // alone.
    if (ConfirmYesNo(StringResources::SConfirmRestoreDatabase(), this))
        ShowRestoreDatabase(FMain, this);
}

void TfrmLorvaneMain::miHelpContentsClick()
{
    Help::Show(Help::Contents);
}

void TfrmLorvaneMain::miLicenceAgreementClick()
{
    Help::Show(Help::LicenceAgreement);
}

void TfrmLorvaneMain::miHowdoIClick()
{
    Help::Show(Help::HowDoI);
}

void TfrmLorvaneMain::miQuickStartClick()
{
    Help::Show(Help::QuickStart);
}

void TfrmLorvaneMain::miAboutClick()
{
    // The box gets a callback for applying the colours again, so it needs no knowledge of this
    // window's own scheme handling.
    ShowAboutBox(this, [this] { ReapplyColourScheme(); });
}
