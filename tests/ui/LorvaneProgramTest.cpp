// The program block with its real steps, in this process: the flag in a fresh config folder, the lock
// in a fresh runtime folder, the database in a fresh data folder; only the message loop is replaced. The
// real window with its real layout and side browsers: its keys, menu items and buttons as a user reaches
// them.
#include "LorvaneProgram.h"
#include "dMainMenus.h"
#include "fBackupDatabase.h"
#include "fBookBrowser.h"
#include "fCategories.h"
#include "fEditCategory.h"
#include "fEntryBrowser.h"
#include "fMain.h"
#include "fManageMonitoredFolder.h"
#include "fOpenEntries.h"
#include "fPreferences.h"
#include "fRestoreDatabase.h"
#include "fSelectEntry.h"
#include "fSplash.h"
#include "fTaskAssistant.h"
#include "uFontSetUp.h"
#include "uMainLayout.h"

#include "EngineVL.h"
#include "IUiServices.h"
#include "SettingMgrDatabaseVL.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "uSystemImageList.h"

#include "BTreeView.h"
#include "CoolMenu.h"
#include "DBOwnerDrawnGrid.h"
#include "DropDownPanel.h"
#include "FakeUiServices.h"
#include "FancyComboBoxes.h"
#include "FrameLabel.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "UserInput.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"
#include "system/Processes.h"
#include "system/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Runs the program's own start-up inside the test process and looks at it from within. SetUp swaps
// the hook that launches other programs for one that only notes the command line in Started, and
// Start swaps the message loop for a callback and runs the remaining steps as they are. Checks on
// the live window therefore belong in that callback, while the program object and its modules
// exist; checks on what a run leaves behind come after the TLorvaneProgram has gone out of scope.
// RunWindow and ExpectFailedStart wrap these two shapes for a start that succeeds and one that
// ends in an error box.
class LorvaneProgramTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The lock file lives in this folder, so a test without it would have nothing to check its
        // lock against.
        ASSERT_TRUE(Runtime.isValid());
        // Returning true tells the caller that the launch succeeded, while nothing is really
        // started. The program and its arguments are joined with single spaces, so a launch
        // without arguments is recorded as the bare program name; the tests rely on this to see
        // that no arguments were passed.
        FOldStartHook = SetStartProgramHook([this](const QString& Program, const QStringList& Arguments) {
            Started << (QStringList{Program} + Arguments).join(u' ');
            return true;
        });
    }
    // The hook installed in SetUp captures this fixture, so it has to be replaced before the
    // fixture is destroyed.
    void TearDown() override { SetStartProgramHook(std::move(FOldStartHook)); }

    // Runs the start-up; the message loop, when reached, runs Loop instead.
    TStartupResult Start(
        TLorvaneProgram& Program, std::function<int()> Loop = [] { return 0; })
    {
        // Only the message loop is exchanged in this copy of the steps. With the default callback
        // a start that reaches the loop gets 0 back at once and goes straight on to its end.
        TStartupSteps steps = Program.Steps();
        steps.RunMessageLoop = std::move(Loop);
        return RunStartup(steps);
    }

    // The start ended with Outcome and a failure exit code after the one error box Message, before the
    // main window.
    void ExpectFailedStart(TLorvaneProgram& Program, TStartupOutcome Outcome, const QString& Message)
    {
        // The answer is queued before the start because the box comes up while Start is still
        // running and needs its reply there.
        FakeUiServices ui;
        ui.QueueAnswer(TMsgDlgBtn::mbOK);
        const TStartupResult result = Start(Program);
        EXPECT_EQ(result.Outcome, Outcome);
        EXPECT_NE(result.ExitCode, 0);
        // An ASSERT, since the lines after it index the first message and would read past an empty
        // list.
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_EQ(ui.Messages()[0].Title, u"Lorvane"_s);
        EXPECT_EQ(ui.Messages()[0].Text, Message);
        EXPECT_EQ(ui.Messages()[0].Type, TMsgDlgType::mtError);
        EXPECT_EQ(Program.MainWindow(), nullptr);
        // The caller still owns Program at this point, so the splash can be checked before the
        // program's destruction takes it away.
        EXPECT_TRUE(frmSplash && frmSplash->isVisible()) << "the splash stays until the program ends";
    }

    // Follows the instance's own naming: its name plus ".lock", in the runtime folder the tests
    // hand to TLorvaneProgram.
    QString LockFileName() const { return Runtime.filePath(TSingleInstance::Name() + u".lock"_s); }

    // A full start over a fresh database, the splash gone and the window shown and active; Body gets
    // the window and its layout. The window is 1600 pixels wide (every toolbar button fits), or, OnScreen,
    // just the screen (the mouse can reach every point of it).
    void RunWindow(const std::function<void(TfrmLorvaneMain&, TMainLayoutManager&)>& Body,
                   bool OnScreen = false)
    {
        // Both the flag and a usable database are needed to get as far as the window: without the
        // flag, or without a database file, the start hands over to the wizard instead.
        ConfigKeys::SetDatabaseInitialized(true);
        TestDatabase::MakeFresh();
        // Declared before the program so that it is destroyed after it, and a box shown while the
        // program shuts down still meets the fake services.
        FakeUiServices dialogs;
        TLorvaneProgram program(Runtime.path());
        const TStartupResult result = Start(program, [&] {
            // Left alone, the splash stays up for two seconds of its own; deleting it leaves the
            // main window as the one the test activates and clicks.
            delete frmSplash;
            TfrmLorvaneMain& window = *program.MainWindow();
            window.resize(1600, 700);
            window.show();
            // Set after show, so that the screen asked for is the one the window is on, and so
            // that it overrides the 1600 by 700 given above.
            if (OnScreen)
                window.setGeometry(window.screen()->availableGeometry());
            window.activateWindow();
            // Qt reports a focus widget only for the active window, so the focus checks and key
            // presses in Body depend on this wait.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            // An unchecked downcast: it holds as long as the program gives its window a
            // TMainLayoutManager as layout manager. An ASSERT that fails in Body leaves Body only;
            // the callback still returns 0 and the program ends in the ordinary way.
            Body(window, static_cast<TMainLayoutManager&>(*window.LayoutManager));
            return 0;
        });
        EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
    }

    // A folder of its own for each test, so a lock held elsewhere cannot make a start here look
    // like a second copy. It must be the folder given to both the program and any TSingleInstance
    // that is meant to meet it.
    QTemporaryDir Runtime;
    // One entry for each launch asked for, in the order of the calls, as the program and its
    // arguments joined by spaces.
    QStringList Started;

