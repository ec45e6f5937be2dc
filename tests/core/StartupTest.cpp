// The start-up order: which steps run, which box is shown and how the program ends, for every way out.
#include "uStartup.h"

#include "FakeUiServices.h"
#include "StrLib.h"
#include "StringResources.h"
#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// The answers of the scripted steps, and the step that raises (an Exception naming it, EAbort, or a
// standard exception naming it).
struct TScript
{
    bool Flag = true;
    bool FileThere = true;
    bool OtherCopy = false;
    bool Connected = true;
    QString Reason = {}; // why the connection test failed
    bool MainInitialized = true;
    bool LoggedIn = true;
    int LoopExitCode = 0;
    QString Raises = {};
    bool RaisesAbort = false;
    bool RaisesStandard = false;
};

struct TCase
{
    const char* Name;
    TScript Script;
    QStringList Steps; // the steps run, in order
    QString Shown;     // the one error box shown, or none
    TStartupOutcome Outcome;
    int ExitCode;
};

const QStringList UpToConnection = {u"flag"_s,   u"file"_s, u"single"_s,  u"icon"_s,
                                    u"splash"_s, u"app"_s,  u"modules"_s, u"test"_s};

QStringList Then(QStringList Steps, const QStringList& More)
{
    Steps += More;
    return Steps;
}

class StartupTest : public ::testing::Test
{
protected:
    // Runs the start-up with fresh user-interface services that answer OK to at most one box, and
    // collects the boxes shown (every one an error box with OK alone).
    TStartupResult Start(const TStartupSteps& Steps, bool ExpectBox)
    {
        FakeUiServices ui;
        if (ExpectBox)
            ui.QueueAnswer(TMsgDlgBtn::mbOK);
        const TStartupResult result = RunStartup(Steps);
        for (const FakeUiServices::Shown& shown : ui.Messages()) {
            EXPECT_EQ(shown.Type, TMsgDlgType::mtError);
            EXPECT_EQ(shown.Buttons, TMsgDlgBtn::mbOK);
            Shown << shown.Text;
        }
        return result;
    }

    TStartupSteps StepsOf(const TScript& Script)
    {
        auto step = [this, Script](const QString& Name) {
            Run << Name;
            if (Script.Raises != Name)
                return;
            if (Script.RaisesAbort)
                throw EAbort();
            if (Script.RaisesStandard)
                throw std::runtime_error("failed: " + Name.toStdString());
            throw Exception(u"failed: "_s + Name);
        };
        TStartupSteps steps;
        steps.IsDatabaseInitialized = [=] { return step(u"flag"_s), Script.Flag; };
        steps.DatabaseFileExists = [=] { return step(u"file"_s), Script.FileThere; };
        steps.StartWizard = [=] { step(u"wizard"_s); };
        steps.CheckSingleInstance = [=] { return step(u"single"_s), Script.OtherCopy; };
        steps.SetApplicationIcon = [=] { step(u"icon"_s); };
        steps.ShowSplash = [=] { step(u"splash"_s); };
        steps.InitializeApplication = [=] { step(u"app"_s); };
        steps.CreateDataModules = [=] { step(u"modules"_s); };
        steps.TestConnection = [=] { return step(u"test"_s), Script.Connected; };
        steps.ConnectionError = [=] { return Script.Reason; };
        steps.CreateMainModule = [=] { return step(u"main"_s), Script.MainInitialized; };
        steps.Login = [=] { return step(u"login"_s), Script.LoggedIn; };
        steps.CreateMainWindow = [=] { step(u"window"_s); };
        steps.RunMessageLoop = [=] { return step(u"loop"_s), Script.LoopExitCode; };
        return steps;
    }

    QStringList Run;
    QStringList Shown;
};
} // namespace

