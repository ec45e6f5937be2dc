// The database initialisation wizard, driven through its real widgets.
#include "fLorvaneDbInit.h"

#include "ChildProcess.h"
#include "DatabaseCreator.h"
#include "DbInitProgram.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include "DatabaseCheck.h"
#include "FakeUiServices.h"
#include "StrLib.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"
#include "system/Processes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <csignal>
#include <functional>

namespace {
// Head and tail enclose the message on the error page. The tests compare the whole memo with them,
// so extra or missing text around the message fails too.
const QString ErrorsHead =
    QStringLiteral("Lorvane database has *NOT* been initialized. The following errors occurred:\n\n");
const QString ErrorsTail = QStringLiteral("\n\nClick \"Finish\" to exit.");

// Replaces the hook that starts programs with one that only records the call, so that pressing
// Finish can be tested without a real Lorvane coming up.
class WizardTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Setting a hook hands back the one that was in place, which is kept for TearDown. The
        // lambda writes into this fixture's list, so it must not stay installed longer than the
        // fixture lives.
        FOldStartHook = SetStartProgramHook([this](const QString& program, const QStringList& arguments) {
            Started.append({program, arguments});
            return true;
        });
    }

    void TearDown() override { SetStartProgramHook(FOldStartHook); }

    // A wizard on the screen, at its first page.
    static std::unique_ptr<TfrmLorvaneDbInit> NewWizard()
    {
        auto form = std::make_unique<TfrmLorvaneDbInit>();
        form->show();
        return form;
    }

    // The same, as the active window, so that keys reach it.
    static std::unique_ptr<TfrmLorvaneDbInit> NewActiveWizard()
    {
        // Activation is granted by the window system some time after the request. Without the
        // wait, the first keys could be sent while no control has the focus.
        auto form = NewWizard();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // A key as the user types it: to the control that has the focus.
    static void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // Looked up again for every key, because the key before may have moved the focus or
        // changed the page.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the focus";
        QTest::keyClick(focus, Key, Modifiers);
    }

    // Gives the empty string both for no selection and for several, so a comparison with a
    // language name also proves that exactly one row is selected.
    static QString Chosen(TfrmLorvaneDbInit& form)
    {
        const auto selected = form.lbCollation->selectedItems();
        return selected.size() == 1 ? selected.first()->text() : QString();
    }

    // Reports a missing child by its name and returns null. It uses EXPECT because the ASSERT
    // macros return without a value and so cannot stand in a function that returns one.
    template <typename T> static T* Child(QWidget& form, const char* name)
    {
        T* child = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Insists that the button is visible, so a test cannot go on through a button the user is not
    // offered. A failed ASSERT leaves only this function; the calling test continues and has to
    // check the page it reached.
    static void Click(QWidget& form, const char* button)
    {
        auto* widget = Child<QPushButton>(form, button);
        ASSERT_TRUE(widget && widget->isVisible()) << button << " is not offered";
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Next, then the language (none when empty), then OK.
    static void Create(TfrmLorvaneDbInit& form, const QString& language = QStringLiteral("Latin1_General"))
    {
        // The wizard has to be on its first page here, since Next is offered on no other. A test
        // that is already on the language page clicks btnCreateDB itself.
        Click(form, "btnNext");
        auto* list = Child<QListWidget>(form, "lbCollation");
        if (language.isEmpty())
            list->clearSelection();
        else {
            // An exact match with a count of one also catches a language that is listed twice.
            const auto found = list->findItems(language, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << language.toStdString();
            list->setCurrentItem(found.first());
        }
        Click(form, "btnCreateDB");
    }

    // The memo is read as plain text, in which a line break is a single "\n", the form the
    // expected texts use.
    static QString Text(QWidget& form, const char* memo)
    {
        return Child<QTextEdit>(form, memo)->toPlainText();
    }

    static bool AnyDatabaseFile() { return TestDatabase::AnyFileOf(AppPaths::DatabaseFileName()); }

    // The settings rows of the database: user, computer, key and values, one line each.
    static QStringList SettingsRows(const QString& fileName)
    {
        SqlDatabase db;
        db.Open(fileName);
        // The order by Code makes the result the same on every run, so whole lists can be
        // compared. The query is declared after the connection and is therefore destroyed before
        // it.
        SqlStatement query(
            db, QStringLiteral("SELECT _User, Computer, _Key, _Values FROM Settings ORDER BY Code"));
        QStringList rows;
        while (query.Step())
            rows.append(QStringList{query.Text(0), query.Text(1), query.Text(2), query.Text(3)}.join(
                QLatin1Char('|')));
        // A table without rows gives an empty list, which the test of an adopted database takes as
        // proof that no language was written.
        return rows;
    }

    // Program and arguments of each start asked for, in the order of the calls. It stays empty
    // until something tries to start a program.
    QList<QPair<QString, QStringList>> Started;

private:
    // The hook that was in place before the test, put back by TearDown.
    TStartProgramHook FOldStartHook;
};

TEST_F(WizardTest, OpensOnTheWelcomePageWithTheLanguagesInTheirOrder)
{
    auto form = NewWizard();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lorvane database initialization"));
    EXPECT_EQ(form->CurrentPage(), 1);
    EXPECT_EQ(Text(*form, "meWelcome"),
              QStringLiteral("Before running Lorvane for the first time, its database must "
                             "be initialized.\n\nClick \"Next\" to proceed."));
    for (QLabel* picture : form->findChildren<QLabel*>(QStringLiteral("imHeader")))
        EXPECT_EQ(picture->pixmap().size(), QSize(52, 52));
    // The loop above passes when it finds no picture at all, so the count is needed as well: five,
    // as many as there are pages.
    EXPECT_EQ(form->findChildren<QLabel*>(QStringLiteral("imHeader")).size(), 5);
    EXPECT_FALSE(form->windowIcon().isNull());

    auto* list = Child<QListWidget>(*form, "lbCollation");
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    // This compares the widget with the form's own list. The fixed entries below hold the order
    // itself, so a change in Languages() that shows in both places is still noticed.
    EXPECT_EQ(items, TfrmLorvaneDbInit::Languages());
    // Stops here on another size, because the fixed positions below are valid only for a list this
    // long. They count from zero, so at(25) is the 26th language.
    ASSERT_EQ(items.size(), 40);
    EXPECT_EQ(items.first(), QStringLiteral("Albanian"));
    EXPECT_EQ(items.at(25), QStringLiteral("Latin1_General"));
    EXPECT_EQ(items.at(29), QStringLiteral("FYRO Macedonian"));
    EXPECT_EQ(items.last(), QStringLiteral("Vietnamese"));
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), QStringLiteral("Latin1_General"));
}