private:
    // The hook that was in place before SetUp, kept for TearDown to put back.
    TStartProgramHook FOldStartHook;
};
} // namespace

// The flag alone decides here: a good database is present, yet the start goes no further than
// launching the wizard, and that counts as a normal end with exit code 0.
TEST_F(LorvaneProgramTest, WithoutTheFlagOnlyTheWizardStarts)
{
    TestDatabase::MakeFresh(); // even with a database there
    TLorvaneProgram program(Runtime.path());
    const TStartupResult result = Start(program);
    EXPECT_EQ(result.Outcome, TStartupOutcome::WizardStarted);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Started, QStringList{WizardFileName()}) << "no arguments";
    // Looked at while the program object is still alive, so a lock it had taken would still be on
    // the disk.
    EXPECT_FALSE(QFile::exists(LockFileName()));
    EXPECT_EQ(program.MainWindow(), nullptr);
    EXPECT_EQ(frmSplash, nullptr);
}

// Each row of the table puts one state of the database file on the disk, starts a new program over
// it and expects either the wizard or a single error box. The bytes of the file are compared
// before and after, so an attempt to repair, upgrade or recreate it would show.
TEST_F(LorvaneProgramTest, WithTheFlagSetAMissingOrUnusableDatabaseIsToldAndNothingIsDeleted)
{
    ConfigKeys::SetDatabaseInitialized(true);
    // Kept for the damaged case: its first 4096 bytes hold a genuine SQLite header, so the file is
    // taken for a database, and the 4096 bytes of 'x' after them make its contents malformed.
    // Plain text, in contrast, fails already at the header and gives another reason.
    QByteArray pristine;
    {
        QFile file(TestDatabase::PristineFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        pristine = file.readAll();
    }
    // How the file is made depends on which field is filled, tested in this order: DroppedTable,
    // then ApplicationId, then Content. A row with none of them leaves no file at all. A null
    // Reason marks the row that expects the wizard instead of an error box.
    const struct
    {
        const char* Name;
        QByteArray Content; // empty: no file at all
        // Zero means that no foreign database is made for the row; any other value is written into
        // a new database as its application id.
        int ApplicationId;
        const char* Reason;                 // in the second line of the box; none: the wizard starts
        const char* DroppedTable = nullptr; // a fresh database of ours without this table
    } cases[] = {
        {"no database file: the wizard, as on a first run", {}, 0, nullptr},
        {"not a database", "this is not an SQLite file, only some text", 0, "file is not a database"},
        {"a damaged database", pristine.left(4096) + QByteArray(4096, 'x'), 0, "malformed"},
        {"another program's database", {}, 0x12345678, "is not a Lorvane database"},
        // The schema it is compared with is the one the program was built with: it holds every table.
        {"our database without one of its tables", {}, 0, "missing tables: Bookmarks", "Bookmarks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The hook appends to the same list for the whole test, so without this the wizard launch
        // of the first row would be found again in the rows that expect no launch.
        Started.clear();
        // The folder has to exist before a file can be written into it, and the file of the
        // previous row must go, or the row that follows would start from its contents.
        QDir().mkpath(AppPaths::DatabaseFolder());
        QFile::remove(AppPaths::DatabaseFileName());
        if (c.DroppedTable) {
            // The connection lives in this branch only, so it is closed before the file's bytes
            // are read and before the program opens it.
            SqlDatabase db;
            db.Open(TestDatabase::MakeFresh(), SqlDatabase::OpenMode::Existing);
            db.Execute(u"DROP TABLE %1"_s.arg(QLatin1String(c.DroppedTable)));
        } else if (c.ApplicationId) {
            SqlDatabase db;
            db.Open(AppPaths::DatabaseFileName(), SqlDatabase::OpenMode::Create);
            // The id is put in as a decimal number, 305419896 for the row's 0x12345678. The table
            // gives the file contents of its own, so it is a sound SQLite database that fails only
            // for belonging to another program.
            db.Execute(u"PRAGMA application_id = %1; CREATE TABLE t(x)"_s.arg(c.ApplicationId));
        } else if (!c.Content.isEmpty()) {
            QFile file(AppPaths::DatabaseFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Content);
        }
        // Taken after the file has been prepared and before the program sees it, as the reference
        // for the comparison at the end of the row.
        const QByteArray before = ReadFile(AppPaths::DatabaseFileName());

        // Made anew inside the loop, so each row's splash and modules are gone before the next row
        // changes the file.
        TLorvaneProgram program(Runtime.path());
        if (!c.Reason) {
            // No fake box is set up in this branch because the wizard is launched without any
            // message; only the outcome and the recorded launch are checked.
            const TStartupResult result = Start(program);
            EXPECT_EQ(result.Outcome, TStartupOutcome::WizardStarted);
            EXPECT_EQ(result.ExitCode, 0);
            EXPECT_EQ(Started, QStringList{WizardFileName()});
            continue;
        }
        FakeUiServices ui;
        ui.QueueAnswer(TMsgDlgBtn::mbOK);
        const TStartupResult result = Start(program);
        EXPECT_EQ(result.Outcome, TStartupOutcome::ConnectionFailed);
        EXPECT_NE(result.ExitCode, 0);
        EXPECT_EQ(Started, QStringList());
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_EQ(ui.Messages()[0].Title, u"Lorvane"_s);
        // The box has exactly two lines: the general message first, then the file's path with the
        // reason. The count is asserted because both lines are indexed below.
        const QStringList lines = ui.Messages()[0].Text.split(u'\n');
        ASSERT_EQ(lines.size(), 2) << ui.Messages()[0].Text.toStdString();
        EXPECT_EQ(lines[0], StringResources::SDatabaseCouldNotStart());
        EXPECT_TRUE(lines[1].contains(QDir::toNativeSeparators(AppPaths::DatabaseFileName())))
            << lines[1].toStdString();
        // Only a part of the reason is looked for, so the words around it, such as those of
        // SQLite's own error text, may differ.
        EXPECT_TRUE(lines[1].contains(QLatin1String(c.Reason))) << lines[1].toStdString();
        EXPECT_EQ(ReadFile(AppPaths::DatabaseFileName()), before) << "the file is left as it was";
    }
    EXPECT_EQ(frmSplash, nullptr) << "the splash went with its program";
}

// The running copy and the second start share one process here; what makes them meet is the
// runtime folder that both are given.
TEST_F(LorvaneProgramTest, ASecondStartAsksTheRunningCopyAndEnds)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    TSingleInstance running(Runtime.path());
    // False means that no other copy was found, and this object now holds the lock. For a later
    // caller with the same folder the answer is true.
    ASSERT_FALSE(running.CheckSingleInstance());
    // Has to listen before the start, since the request may already arrive while the start is
    // running.
    QSignalSpy asked(&running, &TSingleInstance::ActivationRequested);

    TLorvaneProgram program(Runtime.path());
    const TStartupResult result = Start(program);
    EXPECT_EQ(result.Outcome, TStartupOutcome::AnotherCopyActivated);
    EXPECT_EQ(result.ExitCode, 0);
    // wait() is satisfied only by a signal that comes during the wait. The size is tested first so
    // that a request already received is not waited for a second time.
    EXPECT_TRUE(asked.size() == 1 || asked.wait());
    EXPECT_EQ(program.MainWindow(), nullptr);
    EXPECT_EQ(frmSplash, nullptr);
}

// One full run from start to end: the modules and services while the loop runs, then the lock, the
// global pointers and the stored settings once the program is gone. The inner block marks that
// border, since the checks after it need the program destroyed.
TEST_F(LorvaneProgramTest, AFullStartShowsTheMainWindowAndComesToTheFrontForALaterStart)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    {
        FakeUiServices dialogs;
        TLorvaneProgram program(Runtime.path());
        const TStartupResult result = Start(program, [&] {
            TfrmLorvaneMain* window = frmLorvaneMain;
            EXPECT_EQ(window, program.MainWindow());
            // Leaves the callback before the null window is used; the EXPECT above has recorded
            // the failure already.
            if (!window)
                return 7;
            EXPECT_EQ(window->windowTitle(), u"Lorvane"_s);
            EXPECT_TRUE(SingleInstance::IsProgramRunning(Runtime.path()));
            EXPECT_TRUE(dmMain && dmMain->IsInitialized());
            EXPECT_NE(dmDB, nullptr);
            EXPECT_NE(CurrentUser, nullptr);
            EXPECT_NE(dmMainMenus, nullptr) << "the shared popup menus";
            if (dmMainMenus) {
                EXPECT_EQ(dmMainMenus->FileCommands(),
                          static_cast<IFolderFilesCommands*>(dmMain->EntryManager()))
                    << "the folder-file menu takes files through the entry manager";
            }
            QString caption;
            // The reply is registered before the dialog is asked for, since it acts on the dialog
            // once that is open. It notes the caption and rejects, so no setting is changed.
            QueueDialogAnswer<TFrmPreferences>([&](TFrmPreferences* Dialog) {
                caption = Dialog->laCaption->text();
                Dialog->reject();
            });
            UiServices().ShowPreferences(u"laMail"_s);
            // Returns at once if the caption has been noted already, and otherwise keeps the event
            // loop going until the reply has run.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }));
            EXPECT_EQ(caption, u"Exports / e-Mail"_s) << "the settings open at the page asked for";
            EXPECT_NE(dmMain->Categories()->FindByCode(1), nullptr) << "the tree is loaded";
            // The monitored-folder dialog holds the watch off while open, offers Clear, and gives the
            // watch back as the user left it, a stop of the user's included.
            for (const bool stopped : {false, true}) {
                stopped ? window->StopMonitoring() : window->StartMonitoring();
                // Both flags begin with the value that fails the checks below, so a dialog that
                // never opened cannot pass for one that behaved.
                bool watchedWhileOpen = true;
                bool clearOffered = false;
                QueueDialogAnswer<TfrmManageMonitoredFolder>([&](TfrmManageMonitoredFolder* Dialog) {
                    watchedWhileOpen = window->IsMonitoring();
                    clearOffered = Dialog->btnClear->isEnabled();
                    Dialog->btnClose->click();
                });
                UiServices().ManageMonitoredFolder();
                EXPECT_FALSE(watchedWhileOpen);
                EXPECT_TRUE(clearOffered);
                // With stopped false the watch was on and has to be on again; with stopped true it
                // was off and must stay off, so closing the dialog may not simply start it.
                EXPECT_EQ(window->IsMonitoring(), !stopped);
            }
            // The last round left the watch stopped; the rest of the run goes on with it started.
            window->StartMonitoring();
            EXPECT_FALSE(dmMain->SystemImages()
                             ->Icon(GetShellIconIndex(dmMain->SystemImages(), u"a.txt"_s, 0))
                             .isNull());

            // The window went to the tray; a later start brings it back.
            window->hide();
            // Plays the later start: it finds the lock of the running program, so its check
            // answers true and the running copy is asked to show itself. The request is handled by
            // the event loop, hence the wait for the window rather than an immediate check.
            TSingleInstance later(Runtime.path());
            EXPECT_TRUE(later.CheckSingleInstance());
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
            // The width 777 is a marker that the query at the end of the test searches for in the
            // stored settings.
            window->setGeometry(60, 50, 777, 555); // stored when the window goes
            return 0;
        });
        EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
        EXPECT_EQ(result.ExitCode, 0);
    }
    // The modules, the window and the settings manager are reached through global pointers; each
    // must be null again, or the next start in this process would find one that points to a
    // destroyed object.
    EXPECT_EQ(frmLorvaneMain, nullptr);
    EXPECT_EQ(dmMainMenus, nullptr);
    EXPECT_EQ(dmMain, nullptr);
    EXPECT_EQ(dmDB, nullptr);
    EXPECT_EQ(SettingsManager, nullptr);
    EXPECT_FALSE(SingleInstance::IsProgramRunning(Runtime.path())) << "the lock goes with the program";
    SqlDatabase db;
    db.Open(AppPaths::DatabaseFileName());
    SqlStatement rows(db, u"SELECT count(*) FROM Settings WHERE _Values LIKE '%Extract folder=%'"_s);
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Int64(0), 1) << "the settings were uploaded before the gateway closed";
    // The width was set at the very end of the loop, so a match means the placement was taken from
    // the window as it closed, and still in time for the upload.
    SqlStatement placement(
        db,
        u"SELECT count(*) FROM Settings WHERE _Key LIKE '%TfrmLorvaneMain%' AND _Values LIKE '%Width=777%'"_s);
    ASSERT_TRUE(placement.Step());
    EXPECT_EQ(placement.Int64(0), 1) << "the window stored its placement before the settings were uploaded";
}

