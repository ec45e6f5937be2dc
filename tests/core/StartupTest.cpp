// The start-up order: which steps run, which box is shown and how the program ends, for every way out.
#include "uStartup.h"

#include "FakeUiServices.h"
#include "StrLib.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFileSystems.h"
#include "TestFiles.h"
#include "TestMainModule.h"
#include "TestPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// The answers of the scripted steps, and the step that raises (an Exception naming it, EAbort, or a
// standard exception naming it).
struct TScript
{
    // The defaults describe a start in which each step succeeds, so a case names only what departs
    // from that and {} is the full run. Cases set the fields with designated initializers, which
    // must follow the order of declaration here.
    bool Flag = true;
    bool FileThere = true;
    bool OtherCopy = false;
    bool Connected = true;
    QString Reason = {}; // why the connection test failed
    bool MainInitialized = true;
    QString InitReason = {}; // why the main data module is not initialised
    bool LoggedIn = true;
    // Given back by the loop step. A value other than 0, such as 3, shows that the program's exit
    // code comes from the loop.
    int LoopExitCode = 0;
    // Compared with the name a step passes to step() in StepsOf, so it must be spelled as there,
    // for example "modules". RaisesAbort and RaisesStandard only choose what is thrown and have no
    // effect without a matching name.
    QString Raises = {};
    bool RaisesAbort = false;
    bool RaisesStandard = false;
};

// One row of the table, filled by position, so the order of the fields is the order of the
// columns.
struct TCase
{
    const char* Name;
    TScript Script;
    // A step that raises is listed too, because it is recorded before it throws.
    QStringList Steps; // the steps run, in order
    QString Shown;     // the one error box shown, or none
    TStartupOutcome Outcome;
    int ExitCode;
};

// The eight steps up to and including the connection test. Cases that end one step earlier take
// mid(0, 7), which drops "test" and ends with "modules".
const QStringList UpToConnection = {u"flag"_s,   u"file"_s, u"single"_s,  u"icon"_s,
                                    u"splash"_s, u"app"_s,  u"modules"_s, u"test"_s};

// Steps is taken by value, so appending to it leaves the shared UpToConnection as it was.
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
        // Made anew for each start, so the messages read below belong to this start alone.
        FakeUiServices ui;
        // An answer is queued only where the case expects a box.
        if (ExpectBox)
            ui.QueueAnswer(TMsgDlgBtn::mbOK);
        const TStartupResult result = RunStartup(Steps);
        // The type and the buttons are checked here for all cases at once. The text is only
        // collected, because it differs from case to case and the test compares it.
        for (const FakeUiServices::Shown& shown : ui.Messages()) {
            EXPECT_EQ(shown.Type, TMsgDlgType::mtError);
            EXPECT_EQ(shown.Buttons, TMsgDlgBtn::mbOK);
            Shown << shown.Text;
        }
        return result;
    }

    // Builds steps that record their names in Run and answer from the script. The lambdas hold
    // copies of the script, so a temporary such as StepsOf({}) may be gone when they run, but they
    // write to Run through the fixture, which must outlive them.
    TStartupSteps StepsOf(const TScript& Script)
    {
        // Records first and throws afterwards, so Run shows how far the start came even when the
        // step fails.
        auto step = [this, Script](const QString& Name) {
            Run << Name;
            if (Script.Raises != Name)
                return;
            // Checked before RaisesStandard, so the abort wins if both are set.
            if (Script.RaisesAbort)
                throw EAbort();
            if (Script.RaisesStandard)
                throw std::runtime_error("failed: " + Name.toStdString());
            // The text carries the step's name, so a case can foresee the box: a raise in
            // "modules" gives "failed: modules".
            throw Exception(u"failed: "_s + Name);
        };
        TStartupSteps steps;
        // The comma operator runs step() first and then yields the answer. If step() throws, no
        // answer is returned, so the caller sees the exception and not the value of Flag.
        steps.IsDatabaseInitialized = [=] { return step(u"flag"_s), Script.Flag; };
        steps.DatabaseFileExists = [=] { return step(u"file"_s), Script.FileThere; };
        steps.StartWizard = [=] { step(u"wizard"_s); };
        steps.CheckSingleInstance = [=] { return step(u"single"_s), Script.OtherCopy; };
        steps.SetApplicationIcon = [=] { step(u"icon"_s); };
        steps.ShowSplash = [=] { step(u"splash"_s); };
        steps.InitializeApplication = [=] { step(u"app"_s); };
        steps.CreateDataModules = [=] { step(u"modules"_s); };
        steps.TestConnection = [=] { return step(u"test"_s), Script.Connected; };
        // The two reasons are answered without a call to step(), so asking for them leaves no
        // trace in Run and the expected lists don't mention them.
        steps.ConnectionError = [=] { return Script.Reason; };
        steps.CreateMainModule = [=] { return step(u"main"_s), Script.MainInitialized; };
        steps.InitializationError = [=] { return Script.InitReason; };
        steps.Login = [=] { return step(u"login"_s), Script.LoggedIn; };
        steps.CreateMainWindow = [=] { step(u"window"_s); };
        steps.RunMessageLoop = [=] { return step(u"loop"_s), Script.LoopExitCode; };
        return steps;
    }

    // Filled by the steps while RunStartup works, in the order of the calls. A test that starts
    // more than once must clear both lists between starts.
    QStringList Run;
    QStringList Shown;
};
} // namespace

