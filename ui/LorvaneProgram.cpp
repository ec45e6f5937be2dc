#include "LorvaneProgram.h"

#include "EngineVL.h"
#include "UserMgrVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fBookBrowser.h"
#include "fBookmarkSetBrowser.h"
#include "fCategoryBrowser.h"
#include "fEntry.h"
#include "fOpenEntries.h"
#include "fPreferences.h"
#include "fSelectEntry.h"
#include "fSplash.h"
#include "fStatusBar.h"
#include "uFirstPaintPreparation.h"
#include "uFirstPaintThreads.h"
#include "uFontSetUp.h"
#include "uMainLayout.h"
#include "uUiServices.h"

#include "system/ConfigKeys.h"
#include "system/Processes.h"
#include "system/SingleInstance.h"
#include "system/Threads.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {
bool GRestartRequested = false;

// With LORVANE_FIRST_PAINT set, the start-up's time is told for the benchmarks: once the main window
// has painted for the first time, the program writes "first-paint <ns>" (the monotonic clock, as
// std::chrono::steady_clock reads it) to standard output and ends its message loop.
class TFirstPaintReport final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            Watched->removeEventFilter(this);
            // Once the window and its children have painted.
            QTimer::singleShot(0, qApp, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("first-paint %lld\n",
                            static_cast<long long>(std::chrono::nanoseconds(now).count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};
} // namespace

QString TLorvaneProgram::Title()
{
    return QStringLiteral("Lorvane");
}

TLorvaneProgram::TLorvaneProgram(QString RuntimeFolder)
    : FRuntimeFolder(std::move(RuntimeFolder)), FHintManager(std::make_unique<THintManager>()),
      FServices(std::make_shared<TUiServices>()), FUiServices(FServices)
{
}

TLorvaneProgram::TLorvaneProgram() : TLorvaneProgram(TSingleInstance::DefaultFolder()) {}

TLorvaneProgram::~TLorvaneProgram()
{
    // The other objects go in reverse order of their creation, with their globals.
    delete FSplash.data();
}

void TLorvaneProgram::RestartProgram()
{
    GRestartRequested = true;
    if (frmLorvaneMain)
        QMetaObject::invokeMethod(frmLorvaneMain, &TfrmLorvaneMain::DoExitApplication, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TLorvaneProgram::TakeRestartRequest()
{
    return std::exchange(GRestartRequested, false);
}

TLorvaneProgram::TRestartAtEnd::~TRestartAtEnd()
{
    if (!TakeRestartRequest())
        return;
    QString error;
    if (!StartProgram(QCoreApplication::applicationFilePath(), {}, &error))
        qWarning("Lorvane could not start again: %s", qPrintable(error));
}

TStartupSteps TLorvaneProgram::Steps()
{
    TStartupSteps steps;
    steps.IsDatabaseInitialized = [] { return ConfigKeys::IsDatabaseInitialized(); };
    steps.DatabaseFileExists = [] { return DatabaseFileInPlace(); };
    steps.StartWizard = [] { StartProgram(WizardFileName()); };
    steps.CheckSingleInstance = [this] { return CheckSingleInstance(); };
    // The application's icon comes with its resources.
    steps.ShowSplash = [this] {
        PrepareDatabaseCheck();
        ShowSplash();
    };
    steps.InitializeApplication = [] { QGuiApplication::setApplicationDisplayName(Title()); };
    steps.CreateDataModules = [this] { CreateDataModules(); };
    steps.TestConnection = [this] { return TestConnection(); };
    steps.ConnectionError = [this] { return FConnection ? FConnection->ConnectionError() : QString(); };
    steps.CreateMainModule = [this] { return CreateMainModule(); };
    steps.InitializationError = [this] {
        return FMainModule ? FMainModule->InitializationError() : QString();
    };
    // The main data module creates the current user; without it there is no one to log in.
    steps.Login = [] { return CurrentUser && CurrentUser->Login(); };
    steps.CreateMainWindow = [this] { CreateMainWindow(); };
    steps.RunMessageLoop = [this] { return RunMessageLoop(); };
    return steps;
}

bool TLorvaneProgram::CheckSingleInstance()
{
    FInstance = std::make_unique<TSingleInstance>(FRuntimeFolder);
    return FInstance->CheckSingleInstance();
}

void TLorvaneProgram::PrepareDatabaseCheck()
{
    // The gateway, made here, is tested on a thread beside this one, which then loads the category tree;
    // the test step takes the outcome.
    FConnection = std::make_unique<TdmConnection>();
    const std::shared_future<void> fonts = FFontSetUp ? FFontSetUp->Done() : std::shared_future<void>();
    FConnectionTest = Threads::RunBeside([Connection = FConnection.get(), fonts] {
        // After fontconfig's set-up, which the splash waits for: the two would share a processor.
        if (fonts.valid())
            fonts.wait();
        TConnectionWork work;
        work.Tested = Connection->TestConnection();
        if (work.Tested) {
            try {
                auto tree = std::make_unique<TCategories>(Connection);
                tree->Load(0, nullptr);
                work.Categories = std::move(tree);
            } catch (...) {
                // The main data module reports it, as a load of its own would.
                work.CategoriesFailure = std::current_exception();
            }
        }
        return work;
    });
}

void TLorvaneProgram::ShowSplash()
{
    FSplash = new TfrmSplash(nullptr, [this] {
        if (FMainWindow)
            FMainWindow->ReapplyColourScheme();
    });
    // The splash frees itself when its time is up; the global goes with it.
    frmSplash = FSplash;
    QObject::connect(FSplash, &QObject::destroyed, [Splash = FSplash.data()] {
        if (frmSplash == Splash)
            frmSplash = nullptr;
    });
    FSplash->ShowSplash();
    // Once, so that it paints before the data modules keep the thread busy; its text needs the fonts.
    if (FFontSetUp)
        FFontSetUp->Wait();
    QCoreApplication::processEvents();
}

void TLorvaneProgram::CreateDataModules()
{
    if (!FConnection)
        FConnection = std::make_unique<TdmConnection>();
    FConnectionGlobal.emplace(FConnection.get());
    FStorage = std::make_unique<TdmDB>(*FConnection);
    FStorageGlobal.emplace(FStorage.get());
}

bool TLorvaneProgram::TestConnection()
{
    if (!FConnectionTest.valid())
        return dmConnection->TestConnection();
    // The category tree of a large knowledge base may still be loading: meanwhile the main thread sets up
    // what the main window will need.
    if (!FConnectionTest.is_ready())
        Threads::RunWhileBusy(FConnectionTest, FirstPaintPreparations());
    FConnectionWork = FConnectionTest.get();
    return FConnectionWork->Tested;
}

TdmMainHooks TLorvaneProgram::MainModuleHooks()
{
    TdmMainHooks hooks;
    hooks.ColourSchemeRoots = [] {
        QObjectList roots;
        for (QWidget* window : QApplication::topLevelWidgets())
            roots.append(window);
        return roots;
    };
    hooks.StandardIcon = [](bool Folder) {
        return QApplication::style()->standardIcon(Folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    };
    return hooks;
}

bool TLorvaneProgram::CreateMainModule()
{
    TdmMainHooks hooks = MainModuleHooks();
    hooks.LoadedCategories = [this]() -> std::unique_ptr<TCategories> {
        if (!FConnectionWork)
            return nullptr;
        TConnectionWork work = std::move(*FConnectionWork);
        FConnectionWork.reset();
        if (work.CategoriesFailure)
            std::rethrow_exception(work.CategoriesFailure);
        return std::move(work.Categories);
    };
    FMainModule = std::make_unique<TdmMain>(*FConnection, *FStorage, std::move(hooks));
    FMainModuleGlobals.emplace(*FMainModule);
    FMainModuleRun.emplace(*FMainModule);
    if (!FMainModule->IsInitialized())
        return false;
    FMainMenus = std::make_unique<TdmMainMenus>(*FMainModule);
    FMainMenusGlobal.emplace(FMainMenus.get());
    FServices->SetMainParts(*FMainModule, *FMainMenus);
    return true;
}

void TLorvaneProgram::CreateMainWindow()
{
    TMainWindowParts parts;
    TdmMain* main = FMainModule.get();
    parts.Menus = FMainMenus.get();
    parts.CreateLayout = [main](TfrmLorvaneMain& Window) -> std::unique_ptr<IMainWindowLayout> {
        TMainLayoutParts layoutParts;
        layoutParts.SideBrowsers[sbCategories] = [main](QWidget* Parent, TGenericBrowser& Host) {
            return CreateCategorySideBrowser(Parent, Host, *main);
        };
        layoutParts.SideBrowsers[sbBooks] = [main](QWidget* Parent, TGenericBrowser&) {
            return CreateBookBrowser(*main, Parent);
        };
        layoutParts.SideBrowsers[sbBookmarkSets] = [main](QWidget* Parent, TGenericBrowser& Host) {
            return CreateBookmarkSetSideBrowser(Parent, Host, *main);
        };
        auto layout = std::make_unique<TMainLayoutManager>(Window, *main, std::move(layoutParts));
        // After a search the focus stays in the window of open entries while it shows.
        layout->EntryBrowser()->IsOpenEntriesWindowShowing = [main] {
            return IsOpenEntriesWindowShowing(*main);
        };
        return layout;
    };
    parts.CreatePreferences = [this, main](QWidget* Owner) -> std::unique_ptr<QDialog> {
        return std::make_unique<TFrmPreferences>(*main, ProgramPreferencesParts(*main, MainLayout()), Owner);
    };
    FMainWindow = std::make_unique<TfrmLorvaneMain>(*FMainModule, std::move(parts));
    FMainWindowGlobal.emplace(FMainWindow.get());
    const QPointer<TfrmLorvaneMain> window = FMainWindow.get();
    FServices->SetTrayBalloon([window](const QString& Text, const QString& Title) {
        if (window)
            window->ShowTrayBalloon(Text, Title);
    });
    FServices->SetMainErrorHint([window](const QString& Text) {
        if (window)
            window->ShowErrorHint(Text);
    });
    FServices->SetEntryBrowserRefresh([window] {
        if (window)
            window->RefreshEntryBrowser();
    });
    // An embedded editor belongs to its host; a modal one, which the caller frees, stands over the window.
    FServices->SetEntryEditorFactory([main, menus = FMainMenus.get(), window](QObject* Host) -> QObject* {
        QWidget* parent = Host ? qobject_cast<QWidget*>(Host) : window.data();
        return new TfrmEntry(*main, *menus, parent);
    });
    // The window of open entries has no owner: the registry of open entries frees it.
    FServices->SetOpenEntriesHostFactory([main]() -> QObject* { return new TfrmOpenEntries(*main); });
    FServices->SetEntryPicker([main, window](int& Code, int Refused) {
        return SelectEntryDialog(*main, Code, Refused, window.data(), [window]() -> IEntryBrowserHost* {
            return window && window->LayoutManager ? window->LayoutManager->EntryBrowserHost() : nullptr;
        });
    });
    // The dialog holds the watch off while it is open; that is no stop of the user's, so its close
    // never starts a watch the user stopped meanwhile, and nothing touches the notification setting.
    TMonitoredFolderCommands commands;
    auto hold = std::make_shared<std::unique_ptr<TMonitoringSuspension>>();
    commands.IsMonitoring = [window] { return window && window->IsMonitoring(); };
    commands.StopMonitoring = [main, hold] {
        if (!*hold)
            *hold = main->SuspendMonitoring();
    };
    commands.StartMonitoring = [hold] { hold->reset(); };
    commands.Clear = [window] {
        if (window)
            window->miClearClick();
    };
    FServices->SetMonitoredFolderCommands(std::move(commands));
    // The settings dialog opened at the named page once the running handler has returned.
    FServices->SetPreferences([main, window](const QString& Page) {
        if (window)
            QMetaObject::invokeMethod(
                window.data(),
                [main, window, Page] { ShowPreferences(*main, Page, window->LayoutManager.get()); },
                Qt::QueuedConnection);
    });
    // The folder-file menu takes files into other entries through the entry manager; the menus are made
    // with the main data module, right after it.
    if (FMainMenus)
        FMainMenus->SetFileCommands(FMainModule->EntryManager());
    // A later start asks this copy to come to the front; one asking before the window exists finds
    // nothing to bring forward.
    if (FInstance)
        QObject::connect(FInstance.get(), &TSingleInstance::ActivationRequested, FMainWindow.get(),
                         &TfrmLorvaneMain::DoActivate);
}

int TLorvaneProgram::RunMessageLoop()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(FMainWindow.get(), &TfrmLorvaneMain::Closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!qEnvironmentVariableIsEmpty("LORVANE_FIRST_PAINT"))
        FMainWindow->installEventFilter(new TFirstPaintReport(FMainWindow.get()));
    new TFirstPaintThreads(FMainWindow.get());
    FMainWindow->show();
    return QApplication::exec();
}