// The only way to see what ends the loop is to run the program's real one, so the step is wrapped
// here rather than replaced. The test acts from timers that fire while that loop runs.
TEST_F(LorvaneProgramTest, TheLoopEndsWhenTheMainWindowsCloseIsAcceptedNotWhenTheLastVisibleWindowCloses)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    TLorvaneProgram program(Runtime.path());
    TStartupSteps steps = program.Steps();
    bool ranOn = false;
    // The original step is copied into run before the member is overwritten; a lambda that called
    // the member itself would call itself without end.
    steps.RunMessageLoop = [&, run = steps.RunMessageLoop] {
        // A timer of zero milliseconds waits for the event loop, so this body runs inside run()
        // below and not before it.
        QTimer::singleShot(0, [&] {
            delete frmSplash;
            TfrmLorvaneMain* window = program.MainWindow();
            window->hide(); // as in the tray
            {
                QDialog box; // a box shown meanwhile closes as the last visible window
                box.show();
                box.close();
            }
            // If closing the box had ended the loop, this later timer would not get to fire and
            // ranOn would stay false. With the window as its context, the timer is dropped should
            // the window be destroyed first.
            QTimer::singleShot(50, window, [&ranOn, window] {
                ranOn = true;
                window->DoExitApplication();
            });
        });
        return run();
    };
    const TStartupResult result = RunStartup(steps);
    // This property belongs to the application object that all tests of the process share, so it
    // is set back to Qt's default for the tests that follow.
    QApplication::setQuitOnLastWindowClosed(true);
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
    EXPECT_EQ(result.ExitCode, 0);
}

