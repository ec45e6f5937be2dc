#pragma once

#include "fStatusBar.h"

#include <QPointer>

#include <functional>
#include <memory>

class TFolderFiles;
class TFolderFilesGridObserver;
class TObedientScrollingGrid;
class TResBitBtn;
class TdmMain;
class TdmMainMenus;

// What the monitored-folder dialog asks of the main window: the state of its watch of the monitored
// folder and its switches, and its "Clear" command of the monitored-folder menu. A part left empty does
// nothing (without Clear the button is disabled).
struct TMonitoredFolderCommands
{
    std::function<bool()> IsMonitoring;
    std::function<void()> StartMonitoring;
    std::function<void()> StopMonitoring;
    std::function<void()> Clear;
};

// Lists the files waiting in the monitored folder, following its changes while it is open, with the
// folder-file grid (selection, dragging out, the folder-file menu). The main window's watch is off
// while the dialog lives, and on again afterwards when it was on before.
class TfrmManageMonitoredFolder final : public TFrmStatusBar
{
    Q_OBJECT

public:
    // The monitored folder of Main; Menus: the shared popup menus (the grid's folder-file menu).
    TfrmManageMonitoredFolder(TdmMain& Main, TdmMainMenus& Menus, TMonitoredFolderCommands Commands,
                              QWidget* Parent = nullptr);
    ~TfrmManageMonitoredFolder() override;

    TFolderFiles& Files() const noexcept { return *FFiles; }
    bool WasMonitoring() const noexcept { return FWasMonitoring; }

    void btnExploreClick();
    void btnClearClick();
    // The grid's single column as wide as its client area.
    void StretchFilesColumn();

    TObedientScrollingGrid* grFolderFiles = nullptr;
    TResBitBtn* btnExplore = nullptr;
    TResBitBtn* btnClear = nullptr;
    TResBitBtn* btnClose = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TdmMain& FMain;
    TdmMainMenus& FMenus;
    TMonitoredFolderCommands FCommands;
    bool FWasMonitoring = false;
    std::unique_ptr<TFolderFiles> FFiles;
    QPointer<TFolderFilesGridObserver> FFilesObserver;
};
