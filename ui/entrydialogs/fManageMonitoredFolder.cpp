/*
 * Shows the files of the monitored folder in a grid and takes over the watching of that folder for
 * as long as the dialog exists. The constructor builds the controls and then runs FormCreate,
 * which stops the caller's watch before it scans the folder and starts its own. FormDestroy works
 * in the reverse order: it drops the list first and then hands the watch back, provided it was on
 * when the dialog was created.
 */
#include "fManageMonitoredFolder.h"

#include "CtrlUtil.h"
#include "EngineVL.h"
#include "FormKit.h"
#include "ObedientStringGrid.h"
#include "ResBtBtn.h"
#include "dMainVL.h"
#include "uFileListGrids.h"

#include "shell/DesktopOpen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 47;
} // namespace

TfrmManageMonitoredFolder::TfrmManageMonitoredFolder(TdmMain& Main, TdmMainMenus& Menus,
                                                     TMonitoredFolderCommands Commands, QWidget* Parent)
    : TFrmStatusBar(Parent), FMain(Main), FMenus(Menus), FCommands(std::move(Commands))
{
    setObjectName(u"frmManageMonitoredFolder"_s);
    setWindowTitle(u"Manage monitored folder files"_s);
    setProperty("HelpContext", HelpContext);
    setMinimumSize(500, 300);
    resize(560, 380);

    grFolderFiles = new TObedientScrollingGrid(this);
    grFolderFiles->setObjectName(u"grFolderFiles"_s);
    grFolderFiles->SetDefaultRowHeight(16);
    btnExplore =
        NewResButton(this, {.Name = u"btnExplore"_s,
                            .Caption = u"Explore folder"_s,
                            .Hint = u"Click to explore the \"monitored\" folder in the file manager"_s,
                            .OnClick = [this] { btnExploreClick(); }});
    btnClear = NewResButton(this, {.Name = u"btnClear"_s,
                                   .Caption = u"Clear all files"_s,
                                   .Hint = u"Click to empty all files from monitored folder"_s,
                                   .Picture = u"ICO_RECYCLE_BIN_FULL_16x16"_s,
                                   .OnClick = [this] { btnClearClick(); }});
    // Without a Clear command the button stays visible but disabled. btnClearClick tests the
    // command again, since it is public and can be called without the button.
    btnClear->setEnabled(bool(FCommands.Clear));
    btnClose =
        NewResButton(this, {.Name = u"btnClose"_s, .Caption = u"Close"_s, .OnClick = [this] { accept(); }});
    // Esc closes with OK as the button does.
    connect(this, &QDialog::rejected, this, [this] { setResult(Accepted); });

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(grFolderFiles, 1);
    layout->addLayout(NewButtonRow({btnExplore, btnClear}, {btnClose}));
    AddAboveHintBar(body, 1);
    // Comes after the controls are built, because FormCreate hands grFolderFiles to the grid
    // observer.
    FormCreate();
}

TfrmManageMonitoredFolder::~TfrmManageMonitoredFolder()
{
    // Virtual calls reach this class's overrides only while its own destructor runs, so the
    // tear-down starts here.
    DestroyForm();
}

void TfrmManageMonitoredFolder::FormCreate()
{
    // The command is tested before it is called because calling an empty std::function throws.
    // Without IsMonitoring the watch counts as off, so it is neither stopped here nor started
    // again later.
    FWasMonitoring = FCommands.IsMonitoring && FCommands.IsMonitoring();
    if (FWasMonitoring && FCommands.StopMonitoring)
        FCommands.StopMonitoring();
    FFiles = std::make_unique<TFolderFiles>(FMain);
    FFiles->ScanFolder(FMain.MonitoredFolder());
    // The list watches the folder itself while the main window's watch is off.
    FFiles->ResumeWatching();
    FFilesObserver = &TFolderFilesGridObserver::Create(*grFolderFiles, *FFiles, FMenus);
    TFrmStatusBar::FormCreate();
}

void TfrmManageMonitoredFolder::FormShow()
{
    TFrmStatusBar::FormShow();
    StretchFilesColumn();
}

void TfrmManageMonitoredFolder::resizeEvent(QResizeEvent* Event)
{
    TFrmStatusBar::resizeEvent(Event);
    StretchFilesColumn();
}

void TfrmManageMonitoredFolder::FormDestroy()
{
    TFrmStatusBar::FormDestroy();
    FFiles.reset(); // with its grid observer
    if (FWasMonitoring && FCommands.StartMonitoring) {
        // Cleared before the call, so that a second pass through FormDestroy would not start the
        // watch again.
        FWasMonitoring = false;
        FCommands.StartMonitoring();
    }
}

void TfrmManageMonitoredFolder::StretchFilesColumn()
{
    StretchSingleColumn(grFolderFiles);
}

void TfrmManageMonitoredFolder::btnExploreClick()
{
    DesktopOpen::ExploreFolder(FMain.MonitoredFolder());
}

void TfrmManageMonitoredFolder::btnClearClick()
{
    if (FCommands.Clear)
        FCommands.Clear();
}