TEST_F(LorvaneProgramTest, TheSplashShowsWhileTheModulesLoadAndGoesByItselfTwoSecondsLater)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    TLorvaneProgram program(Runtime.path());
    TStartupSteps steps = program.Steps();
    bool shownWhileLoading = false;
    // The splash is inspected just before the original step runs, which shows that it is up by the
    // time the data modules are created. The step's own function is kept in create and then
    // called, so loading goes on as usual.
    steps.CreateDataModules = [&, create = steps.CreateDataModules] {
        shownWhileLoading = frmSplash && frmSplash->isVisible() && !frmSplash->laClose->isVisible() &&
                            !frmSplash->laCredits->isVisible();
        create();
    };
    steps.RunMessageLoop = [&] {
        program.MainWindow()->show();
        // The splash deletes itself later in this callback; a QPointer turns null then, where a
        // plain pointer would dangle.
        const QPointer<TfrmSplash> splash = frmSplash;
        if (!splash)
            return 7;
        EXPECT_NE(splash->parentWidget(), program.MainWindow()) << "the splash belongs to the application";
        QTest::keyClick(splash, Qt::Key_Escape);
        EXPECT_TRUE(splash->isVisible()) << "Escape does not end the splash";
        EXPECT_TRUE(splash->Timer1->isActive());
        EXPECT_EQ(splash->Timer1->interval(), 2000);
        // Sends the timer's signal by hand, so the test sees what happens after 2000 milliseconds
        // without waiting for them. The interval is checked separately, just above.
        QMetaObject::invokeMethod(splash->Timer1, "timeout");
        // The deletion may be carried out by the event loop, so the pointer is waited for and not
        // read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }));
        EXPECT_EQ(frmSplash, nullptr);
        EXPECT_TRUE(program.MainWindow()->isVisible());
        return 0;
    };
    EXPECT_EQ(RunStartup(steps).Outcome, TStartupOutcome::Ran);
    EXPECT_TRUE(shownWhileLoading);
}

// The connection is tested on another thread while the splash is made and painted (after the font
// set-up it waits for); a program that ends before its test step waits for that test first.
TEST_F(LorvaneProgramTest, AProgramEndingBeforeItsConnectionTestStepWaitsForTheTest)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    {
        // The program is given only the address of this object, so it is declared first and
        // thereby destroyed last, after the program that may still refer to it.
        TFontSetUp fonts;
        TLorvaneProgram program(Runtime.path());
        program.SetFontSetUp(&fonts);
        TStartupSteps steps = program.Steps();
        // The steps are called by hand in their start-up order and broken off after the splash.
        // The step that would collect the result of the connection test is never called, which
        // leaves the waiting to the program's destructor at the end of the block.
        ASSERT_FALSE(steps.CheckSingleInstance());
        steps.ShowSplash();
        ASSERT_TRUE(frmSplash && frmSplash->isVisible());
    }
    EXPECT_EQ(frmSplash, nullptr);
    // The test left nothing behind: the file opens and takes a write.
    SqlDatabase db;
    db.Open(AppPaths::DatabaseFileName(), SqlDatabase::OpenMode::Existing);
    // BEGIN IMMEDIATE takes SQLite's write lock straight away, so a transaction still open from
    // the test thread would make this statement fail.
    db.Execute(u"BEGIN IMMEDIATE; COMMIT"_s);
}

// Two complete runs over the same database: the first sets the geometry and ends, the second only
// reads where its window has come up. What links them is the stored placement.
TEST_F(LorvaneProgramTest, TheMainWindowOpensWhereTheLastRunLeftIt)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    const QRect left(60, 40, 720, 530);
    // The program is local to the lambda, so it is destroyed, with its window and settings, before
    // the lambda returns. The second run thus begins after everything of the first has been
    // written.
    const auto run = [&](const std::function<void(TfrmLorvaneMain&)>& Body) {
        TLorvaneProgram program(Runtime.path());
        const TStartupResult result = Start(program, [&] {
            program.MainWindow()->show();
            Body(*program.MainWindow());
            return 0;
        });
        EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
    };
    run([&](TfrmLorvaneMain& Window) {
        EXPECT_NE(Window.findChild<QWidget*>(u"paHint"_s), nullptr) << "the window has its hint bar";
        QTest::keyClick(&Window, Qt::Key_Escape);
        EXPECT_TRUE(Window.isVisible()) << "Escape does not close the main window";
        // Done last in the body, so that this is the geometry the window has when it goes.
        Window.setGeometry(left);
    });
    // The placement is written while the window goes, before the settings are uploaded at the end.
    run([&](TfrmLorvaneMain& Window) { EXPECT_EQ(Window.geometry(), left); });
}