// Drives RunStartup through scripted steps alone, and compares the order of the steps, the boxes,
// the outcome and the exit code for each row.
TEST_F(StartupTest, EveryWayOutRunsItsStepsShowsItsBoxAndEndsWithItsCode)
{
    const QStringList full = Then(UpToConnection, {u"main"_s, u"login"_s, u"window"_s, u"loop"_s});
    const int failed = StartupFailedExitCode;
    // The columns are name, script, steps run, box text, outcome and exit code. For example, with
    // Raises set to "modules" the seven steps from "flag" to "modules" are recorded, the thrown
    // text "failed: modules" is the one box, and the start ends as Failed with the failure code.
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
        {"main data module not initialised with its reason: on a line below the message",
         {.MainInitialized = false,
          .InitReason = u"Cannot write file \"/data/x.dat\": No space left on device"_s},
         Then(UpToConnection, {u"main"_s}),
         StringResources::SInitializationFailed() +
             u"\nCannot write file \"/data/x.dat\": No space left on device"_s,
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
        // Adds the case's name to a failure message, as all the rows share the same expectations
        // below.
        SCOPED_TRACE(c.Name);
        // The rows run in one fixture object, so what the previous row recorded would otherwise be
        // counted in this one.
        Run.clear();
        Shown.clear();
        // Whether an answer is queued follows from the expected text, so a row can't state the two
        // in conflict.
        const TStartupResult result = Start(StepsOf(c.Script), !c.Shown.isEmpty());
        EXPECT_EQ(Run, c.Steps);
        // Whole lists are compared, so a second box fails as well as a wrong text or a missing
        // box.
        EXPECT_EQ(Shown, c.Shown.isEmpty() ? QStringList() : QStringList{c.Shown});
        EXPECT_EQ(result.Outcome, c.Outcome);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
    }
}

TEST_F(StartupTest, OptionalStepsMayBeLeftOut)
{
    // Starts from the script in which all goes well, then empties the steps that a caller need not
    // supply.
    TStartupSteps steps = StepsOf({});
    steps.SetApplicationIcon = {};
    steps.ShowSplash = {};
    steps.InitializeApplication = {};
    // Without this check the start goes on as if the database file were there, and no wizard runs.
    steps.DatabaseFileExists = {};
    steps.ConnectionError = {};
    steps.InitializationError = {};
    const TStartupResult result = Start(steps, false);
    EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
    // The full run has twelve steps. Without "file", "icon", "splash" and "app" eight remain, in
    // their usual order. The two reason functions are never recorded, so leaving them out doesn't
    // change the list.
    EXPECT_EQ(Run, (QStringList{u"flag"_s, u"single"_s, u"modules"_s, u"test"_s, u"main"_s, u"login"_s,
                                u"window"_s, u"loop"_s}));
}

TEST(StartupWizard, IsLorvaneDBInitInTheProgramFolder)
{
    // Only the path is compared, so the wizard need not have been built for this test.
    EXPECT_EQ(WizardFileName(), QCoreApplication::applicationDirPath() + u"/LorvaneDBInit"_s);
}