TEST_F(WizardTest, EachPageOffersItsOwnButtons)
{
    // One row per page with the panel it shows and the buttons it offers. Page 3, shown while the
    // database is made, offers none, so the user can neither cancel nor finish there.
    const struct
    {
        quint8 Page;
        const char* Panel;
        bool Next, CreateDB, Cancel, Finish;
    } pages[] = {
        {1, "paWelcome", true, false, true, false},   {2, "paCollation", false, true, true, false},
        {3, "paProcess", false, false, false, false}, {4, "paFinish", false, false, false, true},
        {5, "paErrors", false, false, false, true},
    };
    auto form = NewWizard();
    QWidget* container = Child<QWidget>(*form, "paContainer");
    // Backwards and forwards, so that every page is also left for another.
    for (const bool backwards : {true, false})
        for (int i = 0; i < 5; ++i) {
            // With backwards set, i = 0 picks row 4, which is page 5. The whole walk is 5, 4, 3,
            // 2, 1, 1, 2, 3, 4, 5, so showing the page that is already current is covered too.
            const auto& p = pages[backwards ? 4 - i : i];
            SCOPED_TRACE(p.Panel);
            form->ShowPage(p.Page);
            EXPECT_EQ(form->CurrentPage(), p.Page);
            EXPECT_EQ(Child<QPushButton>(*form, "btnNext")->isVisible(), p.Next);
            EXPECT_EQ(Child<QPushButton>(*form, "btnCreateDB")->isVisible(), p.CreateDB);
            EXPECT_EQ(Child<QPushButton>(*form, "btnCancel")->isVisible(), p.Cancel);
            EXPECT_EQ(Child<QPushButton>(*form, "btnFinish")->isVisible(), p.Finish);
            for (const auto& other : pages) {
                QWidget* panel = Child<QWidget>(*form, other.Panel);
                EXPECT_EQ(panel->isVisible(), other.Page == p.Page) << other.Panel;
                // A panel that is not current is taken out of the container, not just hidden in
                // it. It must still be somewhere below the form, or Child would not find it.
                EXPECT_EQ(panel->parentWidget() == container, other.Page == p.Page) << other.Panel;
            }
        }
    // A number past the last page is ignored: the walk above ended on page 5, and the form stays
    // there.
    form->ShowPage(6);
    EXPECT_EQ(form->CurrentPage(), 5);
}