// Plants a stored setting of the wrong type and expects the start to stop at it: text where the
// entry sort order needs a number.
TEST_F(LorvaneProgramTest, AMainDataModuleThatCannotInitialiseShowsTheMessageAndFails)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    {
        // The block ends the gateway and the settings store before the program opens the same
        // database with its own.
        TdmConnection gateway;
        const TUser user;
        TDatabaseSettingsManager store(user, gateway);
        store.BeginUpdate();
        store.UseThisUserAllComputers();
        store.OpenKey(u"Settings\\entries"_s);
        store.WriteString(u"Entries sort order"_s, u"newest"_s, u"*"_s);
        store.EndUpdate();
        // The write has to be flushed while the gateway is still there, or the program would not
        // find the bad value in the database.
        store.FlushSettings();
    }
    TLorvaneProgram program(Runtime.path());
    // The reason below the message: the stored value that does not convert.
    ExpectFailedStart(program, TStartupOutcome::NotInitialized,
                      StringResources::SInitializationFailed() +
                          u"\n'newest' is not a valid integer value"_s);
}

// Covers the whole path: back up, change the database and the settings in memory, restore, end,
// start anew. Row 901, the size limit 4321 and the recent category 1 are the marks made after the
// backup; finding one in the file at the end would mean the old run had written over the restored
// data.
TEST_F(LorvaneProgramTest, ARestoreEndsTheRunWithoutWritingItsStateOverTheRestoredRowsAndStartsANewCopy)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    const QString backups = Env.Root() + u"/backups/"_s;
    ASSERT_TRUE(QDir().mkpath(backups));
    // Begins as true, so the check below also fails if the hook is never called.
    bool lockedAtRestart = true;
    // Replaces the fixture's hook for the time of the run, so that the state is noted at the very
    // moment of the launch. It captures locals of this test by reference, which is why the
    // fixture's hook is put back further down.
    const TStartProgramHook fixtureHook =
        SetStartProgramHook([&](const QString& Program, const QStringList& Arguments) {
            lockedAtRestart = SingleInstance::IsProgramRunning(Runtime.path()) || dmMain || frmLorvaneMain;
            Started << (QStringList{Program} + Arguments).join(u' ');
            return true;
        });
    // Declared outside the block because its box texts are read after the program has gone.
    FakeUiServices ui;
    {
        TLorvaneProgram program(Runtime.path());
        TStartupSteps steps = program.Steps();
        bool restored = false;
        // Uses the real loop, since the restore itself has to end it: after a successful restore
        // nothing in this test asks the program to exit.
        steps.RunMessageLoop = [&, run = steps.RunMessageLoop] {
            QTimer::singleShot(0, [&] {
                delete frmSplash;
                TfrmLorvaneMain* window = program.MainWindow();
                QueueDialogAnswer<TfrmBackupDatabase>([&](TfrmBackupDatabase* Dialog) {
                    Dialog->edFolder->setText(backups);
                    Dialog->btnBackupClick();
                });
                // The confirmation box of the backup appears inside the call below, so its answer
                // has to be waiting beforehand. The same holds for the restore further down.
                ui.QueueAnswer(TMsgDlgBtn::mbOK);
                ShowBackupDatabase(*dmMain, window);
                const QStringList made = QDir(backups).entryList({u"*.dat"_s}, QDir::Files);
                EXPECT_EQ(made.size(), 1);
                // Without a backup there is nothing to restore, and then nothing would end the
                // loop; the exit is asked for here so that the test can finish.
                if (made.isEmpty())
                    return window->DoExitApplication();
                // Changes after the backup: a row, and a setting the run would save when it ends.
                dmConnection->GetConnection().Execute(
                    u"INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (901, 'g', 'After the backup')"_s);
                // Changed in memory only. A run that saves its settings at the end in the usual
                // way would write it to the database, and that is what must not happen after a
                // restore.
                dmMain->FMailSizeLimit = 4321;
                dmMain->MostUsedCategories()->UseCategory(1);
                dmMain->MostUsedCategories()->SaveRecent();
                QueueDialogAnswer<TFrmRestoreDatabase>([&](TFrmRestoreDatabase* Dialog) {
                    Dialog->edFile->setText(backups + made.first());
                    Dialog->btnRestoreClick();
                });
                ui.QueueAnswer(TMsgDlgBtn::mbOK);
                restored = ShowRestoreDatabase(*dmMain, window);
            });
            return run();
        };
        const TStartupResult result = RunStartup(steps);
        EXPECT_TRUE(restored);
        EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
        // Checked while the program object still exists. The launch is expected only when the
        // block below ends and the program is destroyed.
        EXPECT_TRUE(Started.isEmpty()) << "not before this copy has finished";
    }
    SetStartProgramHook(fixtureHook);
    // Exactly one launch, of the running executable; in this process that is the test program
    // itself.
    EXPECT_EQ(Started, QStringList{QCoreApplication::applicationFilePath()});
    EXPECT_FALSE(lockedAtRestart) << "the new copy starts once the lock and the modules are gone";
    // The first text is compared with itself, so this checks that there were two boxes and that
    // the second was the message of the restore; the text of the backup box is left open.
    EXPECT_EQ(ui.BoxTexts(), (QStringList{ui.BoxTexts().value(0), StringResources::SDatabaseRestored()}));
    SqlDatabase db;
    db.Open(AppPaths::DatabaseFileName());
    SqlStatement sets(db, u"SELECT count(*) FROM BookmarkSets WHERE Code = 901"_s);
    ASSERT_TRUE(sets.Step());
    EXPECT_EQ(sets.Int64(0), 0) << "the row added after the backup is gone";
    SqlStatement limit(db, u"SELECT count(*) FROM Settings WHERE _Values LIKE '%Mail size limit=4321%'"_s);
    ASSERT_TRUE(limit.Step());
    EXPECT_EQ(limit.Int64(0), 0) << "the run's settings were not written over the restored ones";
    SqlStatement recent(db,
                        u"SELECT count(*) FROM Settings WHERE _Values LIKE '%Recent categories used=1%'"_s);
    ASSERT_TRUE(recent.Step());
    EXPECT_EQ(recent.Int64(0), 0) << "nor the recent categories of the former database";
}

