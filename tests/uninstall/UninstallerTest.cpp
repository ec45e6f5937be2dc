// The uninstaller's window, driven through its real widgets over a copy of a real installation, a
// real database and the program's folders in a fresh data and settings folder.
#include "fUninstall.h"

#include "FakeUiServices.h"
#include "InstallSupport.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include "DatabaseCheck.h"
#include "DatabaseCreator.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"
#include "system/SingleInstance.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The tests compare these texts with the boxes by exact equality, so a change of wording in the
// uninstaller has to be repeated here to the letter, line breaks included.
const QString CautionText = QStringLiteral(
    "CAUTION:\n\nIf you check \"Remove databases\", all data you have stored in Lorvane database "
    "will be permanently deleted.\nPlease make sure this is what you want, and, if not, "
    "UNCHECK the box again!");
// The space before the line break and the one at the end are part of the comparison; trimming
// either makes RefusedWhileLorvaneRuns fail.
const QString RunningText = QStringLiteral(
    "Lorvane is currently running. \nPlease terminate the application and then try to uninstall it. ");
const QString ConfirmText = QStringLiteral("You have requested to delete the database with all Lorvane data. "
                                           "Are you sure you want to do this?");
const QString RemovedText = QStringLiteral("Lorvane has been successfully removed from your computer.");

bool Exists(const QString& Path)
{
    // exists() follows a symbolic link and is false for one whose target is gone. Without
    // isSymLink() a dangling link left behind would pass as deleted.
    const QFileInfo info(Path);
    return info.exists() || info.isSymLink();
}

class UninstallerTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Runtime.isValid());
        QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Prefix = Env.Root() + QStringLiteral("/prefix");
        // A fatal failure inside the helper returns only from the helper; the macro makes SetUp
        // stop as well, so no test goes on with half an installation.
        ASSERT_NO_FATAL_FAILURE(Programs = CopyOfInstallation(Prefix));

        // What Lorvane leaves in its data folder after some use.
        Data = Env.DataFolder();
        TestDatabase::MakeFresh();
        WriteFile(Data + QStringLiteral("/Compression/7.zip"), "zip");
        WriteFile(Data + QStringLiteral("/Extracted/7/notes.txt"), "notes");
        WriteFile(Data + QStringLiteral("/Monitored/dropped.txt"), "dropped");
        WriteFile(Data + QStringLiteral("/Mail/7.zip"), "zip");
        Cache = Data + QStringLiteral("/userhostAppSettings.dat");
        WriteFile(Cache, "cache");
        // The user's own folders elsewhere: a monitored folder, and exports the export folder links to.
        Outside = Env.Root() + QStringLiteral("/elsewhere");
        WriteFile(Outside + QStringLiteral("/Monitored/mine.txt"), "mine");
        WriteFile(Outside + QStringLiteral("/exports/page.html"), "<html/>");
        // The first argument is the target, the second the link. A recursive delete that walked
        // through Export would erase page.html outside the data folder, which
        // ExpectEverythingButTheDatabaseGone looks for.
        ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/exports"), Data + QStringLiteral("/Export")));
        // Setting the flag gets the settings file written, and the next line proves it. Without a
        // file there, the later checks that it is gone would pass without testing anything.
        ConfigKeys::SetDatabaseInitialized(true);
        ASSERT_TRUE(QFileInfo::exists(ConfigKeys::FileName()));
    }

    std::unique_ptr<TfrmUninstall> NewForm() const
    {
        // The form gets the test's own runtime folder, the same one the tests hand to
        // TSingleInstance, so both sides compete for one lock. It is shown at once because the
        // tests read isVisible() to tell whether it closed.
        auto form = std::make_unique<TfrmUninstall>(Programs, Runtime.path());
        form->show();
        return form;
    }

    // Ticks the box; the warning that comes up is answered OK.
    void Tick(TfrmUninstall& Form)
    {
        // The answer has to be queued before the click, since the box comes up while the click is
        // being handled. The check box must be unticked on entry: a click on a ticked one would
        // untick it and fail the assertion below. Each call adds one message, so after a single
        // Tick the next box is Messages()[1].
        Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
        QTest::mouseClick(Form.chRemoveDBs, Qt::LeftButton);
        ASSERT_TRUE(Form.chRemoveDBs->isChecked());
    }

    // Everything this user's Lorvane had, but for the lock (which the uninstaller may take).
    QStringList Everything() const { return TreeSnapshot(Env.Root()); }

    // Says nothing about the database or the data folder itself, because the callers expect
    // different things of them; each checks those on its own.
    void ExpectEverythingButTheDatabaseGone()
    {
        EXPECT_EQ(TreeSnapshot(Prefix), QStringList()) << "the installation made every folder of the prefix";
        EXPECT_FALSE(Exists(ConfigKeys::FileName()));
        EXPECT_FALSE(Exists(QFileInfo(ConfigKeys::FileName()).path()));
        for (const QString& name : AppPaths::WorkingFolderNames())
            EXPECT_FALSE(Exists(Data + QLatin1Char('/') + name)) << name.toStdString();
        EXPECT_FALSE(Exists(Cache));
        // Read by its real path, not through Export, which may be gone by now.
        EXPECT_EQ(ReadFile(Outside + QStringLiteral("/exports/page.html")), "<html/>")
            << "the link was followed";
        EXPECT_EQ(ReadFile(Outside + QStringLiteral("/Monitored/mine.txt")), "mine");
    }

    // A temporary folder of its own, so a lock taken there doesn't show up in the snapshots of
    // Env.Root(). The forms are locals of the tests and are destroyed before this member, so the
    // folder outlives them.
    QTemporaryDir Runtime;
    FakeUiServices Boxes;
    QString Prefix;
    QString Programs;
    QString Data;
    QString Cache;
    QString Outside;
};
} // namespace

