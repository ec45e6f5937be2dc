#include "uStartup.h"

#include "IUiServices.h"
#include "StrLib.h"
#include "StringResources.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QFileInfo>

namespace {
void ShowError(const QString& Text)
{
    UiServices().MessageDlg(Text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void RunOptional(const std::function<void()>& Step)
{
    if (Step)
        Step();
}

bool ReadFlag(const TStartupSteps& Steps)
{
    try {
        return Steps.IsDatabaseInitialized();
    } catch (const std::exception&) {
        return false; // an unreadable flag is a missing one: the wizard starts
    }
}

// A file that cannot even be looked at counts as there: the connection test then says what is wrong.
bool DatabaseFilePresent(const TStartupSteps& Steps)
{
    try {
        return !Steps.DatabaseFileExists || Steps.DatabaseFileExists();
    } catch (const std::exception&) {
        return true;
    }
}

// The message, and below it the reason when the optional step gives one.
QString WithReason(const QString& Message, const std::function<QString()>& Reason)
{
    const QString reason = Reason ? Reason() : QString();
    return reason.isEmpty() ? Message : Message + QLatin1Char('\n') + reason;
}

TStartupResult Ended(TStartupOutcome Outcome)
{
    const bool normal =
        Outcome == TStartupOutcome::WizardStarted || Outcome == TStartupOutcome::AnotherCopyActivated;
    return {Outcome, normal ? 0 : StartupFailedExitCode};
}

TStartupResult RunGuarded(const TStartupSteps& Steps)
{
    if (Steps.CheckSingleInstance())
        return Ended(TStartupOutcome::AnotherCopyActivated);

    RunOptional(Steps.SetApplicationIcon);
    RunOptional(Steps.ShowSplash);
    RunOptional(Steps.InitializeApplication);

    Steps.CreateDataModules();
    if (!Steps.TestConnection()) {
        ShowError(WithReason(StringResources::SDatabaseCouldNotStart(), Steps.ConnectionError));
        return Ended(TStartupOutcome::ConnectionFailed);
    }

    try {
        if (!Steps.CreateMainModule()) {
            ShowError(WithReason(StringResources::SInitializationFailed(), Steps.InitializationError));
            return Ended(TStartupOutcome::NotInitialized);
        }
        if (!Steps.Login())
            return Ended(TStartupOutcome::Failed);
        Steps.CreateMainWindow();
    } catch (const std::exception&) {
        // Whatever went wrong was the module's or the window's to report.
        return Ended(TStartupOutcome::Failed);
    }

    return {TStartupOutcome::Ran, Steps.RunMessageLoop()};
}
} // namespace

TStartupResult RunStartup(const TStartupSteps& Steps)
{
    // Without its database the flag is no use: the wizard makes one, as on a first run.
    if (!ReadFlag(Steps) || !DatabaseFilePresent(Steps)) {
        try {
            Steps.StartWizard();
        } catch (const std::exception&) {
            // Not started: the program ends all the same, and says nothing.
        }
        return Ended(TStartupOutcome::WizardStarted);
    }

    try {
        return RunGuarded(Steps);
    } catch (...) {
        // The last guard of the program block: whatever was thrown ends the start.
        if (const auto text = MessageOfCurrentException())
            ShowError(*text);
    }
    return Ended(TStartupOutcome::Failed);
}

QString WizardFileName()
{
    return GetAppFolder() + QStringLiteral("LorvaneDBInit");
}

bool DatabaseFileInPlace()
{
    const QFileInfo file(AppPaths::DatabaseFileName());
    return file.exists() || file.isSymLink(); // a dangling link is not a missing file
}