namespace {
// The start over the real parts of the core, as the program makes them: the gateway on the database of
// LORVANE_HOME and the main data module over it; the wizard, the single instance and the windows are
// stand-ins. What was made goes when the start ends, as at the end of the program.
class RealStartupTest : public FreshEnvTest
{
protected:
    // The icon, the splash and the application set-up stay unset, which RunStartup allows. The
    // lambdas fill the fixture's members, so the fixture must live until the start is over.
    TStartupSteps Steps()
    {
        TStartupSteps steps;
        // With the flag fixed at true, the look at the database file is what decides between the
        // wizard and an ordinary start.
        steps.IsDatabaseInitialized = [] { return true; };
        steps.DatabaseFileExists = [] { return DatabaseFileInPlace(); };
        steps.StartWizard = [this] { WizardStarted = true; };
        steps.CheckSingleInstance = [] { return false; };
        // The file name is asked for when the step runs, not when the steps are put together.
        steps.CreateDataModules = [this] {
            Connection = std::make_unique<TdmConnection>(nullptr, AppPaths::DatabaseFileName());
        };
        steps.TestConnection = [this] { return Connection->TestConnection(); };
        steps.ConnectionError = [this] { return Connection->ConnectionError(); };
        steps.CreateMainModule = [this] {
            // Needs the connection that CreateDataModules made, so the order of these two steps
            // matters here.
            Main.Make(*Connection);
            return Main->IsInitialized();
        };
        // Main is tested first because the reason may be asked for when no main module has been
        // made.
        steps.InitializationError = [this] { return Main ? Main->InitializationError() : QString(); };
        steps.Login = [] { return true; };
        steps.CreateMainWindow = [] {};
        steps.RunMessageLoop = [] { return 0; };
        return steps;
    }

    // Runs the start; answers the texts of the boxes shown (each an error box with OK).
    QStringList Start(TStartupOutcome& Outcome)
    {
        FakeUiServices ui;
        // One answer is enough, as each case ends in a single box.
        ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Outcome = RunStartup(Steps()).Outcome;
        // Main was made over the connection, so it goes first. Both are gone before the caller
        // compares the folders, so whatever they do on closing is part of what is checked.
        Main.reset();
        Connection.reset();
        QStringList shown;
        for (const FakeUiServices::Shown& box : ui.Messages()) {
            EXPECT_EQ(box.Type, TMsgDlgType::mtError);
            shown << box.Text;
        }
        return shown;
    }

    // The name is "DEFAULT", the computer's name and the suffix with nothing between them, so a
    // computer called PC1 gives DEFAULTPC1 and then the suffix.
    static QString CacheFileName()
    {
        return AppPaths::DataFolder() + u"/DEFAULT"_s + GetComputerNameText() + AppPaths::SettingsCacheSuffix;
    }

    bool WizardStarted = false;
    // Declared before Main on purpose: members are destroyed in reverse order, so Main still goes
    // before the connection if Start is left early.
    std::unique_ptr<TdmConnection> Connection;
    TestMainModule Main;
};

// The first page of the settings rows overwritten: the header and the schema read well, those rows not.
void DamagePastTheHeader(const QString& FileName)
{
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        SqlDatabase db; // opened as the program does, so that it leaves no file beside the database
        db.Open(FileName);
        // SQLite keeps the number of a table's first page in its schema, so the place to damage is
        // looked up and not assumed.
        page = db.QueryValue(u"SELECT rootpage FROM sqlite_schema WHERE name = 'Settings'"_s).toLongLong();
        pageSize = db.QueryValue(u"PRAGMA page_size"_s).toLongLong();
    }
    // Page 1 holds the file header and the start of the schema, which must stay readable. A result
    // of 0, when no such row is found, is caught here as well.
    ASSERT_GT(page, 1);
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages are counted from 1, so page 3 with a page size of 4096 begins at byte 8192.
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, char(0xA5))), pageSize);
}

// A fresh database that the program has opened before (which switched it to write-ahead logging).
QString UsedDatabase()
{
    const QString fileName = TestDatabase::MakeFresh();
    // The temporary is destroyed at the end of this statement, so the database is not held open
    // when the start under test begins. Without this first opening, the switch of the journal mode
    // would be a change made by that start.
    SqlDatabase().Open(fileName);
    return fileName;
}

// The parent folder must exist, as mkfifo makes only the last part of the path. Nobody writes to
// the FIFO, so code that opened it for reading in the ordinary blocking way would wait, and the
// test would hang instead of failing.
void MakeFifo(const QString& Path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path).constData(), 0600), 0) << std::strerror(errno);
}
} // namespace