TEST_F(WizardTest, KeysAloneLeadFromTheFirstPageToTheFinishedDatabase)
{
    auto form = NewActiveWizard();
    // Return works on the first page because Next already has the focus when the window opens.
    EXPECT_EQ(QApplication::focusWidget(), form->btnNext);
    Press(Qt::Key_Return);
    ASSERT_EQ(form->CurrentPage(), 2);
    EXPECT_EQ(QApplication::focusWidget(), form->lbCollation) << "the language list takes the keys";

    // The keys move through the languages.
    EXPECT_EQ(Chosen(*form), QStringLiteral("Latin1_General"));
    // Latin1_General is preselected, so one step down reaches the language after it. This shows
    // that the list starts from its selected row and not from the top.
    Press(Qt::Key_Down);
    EXPECT_EQ(Chosen(*form), QStringLiteral("Latvian"));
    Press(Qt::Key_End);
    EXPECT_EQ(Chosen(*form), QStringLiteral("Vietnamese"));
    Press(Qt::Key_Home);
    EXPECT_EQ(Chosen(*form), QStringLiteral("Albanian"));
    // The list joins letters typed in quick succession into one search text, so both letters
    // together lead to Greek.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gr"));
    EXPECT_EQ(Chosen(*form), QStringLiteral("Greek"));

    // Enter on the keypad is another key code than Return on the main keyboard. The page has to
    // accept it while the list, not the OK button, has the focus.
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    // On failure this prints the error memo, which tells why the creation did not reach the finish
    // page.
    ASSERT_EQ(form->CurrentPage(), 4) << Text(*form, "meErrors").toStdString();
    EXPECT_TRUE(CheckLorvaneDatabaseFile(AppPaths::DatabaseFileName(), DatabaseCreator::LatestSchemaShape())
                    .Complete);
    EXPECT_TRUE(ConfigKeys::IsDatabaseInitialized());
    // The one row stands for all users and all computers. Its value is the text "Language=" with
    // the chosen name, ended by a carriage return and a line feed.
    EXPECT_EQ(SettingsRows(AppPaths::DatabaseFileName()),
              QStringList{QStringLiteral("ALL|ALL|LORVANE\\Settings\\Database\\|Language=Greek\r\n")});
    EXPECT_EQ(QApplication::focusWidget(), form->btnFinish);

    Press(Qt::Key_Return);
    // Checked before Started[0] is read, and it also shows that Return pressed Finish once, not
    // twice.
    ASSERT_EQ(Started.size(), 1);
    EXPECT_EQ(Started[0].first, GetAppFolder() + QStringLiteral("Lorvane"));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, EnterOnAButtonThatHasTheFocusPressesThatButton)
{
    // A fresh wizard for each page, because Cancel closes the window.
    for (const quint8 page : {1, 2}) {
        SCOPED_TRACE(page);
        auto form = NewActiveWizard();
        if (page == 2)
            Press(Qt::Key_Return);
        ASSERT_EQ(form->CurrentPage(), page);
        // Tab to Cancel (on page 2 past OK).
        for (int tabs = 0; tabs < 3 && QApplication::focusWidget() != form->btnCancel; ++tabs)
            Press(Qt::Key_Tab);
        // The loop gives up after three tabs, so a Cancel button that cannot be reached by Tab
        // fails here instead of looping for ever.
        ASSERT_EQ(QApplication::focusWidget(), form->btnCancel);
        Press(Qt::Key_Return);
        EXPECT_FALSE(form->isVisible()) << "Cancel closed the wizard";
        // An unchanged page shows that Return did not also act as the page's default: Next would
        // have led from 1 to 2, and OK from 2 to 4 or 5.
        EXPECT_EQ(form->CurrentPage(), page);
    }
    EXPECT_FALSE(AnyDatabaseFile());
}