// The core asks for its dialogs and windows through services that the program fills in. The checks
// go through those services and look at the concrete class that comes back, which shows that the
// real forms are connected.
TEST_F(LorvaneProgramTest, TheProgramGivesTheCoreItsEntryPickerAndWindowOfOpenEntriesAndTheSidePanelItsBooks)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    FakeUiServices dialogs;
    TLorvaneProgram program(Runtime.path());
    const TStartupResult result = Start(program, [&] {
        auto& layout = static_cast<TMainLayoutManager&>(*frmLorvaneMain->LayoutManager);
        // Only tests that a function has been assigned; it is not called.
        EXPECT_TRUE(bool(layout.EntryBrowser()->IsOpenEntriesWindowShowing));
        layout.ShowSideBrowser(sbBooks);
        ISideBrowserForm* books = layout.SideBrowser().Form(sbBooks);
        EXPECT_TRUE(books && qobject_cast<TfrmBookBrowser*>(books->Widget()));

        // The host comes back without a parent, as checked below, so no other object would delete
        // it; the unique_ptr takes over that duty.
        const std::unique_ptr<QObject> host(UiServices().CreateOpenEntriesHost());
        EXPECT_NE(qobject_cast<TfrmOpenEntries*>(host.get()), nullptr);
        EXPECT_EQ(host->parent(), nullptr);

        // With persistent selection off the picker is expected to live only as long as the call,
        // and the QPointer noted in the reply shows whether it is gone afterwards.
        dmMain->FPersistentEntrySelection = false;
        QPointer<TFrmSelectEntry> picker;
        QueueDialogAnswer<TFrmSelectEntry>([&](TFrmSelectEntry* Dialog) {
            picker = Dialog;
            EXPECT_EQ(Dialog->RefusedEntry(), 12);
            EXPECT_EQ(Dialog->parentWidget(), frmLorvaneMain);
            Dialog->reject();
        });
        // Starts with a recognisable value to show that a rejected dialog leaves the caller's
        // variable alone: 5 goes in and 5 is still there. The 12 is the entry to refuse, which the
        // dialog is expected to report.
        int code = 5;
        EXPECT_FALSE(UiServices().SelectEntry(code, 12));
        EXPECT_EQ(code, 5);
        EXPECT_TRUE(picker.isNull()) << "made for the call and freed after it";
        return 0;
    });
    EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
}

TEST_F(LorvaneProgramTest, CtrlFInTheListOrTheTreeOfTheWindowEntersTheSearchModeAndOptionsOpensItsSettings)
{
    RunWindow([](TfrmLorvaneMain& Window, TMainLayoutManager& Layout) {
        TfrmEntryBrowser& entries = *Layout.EntryBrowser();
        const auto tree = [&Layout]() -> QWidget* {
            ISideBrowserForm* form = Layout.SideBrowser().Form(sbCategories);
            return form ? form->Widget()->findChild<TBTreeView*>(u"tv"_s) : nullptr;
        };
        const struct
        {
            const char* Name;
            // A function and not a pointer, because the control is looked up only after Ctrl+G has
            // brought the category browser up in that round.
            std::function<QWidget*()> Control;
        } places[] = {
            {"the entry list", [&entries]() -> QWidget* { return entries.gr; }},
            {"the category tree", tree},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.Name);
            // Ctrl+G, wherever the keyboard is, brings the category browser.
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : &Window, Qt::Key_G, Qt::ControlModifier);
            ASSERT_EQ(Layout.SideBrowser().VisibleBrowser, sbCategories);
            // The item is disabled while its browser is shown; this is asserted first so that the
            // later check for enabled shows a change.
            ASSERT_FALSE(Window.miBrowseByCategory->isEnabled());
            QWidget* control = place.Control();
            ASSERT_NE(control, nullptr);
            control->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
            EXPECT_EQ(Layout.SideBrowser().VisibleBrowser, sbNone);
            EXPECT_TRUE(Window.miBrowseByCategory->isEnabled()) << "\"Categories\" can be chosen";
            EXPECT_FALSE(Window.paLeft->isVisible());
            EXPECT_TRUE(entries.paSearch->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), entries.edSearch);
        }

        // "Options" beside the keys: the settings at their search options.
        QString caption;
        int context = 0;
        QueueDialogAnswer<TFrmPreferences>([&](TFrmPreferences* Dialog) {
            caption = Dialog->laCaption->text();
            context = Dialog->HelpContext();
            Dialog->reject();
        });
        // Both notes, caption and context, are made by the reply queued above, so they are read
        // only after the wait that follows this click.
        ClickWhereDrawn(entries.btnSearchOptions);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }));
        EXPECT_EQ(caption, u"General preferences / Search options"_s);
        EXPECT_EQ(context, 27);
    });
}

