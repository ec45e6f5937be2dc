#pragma once

#include "IUiServices.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fMain.h"
#include "fStatusBar.h"
#include "uStartup.h"

#include "system/Threads.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class TCategories;
class TFontSetUp;
class THintManager;
class TUiServices;
class TSingleInstance;
class TdmMain;
class TfrmSplash;

// The real steps of the program block and the objects they create, owned for the life of the process.
// The user-interface services the core calls and the hint manager are installed while the object lives;
// the main window gives the services its balloons and the refresh of its entry browser while it exists.
// Each global the steps fill is set here, by a scope next to its object (those of the main data module by
// one for the module's globals, between its construction and its start), and cleared when the object goes;
// the splash, which frees itself, clears it when it goes. Everything goes in reverse order of creation: the
// splash, the main window (which saves its placement and layout), the shared popup menus, the main data
// module (its shut-down saves and uploads the settings while its globals are set; then they are cleared and
// it goes), the storage module, the gateway, and last the single-instance lock, so that the program counts
// as running until it has finished.
// The message loop ends when a close of the main window is accepted, not when its last window hides (the main
// window may sit in the tray).
class TLorvaneProgram final
{
public:
    // The application's title, shown in its window and its message boxes.
    static QString Title();
    // What the user interface gives the main data module: every top-level window as a root of the
    // colour scheme, and the style's file and folder icons.
    static TdmMainHooks MainModuleHooks();

    // RuntimeFolder: where the single-instance lock lives (tests pass their own).
    explicit TLorvaneProgram(QString RuntimeFolder);
    TLorvaneProgram();
    ~TLorvaneProgram();
    TLorvaneProgram(const TLorvaneProgram&) = delete;
    TLorvaneProgram& operator=(const TLorvaneProgram&) = delete;

    // The steps for RunStartup; they refer to this object, which must outlive the start-up.
    TStartupSteps Steps();
    // The font set-up started before the application object, which the splash waits for before it
    // paints; none by default. It must outlive the start-up.
    void SetFontSetUp(TFontSetUp* FontSetUp) noexcept { FFontSetUp = FontSetUp; }

    // Ends this run as Exit does (the main window's close, queued after the running handler; without a
    // main window the message loop ends) and starts the program again, without arguments, once this
    // copy has finished: its settings saved and its single-instance lock released.
    static void RestartProgram();
    // Whether a restart was asked for since the last call; the request is then gone.
    static bool TakeRestartRequest();

    TSingleInstance* Instance() const noexcept { return FInstance.get(); }
    TfrmLorvaneMain* MainWindow() const noexcept { return FMainWindow.get(); }

private:
    bool CheckSingleInstance();
    void PrepareDatabaseCheck();
    void ShowSplash();
    void CreateDataModules();
    bool TestConnection();
    bool CreateMainModule();
    void CreateMainWindow();
    int RunMessageLoop();
    // The main window's layout while the window exists.
    IMainWindowLayout* MainLayout() const noexcept
    {
        return FMainWindow ? FMainWindow->LayoutManager.get() : nullptr;
    }

    // Made first and gone last: starts the next copy when a restart was asked for.
    struct TRestartAtEnd
    {
        ~TRestartAtEnd();
    } FRestartAtEnd;
    QString FRuntimeFolder;
    // Made first and freed last: every form's hints go through it.
    std::unique_ptr<THintManager> FHintManager;
    THintManagerScope FHintManagerGlobal{FHintManager.get()};
    std::shared_ptr<TUiServices> FServices;
    TUiServicesScope FUiServices;
    TFontSetUp* FFontSetUp = nullptr;
    std::unique_ptr<TSingleInstance> FInstance;
    std::unique_ptr<TdmConnection> FConnection;
    // What is done with the gateway on another thread while the splash is made and painted: the
    // connection's test and, after a success, the category tree with every category, which the main
    // data module takes (or the failure of its load, which the module reports as its own). Nothing else
    // touches the gateway until the test step has waited for it; gone before the gateway, it waits for the
    // work at the latest when the program ends.
    struct TConnectionWork
    {
        bool Tested = false;
        std::unique_ptr<TCategories> Categories;
        std::exception_ptr CategoriesFailure;
    };
    Threads::TWorkBeside<TConnectionWork> FConnectionTest;
    std::optional<TConnectionWork> FConnectionWork;
    std::optional<TdmConnectionScope> FConnectionGlobal;
    std::unique_ptr<TdmDB> FStorage;
    std::optional<TdmDBScope> FStorageGlobal;
    std::unique_ptr<TdmMain> FMainModule;
    std::optional<TdmMainGlobals> FMainModuleGlobals;
    // Its shut-down runs when this goes, before its globals are cleared.
    std::optional<TdmMainRun> FMainModuleRun;
    // The shared popup menus go before the main data module whose settings they read.
    std::unique_ptr<TdmMainMenus> FMainMenus;
    std::optional<TdmMainMenusScope> FMainMenusGlobal;
    std::unique_ptr<TfrmLorvaneMain> FMainWindow;
    std::optional<TfrmLorvaneMainScope> FMainWindowGlobal;
    // The splash frees itself when its time is up; one still there when the program ends goes with it.
    QPointer<TfrmSplash> FSplash;
};