TEST_F(StartupTest, EveryWayOutRunsItsStepsShowsItsBoxAndEndsWithItsCode)
{
    const QStringList full = Then(UpToConnection, {u"main"_s, u"login"_s, u"window"_s, u"loop"_s});
    const int failed = StartupFailedExitCode;
    const TCase cases[] = {
        {"flag missing: the wizard and nothing else",
         {.Flag = false},
         {u"flag"_s, u"wizard"_s},
         {},
         TStartupOutcome::WizardStarted,
         0},
        {"flag unreadable counts as missing",
         {.Raises = u"flag"_s},
         {u"flag"_s, u"wizard"_s},
         {},
         TStartupOutcome::WizardStarted,
         0},
        {"wizard that cannot start: nothing shown",
         {.Flag = false, .Raises = u"wizard"_s},
         {u"flag"_s, u"wizard"_s},
         {},
         TStartupOutcome::WizardStarted,
         0},
        {"flag set but no database file: the wizard, as on a first run",
         {.FileThere = false},
         {u"flag"_s, u"file"_s, u"wizard"_s},
         {},
         TStartupOutcome::WizardStarted,
         0},
        {"a file that cannot be looked at counts as there",
         {.Raises = u"file"_s},
         full,
         {},
         TStartupOutcome::Ran,
         0},
        {"another copy runs",
         {.OtherCopy = true},
         {u"flag"_s, u"file"_s, u"single"_s},
         {},
         TStartupOutcome::AnotherCopyActivated,
         0},
        {"connection test fails",
         {.Connected = false},
         UpToConnection,
         StringResources::SDatabaseCouldNotStart(),
         TStartupOutcome::ConnectionFailed,
         failed},
        {"connection test fails with its reason: on a line below the message",
         {.Connected = false, .Reason = u"file is not a database: /data/Lorvane_Data.db"_s},
         UpToConnection,
         StringResources::SDatabaseCouldNotStart() + u"\nfile is not a database: /data/Lorvane_Data.db"_s,
         TStartupOutcome::ConnectionFailed,
         failed},
        {"main data module not initialised",
         {.MainInitialized = false},
         Then(UpToConnection, {u"main"_s}),
         StringResources::SInitializationFailed(),
         TStartupOutcome::NotInitialized,
         failed},
        {"main data module raises: no box of its own",
         {.Raises = u"main"_s},
         Then(UpToConnection, {u"main"_s}),
         {},
         TStartupOutcome::Failed,
         failed},
        {"login refused",
         {.LoggedIn = false},
         Then(UpToConnection, {u"main"_s, u"login"_s}),
         {},
         TStartupOutcome::Failed,
         failed},
        {"main window raises: no box of its own",
         {.Raises = u"window"_s},
         Then(UpToConnection, {u"main"_s, u"login"_s, u"window"_s}),
         {},
         TStartupOutcome::Failed,
         failed},
        {"data modules raise: their text is shown",
         {.Raises = u"modules"_s},
         UpToConnection.mid(0, 7),
         u"failed: modules"_s,
         TStartupOutcome::Failed,
         failed},
        {"data modules raise a standard exception: its text is shown",
         {.Raises = u"modules"_s, .RaisesStandard = true},
         UpToConnection.mid(0, 7),
         u"failed: modules"_s,
         TStartupOutcome::Failed,
         failed},
        {"data modules abort silently",
         {.Raises = u"modules"_s, .RaisesAbort = true},
         UpToConnection.mid(0, 7),
         {},
         TStartupOutcome::Failed,
         failed},
        {"full run", {}, full, {}, TStartupOutcome::Ran, 0},
        {"full run ends with the loop's code", {.LoopExitCode = 3}, full, {}, TStartupOutcome::Ran, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Run.clear();
        Shown.clear();
        const TStartupResult result = Start(StepsOf(c.Script), !c.Shown.isEmpty());
        EXPECT_EQ(Run, c.Steps);
        EXPECT_EQ(Shown, c.Shown.isEmpty() ? QStringList() : QStringList{c.Shown});
        EXPECT_EQ(result.Outcome, c.Outcome);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
    }
}

TEST_F(StartupTest, OptionalStepsMayBeLeftOut)
{
    TStartupSteps steps = StepsOf({});
    steps.SetApplicationIcon = {};
    steps.ShowSplash = {};
    steps.InitializeApplication = {};
    steps.DatabaseFileExists = {};
    steps.ConnectionError = {};
    const TStartupResult result = Start(steps, false);
    EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
    EXPECT_EQ(Run, (QStringList{u"flag"_s, u"single"_s, u"modules"_s, u"test"_s, u"main"_s, u"login"_s,
                                u"window"_s, u"loop"_s}));
}

TEST(StartupWizard, IsLorvaneDBInitInTheProgramFolder)
{
    EXPECT_EQ(WizardFileName(), QCoreApplication::applicationDirPath() + u"/LorvaneDBInit"_s);
}