TEST_F(RealStartupTest, AFailedStartNamesTheFileAndTheCauseBelowItsMessageAndChangesNothing)
{
    const QString database = AppPaths::DatabaseFileName();
    const QString cache = CacheFileName();
    const QString couldNotStart = StringResources::SDatabaseCouldNotStart() + u'\n';
    const QString notInitialized = StringResources::SInitializationFailed() + u'\n';
    // Kept outside the cases so that the disk outlasts Make and the loop can ask whether it was
    // mounted.
    std::unique_ptr<TSmallDisk> disk;
    const struct
    {
        const char* Name;
        // Makes the world of the start; what it answers lives while the start runs.
        std::function<std::shared_ptr<void>()> Make;
        QString Shown;
        TStartupOutcome Outcome;
    } cases[] = {
        {"a database damaged past its header",
         [&] {
             // The header and the schema still read well, so the connection test passes and the
             // damage comes to light only when the main data module reads the settings. That is
             // why the row expects NotInitialized and not ConnectionFailed.
             DamagePastTheHeader(UsedDatabase());
             return nullptr;
         },
         notInitialized + database + u": database disk image is malformed"_s,
         TStartupOutcome::NotInitialized},
        {"a data folder that cannot be written",
         [&]() -> std::shared_ptr<void> {
             // The database must be made while the folder can still be written. The guard is
             // returned so that the folder stays read-only until the round ends.
             UsedDatabase();
             return std::make_shared<TReadOnlyFolder>(AppPaths::DataFolder());
         },
         notInitialized + u"Cannot create file \"%1\": Permission denied"_s.arg(cache),
         TStartupOutcome::NotInitialized},
        {"a full disk, the database elsewhere",
         [&]() -> std::shared_ptr<void> {
             std::filesystem::remove_all(QFile::encodeName(AppPaths::DataFolder()).toStdString());
             disk = std::make_unique<TSmallDisk>(AppPaths::DataFolder());
             // Without a mount there is nothing to prepare. The loop sees the same state and skips
             // the case.
             if (!disk->Mounted())
                 return nullptr;
             QDir().mkpath(Env.Root() + u"/elsewhere"_s);
             // The link must be in place before the database is made, so that the database lands
             // outside the small disk. The full disk then stops only the settings file, which lies
             // directly in the data folder.
             QFile::link(Env.Root() + u"/elsewhere"_s, AppPaths::DatabaseFolder());
             UsedDatabase();
             // Filled last, as the link itself is made on this disk.
             disk->Fill();
             return nullptr;
         },
         notInitialized + u"Cannot write file \"%1\": %2"_s.arg(cache, TSmallDisk::FullText()),
         TStartupOutcome::NotInitialized},
        {"a folder in the database's place",
         [&] {
             // Makes a folder under the very name the database file should have.
             QDir().mkpath(database);
             return nullptr;
         },
         couldNotStart + u"The database file \"%1\" is a folder, not a file."_s.arg(database),
         TStartupOutcome::ConnectionFailed},
        {"a FIFO in the database's place",
         [&] {
             QDir().mkpath(AppPaths::DatabaseFolder());
             MakeFifo(database);
             return nullptr;
         },
         couldNotStart + u"The database file \"%1\" is a FIFO (named pipe), not a file."_s.arg(database),
         TStartupOutcome::ConnectionFailed},
        {"a FIFO as the settings file",
         [&] {
             UsedDatabase();
             MakeFifo(cache);
             return nullptr;
         },
         notInitialized + StringResources::SSettingsCacheNotAFile().arg(cache, u"a FIFO (named pipe)"_s),
         TStartupOutcome::NotInitialized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The order matters: the disk of an earlier round is given up before the folder it was
        // made on is removed.
        disk.reset();
        std::filesystem::remove_all(QFile::encodeName(AppPaths::DataFolder()).toStdString());
        // remove_all deletes a symbolic link without following it, so the folder the link pointed
        // to needs a removal of its own. A path that doesn't exist is no error, so this also suits
        // rounds that never made it.
        std::filesystem::remove_all(QFile::encodeName(Env.Root() + u"/elsewhere"_s).toStdString());
        QDir().mkpath(AppPaths::DataFolder());
        // Held to the end of the round, so the conditions are the same for both snapshots.
        const std::shared_ptr<void> world = c.Make();
        // Only the full-disk case sets disk. Where it can't be mounted, continue leaves out that
        // case alone and the others still run.
        if (disk && !disk->Mounted()) {
            std::cout << "[  SKIPPED ] " << c.Name << ": " << disk->Reason().toStdString() << '\n';
            continue;
        }
        // Taken after the world is made, so the preparation itself doesn't count as a change.
        const QStringList before = TreeSnapshot(Env.Root());
        // No row expects Ran, so this starting value can't pass for a right answer.
        TStartupOutcome outcome = TStartupOutcome::Ran;
        EXPECT_EQ(Start(outcome), QStringList{c.Shown});
        EXPECT_EQ(outcome, c.Outcome);
        EXPECT_FALSE(WizardStarted);
        // Compared after Start has let go of the modules. A file left behind by the failed start,
        // such as a partly written settings file, would show up here.
        EXPECT_EQ(TreeSnapshot(Env.Root()), before);
    }
}
