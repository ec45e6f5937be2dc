#pragma once

#include <QString>

#include <functional>

// The program block of Lorvane: the fixed order of its start-up. The program (ui/main.cpp) gives the
// real steps; tests give their own. Every step runs on the one user-interface thread.
struct TStartupSteps
{
    // The initialisation flag the wizard writes. A step that raises counts as false.
    std::function<bool()> IsDatabaseInitialized;
    // Optional: whether the database file is there (an empty step, or one that raises, counts as
    // true). A flag without its file starts the wizard as on a first run.
    std::function<bool()> DatabaseFileExists;
    // Starts the wizard without waiting; a failure to start it is ignored.
    std::function<void()> StartWizard;
    // True when another copy runs (it has been asked to come to the front).
    std::function<bool()> CheckSingleInstance;
    // Optional (an empty one is skipped): the application's icon, the splash (shown and painted once),
    // the application object (title "Lorvane").
    std::function<void()> SetApplicationIcon;
    std::function<void()> ShowSplash;
    std::function<void()> InitializeApplication;
    // Creates the database gateway (dmConnection), then the entry-blob module (dmDB).
    std::function<void()> CreateDataModules;
    // The gateway's connection test; must not raise.
    std::function<bool()> TestConnection;
    // Optional: why the connection test failed (the file and the database's reason), shown on a line
    // of its own below the message.
    std::function<QString()> ConnectionError;
    // Creates the main data module (dmMain) and answers whether it is initialised.
    std::function<bool()> CreateMainModule;
    // Optional: why the main data module is not initialised (the file and the cause), shown on a line
    // of its own below the message.
    std::function<QString()> InitializationError;
    // The current user's login.
    std::function<bool()> Login;
    // Creates the main window (frmLorvaneMain).
    std::function<void()> CreateMainWindow;
    // Runs the message loop until the main window ends the application; answers its exit code.
    std::function<int()> RunMessageLoop;
};

// How a start ended.
enum class TStartupOutcome
{
    WizardStarted,        // the flag was missing: the wizard was started, nothing else created
    AnotherCopyActivated, // another copy runs and was asked to come to the front
    ConnectionFailed,     // the database could not be reached (its message was shown)
    NotInitialized,       // the main data module was not initialised (its message was shown)
    Failed,               // an exception or a refused login ended the start
    Ran                   // the message loop ran until the program was closed
};

struct TStartupResult
{
    TStartupOutcome Outcome;
    int ExitCode; // the process exit code
};

// The exit code of a start that failed (the two ways out before the program runs end with 0).
inline constexpr int StartupFailedExitCode = 1;

// Runs the start-up in its order:
// 1. the flag: when false, or set while the database file is missing, start the wizard and end (exit
//    code 0);
// 2. the single instance: when another copy runs, end (exit code 0);
// 3. icon, splash, application object; the data modules; the connection test: when it fails, the
//    error box SDatabaseCouldNotStart with the reason below it, and end (StartupFailedExitCode);
// 4. inside one guard: the main data module (not initialised: the error box SInitializationFailed
//    with the reason below it),
//    the login, the main window; an exception here ends the start without a message of its own;
// 5. the message loop; its exit code is the program's.
// An exception raised outside that guard ends the start too; an Exception's text (not EAbort's) is
// shown as an error box.
TStartupResult RunStartup(const TStartupSteps& Steps);

// The wizard "LorvaneDBInit" in the folder of this program's executable.
QString WizardFileName();

// Whether anything stands at the database file's place (AppPaths::DatabaseFileName), a link that
// leads nowhere included: only nothing at all counts as a first run.
bool DatabaseFileInPlace();