TEST_F(LorvaneProgramTest, AColourSchemeSavedInTheSettingsColoursTheWindowsMenusAndTheSharedPopups)
{
    RunWindow([](TfrmLorvaneMain& Window, TMainLayoutManager&) {
        // Every owner-drawn menu the window holds (its bar, the tray menu, its forms' menus) and the two
        // popups it shares with the other windows, which no window holds.
        QList<std::pair<QString, const TCoolMenuLook*>> menus;
        // The menus are collected under their common look type, with their names for the failure
        // messages. Two searches are needed because the bar menus and the popup menus are
        // different classes.
        for (const TCoolMenu* menu : Window.findChildren<TCoolMenu*>())
            menus.append({menu->objectName(), menu});
        for (const TCoolPopupMenu* menu : Window.findChildren<TCoolPopupMenu*>())
            menus.append({menu->objectName(), menu});
        // Guards the loops below: if the search found no menus, they would have nothing to compare
        // and pass without checking anything.
        ASSERT_TRUE(menus.contains(std::pair<QString, const TCoolMenuLook*>(u"cmMain"_s, Window.cmMain)));
        ASSERT_TRUE(
            menus.contains(std::pair<QString, const TCoolMenuLook*>(u"popTrayBar"_s, Window.popTrayBar)));
        ASSERT_NE(dmMainMenus, nullptr);
        menus.append({u"popCategories"_s, dmMainMenus->popCategories.get()});
        menus.append({u"popFolderFiles"_s, dmMainMenus->popFolderFiles.get()});
        // The last index, one less than the count; the End key pressed in the combo box below
        // selects the same one.
        const int gold = ColourSchemeCount - 1;
        const TColourScheme& colours = ColourSchemeColours(gold);
        // The scheme must not be in use yet, or the check after saving could not tell a change
        // from the earlier state.
        ASSERT_NE(dmMain->ColourScheme(), gold);
        for (const auto& [name, menu] : std::as_const(menus))
            ASSERT_NE(menu->PenColor(), colours.FColourMenuPen)
                << name.toStdString() << ": a colour to bring";

        // The last scheme chosen on the colour page with the keyboard, and saved.
        bool saved = false;
        QueueDialogAnswer<TFrmPreferences>([&](TFrmPreferences* Dialog) {
            EXPECT_TRUE(Dialog->OpenPage(u"laColours"_s));
            Dialog->coColourScheme->setFocus();
            QTest::keyClick(Dialog->coColourScheme, Qt::Key_End);
            EXPECT_EQ(Dialog->coColourScheme->currentIndex(), gold);
            ClickWhereDrawn(Dialog->btnOK);
            saved = Dialog->result() == QDialog::Accepted;
        });
        ChooseFromMenu(Window.cmMain, Window.miApplication, Window.miPreferences);
        // Waits for the dialog to be gone as well as for the saved flag, since the flag is set
        // while the dialog is still in its reply.
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(dmMain->ColourScheme(), gold);
        for (const auto& [name, menu] : std::as_const(menus)) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(menu->PenColor(), colours.FColourMenuPen);
            EXPECT_EQ(menu->BrushColor(), colours.FColourMenuBrush);
        }
    });
}

TEST_F(LorvaneProgramTest, WithoutATrayTheToolbarsSendToTrayIsDisabledAndItsClickLeavesTheWindowShown)
{
    RunWindow([](TfrmLorvaneMain& Window, TMainLayoutManager&) {
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen desktop has none";
        // The user's wish for a tray icon is switched on, so what disables the button is the
        // missing tray and not the setting.
        dmMain->SetShowTrayIcon(true);
        auto* button = Window.paToolBar->findChild<TBTransparentButton*>(u"btn_AppSendToTraybar"_s);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        ClickWhereDrawn(button);
        // Lets anything the click may have queued run first, so that a delayed hide would be seen
        // by the check below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Window.isVisible());
        EXPECT_FALSE(Window.miSendToTrayBar->isVisible()) << "nor in the menu";
        EXPECT_FALSE(Window.ClosesToTray()) << "closing ends the program";
    });
}

// Does its own start and not RunWindow's, because the entries have to be in the database before
// the program opens it, and because the first checks belong directly after show.
TEST_F(LorvaneProgramTest, TheCategoryShownAtTheStartListsItsEntriesAndEachRowItsOwnFiles)
{
    ConfigKeys::SetDatabaseInitialized(true);
    {
        SqlDatabase db;
        db.Open(TestDatabase::MakeFresh());
        // The three entries have two, one and three files, all with different names, so a list
        // left over from another row differs in its count as well as its names.
        db.Execute(u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
                   "(1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00'), "
                   "(2, 'G', 'Two', 1, '2024-03-02 10:00:00', '2024-03-02 10:00:00'), "
                   "(3, 'G', 'Three', 1, '2024-03-03 10:00:00', '2024-03-03 10:00:00')"_s);
        db.Execute(u"INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (11, 1, 1, 'one-a.txt'), "
                   "(12, 1, 1, 'one-b.txt'), (21, 2, 1, 'two.txt'), (31, 3, 1, 'three-a.txt'), "
                   "(32, 3, 1, 'three-b.txt'), (33, 3, 1, 'three-c.txt')"_s);
    }
    const QMap<int, QStringList> files{{1, {u"one-a.txt"_s, u"one-b.txt"_s}},
                                       {2, {u"two.txt"_s}},
                                       {3, {u"three-a.txt"_s, u"three-b.txt"_s, u"three-c.txt"_s}}};
    FakeUiServices dialogs;
    TLorvaneProgram program(Runtime.path());
    const TStartupResult result = Start(program, [&] {
        delete frmSplash;
        TfrmLorvaneMain& window = *program.MainWindow();
        TfrmEntryBrowser& entries = *static_cast<TMainLayoutManager&>(*window.LayoutManager).EntryBrowser();
        const auto shownFiles = [&entries] {
            QStringList names;
            for (int i = 0; i < entries.EntryFiles().Count(); ++i)
                names.append(entries.EntryFiles().GetItem(i)->FName);
            // Sorted to match the expected lists below whatever the order in which the files were
            // loaded.
            names.sort();
            return names;
        };
        // Shown, before its first paint: the rows, and the files of the current one.
        window.show();
        // Read directly after show, with no events processed in between, so the rows and files
        // must be there without help from a later paint or timer.
        EXPECT_EQ(entries.GetResultCount(), 3);
        EXPECT_EQ(shownFiles(), files.value(entries.GetCurrentEntryCode()));
        entries.ShowEntryFiles();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        entries.gr->setFocus();
        // Row by row with the keys, down to the last and back up: each row's own files.
        QList<int> seen;
        // Home and the four arrow keys visit rows 0, 1, 2, 1 and 0. Each row but the last is thus
        // reached from both sides or twice, and files kept from the row before would be noticed in
        // both directions.
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
            QTest::keyClick(entries.gr, key);
            const int code = entries.GetCurrentEntryCode();
            seen.append(code);
            EXPECT_EQ(shownFiles(), files.value(code)) << "entry " << code;
            EXPECT_EQ(entries.grEntryFiles->RowCount(), files.value(code).size()) << "entry " << code;
        }
        // Five codes are collected, of which three are distinct; fewer would mean that a key had
        // not moved the row.
        EXPECT_EQ(QSet<int>(seen.cbegin(), seen.cend()).size(), 3) << "every row was current";
        return 0;
    });
    EXPECT_EQ(result.Outcome, TStartupOutcome::Ran);
}

