#include "LorvaneProgram.h"

#include "fMain.h"

#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"
#include "system/Processes.h"
#include "system/SingleInstance.h"

#include <QApplication>

namespace {
// Stands in for the gateway's connection test until dmConnection is created here: the database file
// must open and carry Lorvane's marks.
bool DatabaseFileIsLorvanes() noexcept
{
    try {
        SqlDatabase db;
        db.Open(AppPaths::DatabaseFileName());
        return db.QueryValue(QStringLiteral("PRAGMA application_id")).toInt() == SqlDatabase::ApplicationId &&
               db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt() == SqlDatabase::SchemaVersion;
    } catch (...) {
        return false;
    }
}
} // namespace

QString TLorvaneProgram::Title()
{
    return QStringLiteral("Lorvane");
}

TLorvaneProgram::TLorvaneProgram(QString RuntimeFolder) : FRuntimeFolder(std::move(RuntimeFolder)) {}

TLorvaneProgram::TLorvaneProgram() : TLorvaneProgram(TSingleInstance::DefaultFolder()) {}

TLorvaneProgram::~TLorvaneProgram()
{
    FMainWindow.reset();
    // The data modules go here, in reverse order of their creation.
    FInstance.reset();
}

TStartupSteps TLorvaneProgram::Steps()
{
    TStartupSteps steps;
    steps.IsDatabaseInitialized = [] { return ConfigKeys::IsDatabaseInitialized(); };
    steps.StartWizard = [] { StartProgram(WizardFileName()); };
    steps.CheckSingleInstance = [this] { return CheckSingleInstance(); };
    // The application's icon and the splash come with their resources and forms.
    steps.InitializeApplication = [] { QGuiApplication::setApplicationDisplayName(Title()); };
    steps.CreateDataModules = [this] { CreateDataModules(); };
    steps.TestConnection = [this] { return TestConnection(); };
    // The main data module is created here once it exists; until then there is nothing to initialise,
    // and no current user to log in.
    steps.CreateMainModule = [] { return true; };
    steps.Login = [] { return true; };
    steps.CreateMainWindow = [this] { CreateMainWindow(); };
    steps.RunMessageLoop = [this] { return RunMessageLoop(); };
    return steps;
}

bool TLorvaneProgram::CheckSingleInstance()
{
    FInstance = std::make_unique<TSingleInstance>(FRuntimeFolder);
    QObject::connect(FInstance.get(), &TSingleInstance::ActivationRequested, [] {
        // A start before the main window exists finds no window to bring to the front.
        if (frmLorvaneMain)
            frmLorvaneMain->DoActivate();
    });
    return FInstance->CheckSingleInstance();
}

void TLorvaneProgram::CreateDataModules()
{
    // The database gateway (dmConnection), then the entry-blob module (dmDB), once they exist.
}

bool TLorvaneProgram::TestConnection()
{
    return DatabaseFileIsLorvanes();
}

void TLorvaneProgram::CreateMainWindow()
{
    FMainWindow = std::make_unique<TfrmLorvaneMain>();
    frmLorvaneMain = FMainWindow.get();
}

int TLorvaneProgram::RunMessageLoop()
{
    FMainWindow->show();
    return QApplication::exec();
}
