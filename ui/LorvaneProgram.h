#pragma once

#include "IUiServices.h"
#include "dConnectionVL.h"
#include "fMain.h"
#include "uStartup.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class TdmDB;
class THintManager;
class TSingleInstance;
class TdmMain;
class TfrmSplash;

// The real steps of the program block and the objects they create, owned for the life of the process.
// The user-interface services the core calls and the hint manager are installed while the object lives.
// Each global the steps fill is set by a scope next to its object (the data modules and the splash set
// their own) and cleared when the object goes. Everything goes in reverse order of creation: the
// splash, the main window, the main data module (which saves and uploads the settings), the storage
// module, the gateway, and last the single-instance lock, so that the program counts as running until
// it has finished.
class TLorvaneProgram final
{
public:
    // The application's title, shown in its window and its message boxes.
    static QString Title();

    // RuntimeFolder: where the single-instance lock lives (tests pass their own).
    explicit TLorvaneProgram(QString RuntimeFolder);
    TLorvaneProgram();
    ~TLorvaneProgram();
    TLorvaneProgram(const TLorvaneProgram&) = delete;
    TLorvaneProgram& operator=(const TLorvaneProgram&) = delete;

    // The steps for RunStartup; they refer to this object, which must outlive the start-up.
    TStartupSteps Steps();

    TSingleInstance* Instance() const noexcept { return FInstance.get(); }
    TfrmLorvaneMain* MainWindow() const noexcept { return FMainWindow.get(); }

private:
    bool CheckSingleInstance();
    void ShowSplash();
    void CreateDataModules();
    bool TestConnection();
    bool CreateMainModule();
    void CreateMainWindow();
    int RunMessageLoop();

    QString FRuntimeFolder;
    // Made first and freed last: every form's hints go through it.
    std::unique_ptr<THintManager> FHintManager;
    TUiServicesScope FUiServices;
    std::unique_ptr<TSingleInstance> FInstance;
    std::unique_ptr<TdmConnection> FConnection;
    std::optional<TdmConnectionScope> FConnectionGlobal;
    std::unique_ptr<TdmDB> FStorage;
    std::unique_ptr<TdmMain> FMainModule;
    std::unique_ptr<TfrmLorvaneMain> FMainWindow;
    std::optional<TfrmLorvaneMainScope> FMainWindowGlobal;
    // The splash frees itself when its time is up; one still there when the program ends goes with it.
    QPointer<TfrmSplash> FSplash;
};