TEST_F(WizardTest, TheButtonsOfEveryPageStandApartWithTheStylesSpacing)
{
    auto form = NewWizard();
    // Taken from the style in use, so the test holds on any platform whose style gives a fixed
    // distance.
    const int spacing = form->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // A style may answer with a negative value to say that the distance depends on the controls.
    // The comparison below would then mean nothing.
    ASSERT_GT(spacing, 0);
    for (quint8 page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        form->ShowPage(page);
        // Layout changes are normally carried out later by the event loop. Forcing them now gives
        // the buttons their positions for this page before x() is read.
        form->layout()->activate();
        QList<QPushButton*> shown;
        for (QPushButton* button : {form->btnNext, form->btnCreateDB, form->btnCancel, form->btnFinish})
            if (button->isVisible())
                shown.append(button);
        // The gaps are measured between neighbours on the screen, and the order of the list above
        // need not be their order from left to right.
        std::sort(shown.begin(), shown.end(),
                  [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
        EXPECT_EQ(shown.size(), page == 3 ? 0 : (page <= 2 ? 2 : 1));
        // The gap runs from the right edge of one button to the left edge of the next. With fewer
        // than two buttons there is no gap to measure.
        for (int i = 1; i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->x() - (shown[i - 1]->x() + shown[i - 1]->width()), spacing);
        for (const QPushButton* button : shown)
            EXPECT_TRUE(form->rect().contains(button->mapTo(form.get(), button->rect().bottomRight())));
    }
}

TEST_F(WizardTest, ALaterStartBringsTheRunningWizardToTheFrontAndEnds)
{
    // Both program objects below get this folder, so they count as two starts by the same user.
    // Declared first, it is still there when they are destroyed.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    TDbInitProgram first(runtime.path());
    ASSERT_TRUE(first.Start());
    TfrmLorvaneDbInit* form = first.Form();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // A page other than the first, so that a wizard started over would be noticed at the end.
    form->ShowPage(2);
    // Minimized and with another window active, the wizard has to be both restored and activated.
    // One without the other fails below.
    form->showMinimized();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    TDbInitProgram second(runtime.path());
    EXPECT_FALSE(second.Start());
    EXPECT_EQ(second.Form(), nullptr) << "no second window";
    // Waiting runs the event loop, which the first program needs to be activated, since both
    // objects live in this one process.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }));
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->CurrentPage(), 2) << "the wizard goes on where it was";
}

TEST_F(WizardTest, CancelOnTheFirstTwoPagesEndsWithoutADatabase)
{
    // The number of times Next is pressed before Cancel: 0 cancels on the first page, 1 on the
    // language page.
    for (const int nexts : {0, 1}) {
        SCOPED_TRACE(nexts);
        auto form = NewWizard();
        if (nexts)
            Click(*form, "btnNext");
        Click(*form, "btnCancel");
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_FALSE(AnyDatabaseFile());
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(WizardTest, WithoutALanguageItAsksForOneAndStaysOnThePage)
{
    auto form = NewWizard();
    {
        FakeUiServices ui;
        // Queued before Create, because the click on OK at its end is what brings up the message.
        ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Create(*form, QString());
        // Exactly one message, checked before the first one is read.
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_EQ(ui.Messages()[0].Type, TMsgDlgType::mtInformation);
        EXPECT_EQ(ui.Messages()[0].Text, QStringLiteral("Please specify a language to proceed"));
        EXPECT_EQ(ui.Messages()[0].Buttons, TMsgDlgBtn::mbOK);
    }
    EXPECT_EQ(form->CurrentPage(), 2);
    EXPECT_FALSE(AnyDatabaseFile());
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());

    // Then with one, the same window goes on.
    auto* list = Child<QListWidget>(*form, "lbCollation");
    // Making a row current also selects it. Create cannot be used again here, as it begins with
    // Next, which this page does not offer.
    list->setCurrentRow(0);
    Click(*form, "btnCreateDB");
    EXPECT_EQ(form->CurrentPage(), 4);
}

TEST_F(WizardTest, CreatesTheDatabaseKeepsTheLanguageSetsTheFlagAndFinishStartsLorvane)
{
    auto form = NewWizard();
    // A language without a collation of its own works like any other.
    Create(*form, QStringLiteral("FYRO Macedonian"));
    ASSERT_EQ(form->CurrentPage(), 4) << Text(*form, "meErrors").toStdString();
    EXPECT_EQ(Text(*form, "meFinish"),
              QStringLiteral("Lorvane database has been initialized successfully.\n\n"
                             "Click \"Finish\" to run Lorvane."));
    // The script's progress text is cleared once the creation is over.
    EXPECT_TRUE(Text(*form, "meProcess").isEmpty());
    // Reaching the finish page must not start Lorvane by itself; that is left to the button.
    EXPECT_TRUE(Started.isEmpty());

    const QString fileName = AppPaths::DatabaseFileName();
    const auto check = CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
    EXPECT_TRUE(ConfigKeys::IsDatabaseInitialized());
    EXPECT_EQ(
        SettingsRows(fileName),
        QStringList{QStringLiteral("ALL|ALL|LORVANE\\Settings\\Database\\|Language=FYRO Macedonian\r\n")});

    Click(*form, "btnFinish");
    ASSERT_EQ(Started.size(), 1);
    EXPECT_EQ(Started[0].first, GetAppFolder() + QStringLiteral("Lorvane"));
    // Lorvane is started without arguments, so nothing about the new database is passed on this
    // way.
    EXPECT_TRUE(Started[0].second.isEmpty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, AFailingCreationShowsSQLitesMessageAndLeavesNoFileAndNoFlag)
{
    const QString script = DatabaseCreator::CreationScript();
    const QStringList batches = DatabaseCreator::SplitBatches(script);
    // Each script fails at another point. The first breaks at once, as its table has no name; the
    // second makes Books again after the first batch; the third adds a bad row after the full
    // script. The fourth script itself succeeds, and the failure comes when the language is
    // written, because it made no Settings table.
    const struct
    {
        const char* Name;
        QString Script;
        QString Message;
    } cases[] = {
        {"the first batch", QStringLiteral("CREATE TABLE (x);\nGO\n") + script,
         QStringLiteral("near \"(\": syntax error")},
        {"in the middle",
         batches.at(0) + QStringLiteral("\nGO\nCREATE TABLE Books (x);\nGO\n") + batches.at(1),
         QStringLiteral("table Books already exists")},
        {"the last batch",
         script + QStringLiteral("INSERT INTO Entries (GUID, Title) VALUES ('g', 't');\nGO\n"),
         QStringLiteral("NOT NULL constraint failed: Entries.Code")},
        {"no room for the language", QStringLiteral("CREATE TABLE Entries (Code INT);\nGO\n"),
         QStringLiteral("no such table: Settings")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = NewWizard();
        // Has to be set before Create, which runs the script when it clicks OK.
        form->SetCreationScript(c.Script);
        Create(*form);
        ASSERT_EQ(form->CurrentPage(), 5);
        EXPECT_EQ(Text(*form, "meErrors"), ErrorsHead + c.Message + ErrorsTail);
        EXPECT_TRUE(Text(*form, "meProcess").isEmpty());
        // The cases share one data folder, so a file left by one case would also spoil the next.
        EXPECT_FALSE(AnyDatabaseFile());
        EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());

        Click(*form, "btnFinish");
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(Started.isEmpty()) << "Finish after a failure starts nothing";
    }

    // And the next run creates the database in the same place.
    auto form = NewWizard();
    // No script is set this time, so the wizard uses its own.
    Create(*form);
    EXPECT_EQ(form->CurrentPage(), 4) << Text(*form, "meErrors").toStdString();
}

TEST_F(WizardTest, ACompleteDatabaseAlreadyThereIsAdoptedAsItIs)
{
    const QString fileName = TestDatabase::MakeFresh();
    // Taken before the wizard sees the file, to compare every byte afterwards.
    const QByteArray before = ReadFile(fileName);
    auto form = NewWizard();
    Create(*form, QStringLiteral("Greek"));
    ASSERT_EQ(form->CurrentPage(), 4) << Text(*form, "meErrors").toStdString();
    EXPECT_EQ(Text(*form, "meFinish"),
              QStringLiteral(
                  "A complete Lorvane database is already there:\n\"%1\"\nIt has been kept as it is, and "
                  "Lorvane will use it.\n\nClick \"Finish\" to run Lorvane.")
                  .arg(fileName));
    EXPECT_TRUE(ConfigKeys::IsDatabaseInitialized());
    // Compared before SettingsRows opens the database, so that nothing the test's own connection
    // does can count as a change.
    EXPECT_EQ(ReadFile(fileName), before);
    // Greek was chosen in the wizard, but an adopted database keeps its own settings and the
    // choice is dropped.
    EXPECT_TRUE(SettingsRows(fileName).isEmpty()) << "no language written into it";

    Click(*form, "btnFinish");
    EXPECT_EQ(Started.size(), 1);
}

TEST_F(WizardTest, AnyOtherFileInTheDatabasesPlaceIsRefusedAndKept)
{
    const QString fileName = AppPaths::DatabaseFileName();
    // Makes the folder first, as the fresh environment need not have it yet, and truncates, so
    // that nothing of an earlier case's file remains.
    const auto write = [&](const QByteArray& data) {
        QDir().mkpath(AppPaths::DatabaseFolder());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    };
    const struct
    {
        const char* Name;
        std::function<void()> Make;
    } cases[] = {
        {"an empty file", [&] { write(QByteArray()); }},
        {"a file of text", [&] { write("notes"); }},
        {"another program's database",
         [&] {
             QFile::remove(fileName);
             SqlDatabase db;
             db.Open(fileName, SqlDatabase::OpenMode::Create);
             // A table called Settings is not enough to pass for a Lorvane database. The journal
             // mode DELETE keeps the content in the one main file, which is what ReadFile
             // compares.
             db.Execute(QStringLiteral("CREATE TABLE Settings (x); PRAGMA journal_mode = DELETE;"));
         }},
        {"a Lorvane database of another schema version",
         [&] {
             TestDatabase::MakeFresh();
             SqlDatabase db;
             db.Open(fileName);
             // Everything but the version number is as in a complete database, so this case fails
             // if the version is not checked.
             db.Execute(QStringLiteral("PRAGMA user_version = 99; PRAGMA journal_mode = DELETE;"));
         }},
        {"a link to nowhere",
         [&] {
             QFile::remove(fileName);
             // QFile::exists follows links and answers false for one whose target is missing. The
             // place is taken all the same, and the wizard has to notice it.
             ASSERT_TRUE(QFile::link(Env.Root() + QStringLiteral("/nowhere"), fileName));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        // Read after Make has closed its connection, so both readings see a file that nobody is
        // writing.
        const QByteArray before = ReadFile(fileName);
        auto form = NewWizard();
        Create(*form);
        ASSERT_EQ(form->CurrentPage(), 5);
        EXPECT_EQ(Text(*form, "meErrors"),
                  ErrorsHead +
                      QStringLiteral("Cannot create the database because file \"%1\" already exists.")
                          .arg(fileName) +
                      ErrorsTail);
        EXPECT_EQ(ReadFile(fileName), before);
        EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
        Click(*form, "btnFinish");
        EXPECT_TRUE(Started.isEmpty());
    }
}

TEST_F(WizardTest, AFlagThatCannotBeWrittenFailsButTheNextRunAdoptsTheDatabase)
{
    // The configuration file's place taken by a folder.
    const QString config = ConfigKeys::FileName();
    // A folder of that name cannot be opened for writing as a file, so storing the flag fails even
    // for a user with full rights.
    ASSERT_TRUE(QDir().mkpath(config));
    auto form = NewWizard();
    Create(*form);
    ASSERT_EQ(form->CurrentPage(), 5);
    EXPECT_TRUE(Text(*form, "meErrors").contains(config)) << Text(*form, "meErrors").toStdString();
    // The database is finished before the flag is written, so a failing flag leaves a complete
    // file behind. This is why the next run can adopt it.
    EXPECT_TRUE(CheckLorvaneDatabaseFile(AppPaths::DatabaseFileName(), DatabaseCreator::LatestSchemaShape())
                    .Complete);

    ASSERT_TRUE(QDir(config).removeRecursively());
    auto again = NewWizard();
    Create(*again);
    ASSERT_EQ(again->CurrentPage(), 4) << Text(*again, "meErrors").toStdString();
    // Only the beginning is compared; the adoption test checks the full text with its path.
    EXPECT_TRUE(
        Text(*again, "meFinish").startsWith(QStringLiteral("A complete Lorvane database is already there")));
    EXPECT_TRUE(ConfigKeys::IsDatabaseInitialized());
}

TEST_F(WizardTest, ACreationKilledAtAnyMomentLeavesNothingInThePlaceAndTheNextRunCreates)
{
    const QString fileName = AppPaths::DatabaseFileName();
    const QString folder = AppPaths::DatabaseFolder();
    const int batches = DatabaseCreator::SplitBatches(DatabaseCreator::CreationScript()).size();
    // A normal run of the wizard after the kill: it creates the database (or adopts the one the
    // killed creation completed) and nothing of the killed creation stays.
    const auto runWizard = [&] {
        auto form = NewWizard();
        Create(*form);
        ASSERT_EQ(form->CurrentPage(), 4) << Text(*form, "meErrors").toStdString();
        EXPECT_TRUE(CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape()).Complete);
        // The database must be the only entry, so the temporary file of the killed creation and
        // any SQLite side files have to be gone.
        EXPECT_EQ(FolderTree(folder).keys(), QStringList{QStringLiteral("Lorvane_Data.db")});
        // The wizard is destroyed before its folder is removed. Folder and flag are then reset, so
        // that every round starts from the same state.
        form.reset();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ConfigKeys::SetDatabaseInitialized(false);
    };

    // Stopped at a given moment, then killed.
    const struct
    {
        const char* Name;
        QString StopAt;
    } moments[] = {
        {"the file made, no batch run", QStringLiteral("1")},
        {"half the batches run", QString::number(batches / 2)},
        {"every batch run, not yet committed", QStringLiteral("commit")},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.Name);
        TChildProcess child(TestChildProgram(), {QStringLiteral("create"), fileName, moment.StopAt});
        // The child prints this line when it has reached the moment. Killing it only then makes
        // the round independent of the machine's speed.
        ASSERT_TRUE(child.WaitForLine("stopped", 30000)) << child.Output().toStdString();
        child.Kill();
        // A negative status carries the signal that ended the child. This proves that the kill
        // ended it and that it had not finished by itself.
        EXPECT_EQ(child.Wait(), -SIGKILL);
        EXPECT_FALSE(TestDatabase::AnyFileOf(fileName));
        // The temporary name is built from the process number of the creating program, so the test
        // needs the child's number to know which file to expect.
        const QString temporary =
            QFileInfo(DatabaseCreator::TemporaryFileName(fileName, child.Pid())).fileName();
        const QStringList left = FolderTree(folder).keys();
        EXPECT_TRUE(left.contains(temporary)) << left.join(QLatin1Char(' ')).toStdString();
        // SQLite names its side files by adding to the database's name. The prefix therefore
        // allows them, while anything else in the folder fails.
        for (const QString& name : left)
            EXPECT_TRUE(name.startsWith(temporary)) << name.toStdString();
        runWizard();
    }

    // Killed where the kill falls, the move into place included: the place holds nothing or the
    // complete database.
    for (const int afterMs : {0, 15, 30, 45, 60, 80, 150}) {
        // Delays in milliseconds, spread so that some kills can fall early and others late or
        // after the end. Which step is hit depends on the machine, so the checks below accept
        // every valid outcome.
        SCOPED_TRACE(afterMs);
        TChildProcess child(TestChildProgram(), {QStringLiteral("create"), fileName, QStringLiteral("end")});
        ASSERT_TRUE(child.WaitForLine("creating", 30000));
        QTest::qSleep(afterMs);
        child.Kill();
        const int status = child.Wait();
        // Zero means that the child had finished before the kill reached it.
        EXPECT_TRUE(status == -SIGKILL || status == 0) << status;
        // A file in the place has to be complete. No file is equally right, and runWizard then
        // creates it.
        if (TestDatabase::AnyFileOf(fileName)) {
            EXPECT_TRUE(CheckLorvaneDatabaseFile(fileName, DatabaseCreator::LatestSchemaShape()).Complete);
        }
        runWizard();
    }
}
} // namespace