// The tree has to be refilled inside the existing browser. The test holds on to the browser, its
// tree, the current entry and the marks from before, and compares them after a cancelled and after
// a saved dialog.
TEST_F(LorvaneProgramTest, ManageCategoriesRebuildsTheCategoryTreeInPlaceAndTheListKeepsItsEntryAndMarks)
{
    RunWindow([](TfrmLorvaneMain& Window, TMainLayoutManager& Layout) {
        dmConnection->GetConnection().Execute(
            u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
            "(1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00'), "
            "(2, 'G', 'Two', 1, '2024-03-02 10:00:00', '2024-03-02 10:00:00'), "
            "(3, 'G', 'Three', 1, '2024-03-03 10:00:00', '2024-03-03 10:00:00')"_s);
        // The only category, current since the start, lists them once asked again.
        ISideBrowserForm* form = Layout.SideBrowser().Form(sbCategories);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->CurrentCode(), 1);
        Layout.SideBrowser().BrowseCategory(1);
        TfrmEntryBrowser& entries = *Layout.EntryBrowser();
        ASSERT_EQ(entries.GetResultCount(), 3);
        // Rows 0 and 2 are marked and row 1 is made current, so the marks and the current entry
        // cannot be mistaken for each other.
        entries.SetRowMarked(0, true);
        entries.SetRowMarked(2, true);
        entries.GoToRow(1);
        const int current = entries.GetCurrentEntryCode();
        const QList<int> marked = entries.GetMarkedEntryCodes();
        // Turns null if the browser is destroyed, which reveals a browser that was replaced
        // instead of refilled.
        const QPointer<QWidget> browser = form->Widget();
        auto* tree = browser->findChild<TBTreeView*>(u"tv"_s);
        const int nodes = tree->Nodes().TotalCount();

        const struct
        {
            const char* Name;
            std::function<void(TfrmCategories*)> Answer;
            // The nodes expected on top of the starting count: none after cancelling, one after
            // saving the new sub-category.
            int NewNodes;
        } cases[] = {
            {"cancelled", [](TfrmCategories* Dialog) { Dialog->btnCancel->click(); }, 0},
            {"a sub-category added and saved",
             [](TfrmCategories* Dialog) {
                 // The edit dialog opens within the click on the new-child button, so its reply is
                 // queued before that click.
                 QueueDialogAnswer<TfrmEditCategory>([](TfrmEditCategory* Edit) {
                     Edit->edName->setText(u"Fresh"_s);
                     Edit->btnOK->click();
                 });
                 Dialog->btnNewChild->click();
                 Dialog->btnSave->click();
             },
             1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            bool answered = false;
            QueueDialogAnswer<TfrmCategories>([&](TfrmCategories* Dialog) {
                answered = true;
                c.Answer(Dialog);
            });
            ChooseFromMenu(Window.cmMain, Window.miManage, Window.miManageCategories);
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }));
            // Stops the body here on failure, because tree belongs to this browser and would point
            // to a destroyed widget in the lines below.
            ASSERT_FALSE(browser.isNull()) << "the same category browser";
            EXPECT_EQ(Layout.SideBrowser().Form(sbCategories)->Widget(), browser.data());
            EXPECT_EQ(tree->Nodes().TotalCount(), nodes + c.NewNodes) << "the tree as it is now";
            EXPECT_EQ(form->CurrentCode(), 1);
            EXPECT_EQ(entries.GetResultCount(), 3);
            EXPECT_EQ(entries.GetCurrentEntryCode(), current);
            EXPECT_EQ(entries.GetMarkedEntryCodes(), marked) << "the marks stay";
        }
    });
}

TEST_F(LorvaneProgramTest, HintsNameTheFileManagerAndNoneOfTheWindowOrItsFolderDialogNamesTheExplorer)
{
    RunWindow(
        [](TfrmLorvaneMain& Window, TMainLayoutManager& Layout) {
            // The task pane's commands for the current entry need an entry to stand on, so one is
            // added and the category asked again.
            dmConnection->GetConnection().Execute(
                u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
                "(1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00')"_s);
            Layout.SideBrowser().BrowseCategory(1);
            ASSERT_EQ(Layout.EntryBrowser()->GetResultCount(), 1);
            const QString explore =
                u"Extracts entry from database and opens its folder contents in the file manager"_s;

            // The mouse over the task pane's "Explore folder" shows its hint in the window's hint bar.
            auto* pane = Window.findChild<TfrmTaskAssistant*>();
            ASSERT_NE(pane, nullptr);
            TDropDownPanelWLabels& panel = *pane->ddCurrentEntry;
            // The labels are drawn by the panel and are not widgets of their own, so the place to
            // point at is worked out from the label's index.
            const QRect label =
                panel.GetLabelRect(panel.Lines().IndexOfName(u"laCurrentEntryExploreFolder"_s));
            ASSERT_TRUE(DrawnAt(&panel, label.center()));
            // The cursor is moved as well as the event sent, so that both agree on the position.
            // This needs the whole window on the screen, hence the true passed to RunWindow at the
            // end.
            QCursor::setPos(panel.mapToGlobal(label.center()));
            QTest::mouseMove(&panel, label.center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return Window.paHint->text() == explore; }))
                << Window.paHint->text().toStdString();

            // Every hint the window and the monitored-folder dialog can show.
            TfrmManageMonitoredFolder folder(*dmMain, *dmMainMenus, TMonitoredFolderCommands{}, &Window);
            QStringList hints;
            for (const QObject* form :
                 {static_cast<const QObject*>(&Window), static_cast<const QObject*>(&folder)}) {
                // Hints come from three places: the status tips of actions, those of widgets, and
                // the lines of the label panels, which keep theirs outside any widget. A hint
                // found twice does no harm here.
                for (const QAction* item : form->findChildren<QAction*>())
                    hints << item->statusTip();
                for (const QWidget* control : form->findChildren<QWidget*>())
                    hints << control->statusTip();
                for (const TDropDownPanelWLabels* labels : form->findChildren<TDropDownPanelWLabels*>())
                    for (int i = 0; i < labels->Lines().Count(); ++i)
                        hints << labels->Lines().GetItem(i).Hint;
            }
            // These two known hints show that the collection worked; with an empty list the loop
            // below would have nothing to object to.
            EXPECT_TRUE(hints.contains(explore));
            EXPECT_TRUE(hints.contains(u"Click to explore the \"monitored\" folder in the file manager"_s));
            for (const QString& hint : hints)
                EXPECT_FALSE(hint.contains(u"Explorer"_s) || hint.contains(u"Exlporer"_s))
                    << hint.toStdString();
        },
        true);
}