TEST_F(UninstallerTest, CancelDeletesNothing)
{
    // Taken before the form exists, so that anything its construction or display changed would
    // count as a difference too.
    const QStringList before = Everything();
    auto form = NewForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lorvane uninstall"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("This will permanently remove Lorvane from your system."));
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_FALSE(form->chRemoveDBs->isChecked());
    // focusWidget() names the child that has the focus within the window even if the window isn't
    // active, so this doesn't depend on the desktop giving it the focus.
    EXPECT_EQ(form->focusWidget(), form->btnCancel);

    Tick(*form);
    QTest::mouseClick(form->chRemoveDBs, Qt::LeftButton); // unticking asks nothing
    Tick(*form);
    // Three clicks but two boxes: tick warns, untick is silent, the second tick warns again.
    ASSERT_EQ(Boxes.Messages().size(), 2);
    EXPECT_EQ(Boxes.Messages()[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Boxes.Messages()[0].Text, CautionText);
    EXPECT_EQ(Boxes.Messages()[0].Buttons, TMsgDlgBtn::mbOK);

    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Everything(), before);
    EXPECT_FALSE(form->HoldsProgramLock());
}

TEST_F(UninstallerTest, RefusedWhileLorvaneRuns)
{
    TSingleInstance running(Runtime.path());
    // False means that no other instance was found and this object now holds the lock, standing in
    // for a running Lorvane.
    ASSERT_FALSE(running.CheckSingleInstance());
    const QStringList before = Everything();
    auto form = NewForm();
    Tick(*form);
    Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    ASSERT_EQ(Boxes.Messages().size(), 2) << "no question about the database while Lorvane runs";
    EXPECT_EQ(Boxes.Messages()[1].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(Boxes.Messages()[1].Text, RunningText);
    EXPECT_EQ(Everything(), before);
    EXPECT_TRUE(form->isVisible());
    // The refused attempt must neither take the lock from its holder nor keep one itself.
    EXPECT_TRUE(running.IsOwner());
    EXPECT_FALSE(form->HoldsProgramLock());
}

TEST_F(UninstallerTest, TickedAndAnsweredNoDeletesNothing)
{
    const QStringList before = Everything();
    auto form = NewForm();
    Tick(*form);
    // Only the No is queued: the caution was answered in Tick, and no closing box may follow, so
    // the count stays at two.
    Boxes.QueueAnswer(TMsgDlgBtn::mbNo);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    ASSERT_EQ(Boxes.Messages().size(), 2);
    EXPECT_EQ(Boxes.Messages()[1].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Boxes.Messages()[1].Text, ConfirmText);
    EXPECT_EQ(Boxes.Messages()[1].Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
    EXPECT_EQ(Everything(), before);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UninstallerTest, UntickedKeepsTheDatabaseForTheNextInstallation)
{
    WriteFile(Data + QStringLiteral("/notes.txt"), "the user's own"); // not made by the program
    auto form = NewForm();
    // A single answer is enough, for the closing message: with the box unticked neither the
    // caution nor the confirmation appears.
    Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    EXPECT_EQ(Boxes.BoxTexts(), QStringList{RemovedText});
    EXPECT_FALSE(form->isVisible());
    ExpectEverythingButTheDatabaseGone();
    EXPECT_EQ(ReadFile(Data + QStringLiteral("/notes.txt")), "the user's own");
    // The wizard of a later installation adopts the database it finds.
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    // Goes further than the file's existence: the database must still match the shape of the
    // latest schema.
    const auto check =
        CheckLorvaneDatabaseFile(AppPaths::DatabaseFileName(), DatabaseCreator::LatestSchemaShape());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();

    // Lorvane cannot start until the uninstaller ends.
    EXPECT_TRUE(form->HoldsProgramLock());
    // The temporary finds the lock taken and returns true. The window is already hidden here, so
    // the lock belongs to the form's lifetime, not its visibility; only the reset below releases
    // it.
    EXPECT_TRUE(TSingleInstance(Runtime.path()).CheckSingleInstance());
    form.reset();
    EXPECT_FALSE(SingleInstance::IsProgramRunning(Runtime.path()));
}

TEST_F(UninstallerTest, TickedAndConfirmedRemovesTheDatabase)
{
    auto form = NewForm();
    Tick(*form);
    // Answers are queued in the order the boxes appear: Yes to the confirmation, then OK to the
    // closing message.
    Boxes.QueueAnswer(TMsgDlgBtn::mbYes);
    Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    EXPECT_EQ(Boxes.BoxTexts(), (QStringList{CautionText, ConfirmText, RemovedText}));
    ExpectEverythingButTheDatabaseGone();
    EXPECT_FALSE(Exists(Data)) << "the data folder held only what the program made";
}

TEST_F(UninstallerTest, WhatCannotBeDeletedIsListedInsteadOfSuccess)
{
    // A folder where the settings file belongs, and a list of installed files that is damaged.
    const QString settings = ConfigKeys::FileName();
    // The file has to go first, since a folder of the same name can't be made beside it. The file
    // inside keeps that folder from being removed as an empty one.
    ASSERT_TRUE(QFile::remove(settings));
    WriteFile(settings + QStringLiteral("/inside"), "not ours");
    const QString list = Programs + QLatin1Char('/') + Installation::ManifestName;
    // The valid entries stay and one line naming a file outside the installation is added, so the
    // test shows that a single bad line stops the whole list from being used.
    WriteFile(list, ReadFile(list) + "file /etc/passwd\n");
    const QStringList installed = TreeSnapshot(Prefix);

    auto form = NewForm();
    Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    // The warning replaces the success message; it doesn't come in addition to it.
    ASSERT_EQ(Boxes.Messages().size(), 1);
    const FakeUiServices::Shown& shown = Boxes.Messages()[0];
    EXPECT_EQ(shown.Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(shown.Text.startsWith(QStringLiteral("Lorvane could not be removed completely.")))
        << shown.Text.toStdString();
    EXPECT_TRUE(shown.Text.contains(settings)) << shown.Text.toStdString();
    EXPECT_TRUE(shown.Text.contains(list)) << shown.Text.toStdString();
    EXPECT_EQ(ReadFile(settings + QStringLiteral("/inside")), "not ours");
    EXPECT_EQ(TreeSnapshot(Prefix), installed) << "a damaged list is not followed at all";
    // The rest goes all the same.
    EXPECT_FALSE(Exists(Cache));
    EXPECT_FALSE(Exists(Data + QStringLiteral("/Monitored")));
}

TEST_F(UninstallerTest, ProgramsThatWereNotInstalledStay)
{
    // Programs run from a build folder have no list of installed files.
    ASSERT_TRUE(QFile::remove(Programs + QLatin1Char('/') + Installation::ManifestName));
    const QStringList programs = TreeSnapshot(Prefix);
    auto form = NewForm();
    Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    // A missing list counts as success, unlike the damaged one in the test before, which is
    // reported.
    EXPECT_EQ(Boxes.BoxTexts(), QStringList{RemovedText});
    EXPECT_EQ(TreeSnapshot(Prefix), programs);
    EXPECT_FALSE(Exists(ConfigKeys::FileName()));
    EXPECT_FALSE(Exists(Cache));
}

TEST_F(UninstallerTest, DataFolderThatIsTheHomeFolderIsLeftAlone)
{
    // Makes the data folder the home folder until the test ends, so it must stay in scope during
    // the click.
    const FakeHome home(Data);
    const QStringList data = TreeSnapshot(Data);
    auto form = NewForm();
    Tick(*form);
    Boxes.QueueAnswer(TMsgDlgBtn::mbYes);
    Boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(form->btnUninstall, Qt::LeftButton);

    ASSERT_EQ(Boxes.Messages().size(), 3);
    EXPECT_EQ(Boxes.Messages()[2].Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(Boxes.Messages()[2].Text.contains(Data)) << Boxes.Messages()[2].Text.toStdString();
    // The equal snapshot covers the database as well: it stays although its removal was ticked and
    // confirmed, while the installation and the settings still go.
    EXPECT_EQ(TreeSnapshot(Data), data) << "its Mail or Export may be the user's own";
    EXPECT_EQ(TreeSnapshot(Prefix), QStringList());
    EXPECT_FALSE(Exists(ConfigKeys::FileName()));
}
