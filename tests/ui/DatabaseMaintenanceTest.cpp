// The four database maintenance dialogs over a real database: the counts shown, the compact, the backup
// into the folder typed and the restore from a backup file, with their refusals and errors.
#include "fBackupDatabase.h"
#include "fDatabaseStatistics.h"
#include "fRestoreDatabase.h"
#include "fShrinkDatabase.h"

#include "FileListWorld.h"
#include "LorvaneProgram.h"

#include "DatabaseCheck.h"
#include "DatabaseCreator.h"
#include "ResBtBtn.h"
#include "SchemaUpgrade.h"
#include "StringResources.h"
#include "dDB.h"
#include "db/SqlDatabase.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Runs the dialogs against a fresh database file and judges them by the boxes the fake Ui recorded
// and by what the files and tables then hold. Gateway opens that file and Main is made over it; a
// dialog is built on one of the two and driven through its edits and buttons. A box takes its
// answer from a queue, so the answer is queued before the click that raises the box. BackUp and
// Restore wrap the longer runs, so a test can make a real backup, change the database and use
// Count to see whether the change survived. TearDown then looks for a busy cursor still held or a
// restart request still pending.
class DatabaseMaintenanceTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        // Ends in a slash, because file names are appended to it directly and because the backup
        // setting is compared with this form.
        Backups = Env.Root() + u"/backups/"_s;
        ASSERT_TRUE(QDir().mkpath(Backups));
    }
    void TearDown() override
    {
        // Main goes before the checks, so a cursor or a request left behind by its end is noticed
        // too.
        Main.reset();
        EXPECT_EQ(Ui.BusyCursorsHeld(), 0);
        // The request is reached through the class, not an object, so one left over could reach
        // the next test. Taking it also clears it: the restore test takes its own request and
        // still passes here.
        EXPECT_FALSE(TLorvaneProgram::TakeRestartRequest()) << "a restart nobody asked for";
    }

    // Reads through the gateway's own connection, so after a restore it shows what the program
    // itself would see. The table name goes into the SQL as it is and must be a plain identifier.
    int Count(const QString& Table)
    {
        SqlStatement rows(Gateway.GetConnection(), u"SELECT count(*) FROM "_s + Table);
        EXPECT_TRUE(rows.Step());
        return int(rows.Int64(0));
    }
    void AddBookmarkSet(int Code)
    {
        // Both kinds of %1 are filled by the one arg call: code 901 gives the row 901, 'guid-901',
        // 'Set 901'.
        Gateway.GetConnection().Execute(
            u"INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (%1, 'guid-%1', 'Set %1')"_s.arg(Code));
    }

    // A backup made through the dialog into Backups; its file name.
    QString BackUp()
    {
        // The handler is called without showing the dialog, and the queued OK answers the box that
        // reports success. The folder must hold one .dat file afterwards, so this suits a test
        // that makes a single backup.
        TfrmBackupDatabase dialog(*Main);
        dialog.edFolder->setText(Backups);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        dialog.btnBackupClick();
        const QStringList made = QDir(Backups).entryList({u"*.dat"_s}, QDir::Files);
        EXPECT_EQ(made.size(), 1);
        return made.isEmpty() ? QString() : Backups + made.first();
    }

    // The restore dialog's answer for FileName: the texts of the boxes it showed and whether it closed.
    QStringList Restore(const QString& FileName, bool& Closed)
    {
        // Earlier boxes are dropped first, so the texts returned belong to this run alone.
        Ui.ClearMessages();
        TFrmRestoreDatabase dialog(*Main);
        dialog.show();
        // The blanks around the name check that the dialog trims what was typed before it looks
        // for the file.
        dialog.edFile->setText(u"  "_s + FileName + u" "_s);
        // One answer is enough for either outcome: a restore that works and one that is refused
        // both show a single box.
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        QTest::mouseClick(dialog.btnRestore, Qt::LeftButton);
        Closed = !dialog.isVisible();
        return Ui.BoxTexts();
    }

    // The order of these members matters: the file is made before the gateway opens it, and DB is
    // built on the gateway. They go away in reverse, so Ui outlives them all.
    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmConnectionScope GatewayGlobal{&Gateway};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    QString Backups;
};
} // namespace

TEST_F(DatabaseMaintenanceTest, StatisticsShowTheCountsOfTheDatabaseEachTimeTheDialogShows)
{
    // Counted before anything is added, so the test holds however many sets a fresh database
    // brings along.
    const int seeded = Count(u"BookmarkSets"_s);
    AddBookmarkSet(901);
    AddBookmarkSet(902);
    TFrmDatabaseStatistics dialog(Gateway);
    EXPECT_EQ(dialog.windowTitle(), u"Database statistics"_s);
    EXPECT_EQ(dialog.laEntries->text(), u"---"_s) << "nothing is counted before the dialog shows";
    // btnCancel wears the caption and picture of an OK button but still rejects the dialog, as the
    // click at the end shows.
    EXPECT_EQ(dialog.btnCancel->text(), u"OK"_s);
    EXPECT_EQ(dialog.btnCancel->ResourceId(), u"BMP_OK"_s);
    dialog.show();
    EXPECT_EQ(dialog.laEntries->text(), QString::number(Count(u"Entries"_s)));
    EXPECT_EQ(dialog.laCategories->text(), QString::number(Count(u"Categories"_s)));
    EXPECT_NE(dialog.laCategories->text(), u"0"_s) << "the seed categories";
    EXPECT_EQ(dialog.laBookmarkSets->text(), QString::number(seeded + 2));
    EXPECT_EQ(Ui.BusyCursorsShown(), 1);
    // Showing the same dialog again must count again: with set 903 added while it was hidden, the
    // label goes from seeded + 2 to seeded + 3.
    dialog.hide();
    AddBookmarkSet(903);
    dialog.show();
    EXPECT_EQ(dialog.laBookmarkSets->text(), QString::number(seeded + 3));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(Ui.Messages().isEmpty());
}

TEST_F(DatabaseMaintenanceTest, CompactTellsItsOutcomeAndClosesAfterAnErrorToo)
{
    {
        TFrmShrinkDatabase dialog(Gateway);
        EXPECT_EQ(dialog.windowTitle(), u"Compact Lorvane Database"_s);
        dialog.show();
        // With the focus on Cancel, a Space pressed at once cancels and does not start the
        // compact.
        EXPECT_EQ(dialog.focusWidget(), dialog.btnCancel);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
        EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SDatabaseCompacted()});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Ui.BusyCursorsShown(), 1);
    }
    // A gateway whose file is no database: the error is shown, the dialog still closes.
    const QString broken = Env.Root() + u"/broken.db"_s;
    // SQLite looks at the header when it first reads a file, not when it opens it, so a gateway
    // can be made over this text and the failure comes later.
    WriteFile(broken, "not a database at all");
    TdmConnection bad(nullptr, broken);
    // Drops the success box of the first dialog, so that the one message expected below is the
    // error.
    Ui.ClearMessages();
    TFrmShrinkDatabase dialog(bad);
    dialog.show();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DatabaseMaintenanceTest, ABackupLandsOwnerOnlyInTheFolderTypedWhichBecomesTheSetting)
{
    TfrmBackupDatabase dialog(*Main);
    EXPECT_EQ(dialog.windowTitle(), u"Backup Lorvane Database"_s);
    EXPECT_EQ(dialog.edFolder->text(), Main->BackupFolder());
    EXPECT_EQ(Main->BackupFolder(), QDir::homePath() + u'/') << "the user's own folder until one is chosen";
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.btnCancel);
    // Typed with blanks around it and without its last slash; the setting must still come out as
    // Backups, trimmed and with the slash put back.
    dialog.edFolder->setText(u" "_s + Backups.chopped(1) + u" "_s); // no trailing "/"
    // The file name holds the time to the minute. A click at 14:05:59 may give 1405 or 1406, so
    // the times before and after are both kept and either name is accepted.
    const QDateTime before = QDateTime::currentDateTime();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    QTest::mouseClick(dialog.btnBackup, Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Main->BackupFolder(), Backups);
    const QStringList made = QDir(Backups).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    const QString file = Backups + made.first();
    EXPECT_TRUE(file == TfrmBackupDatabase::BackupFileName(Backups, before) ||
                file == TfrmBackupDatabase::BackupFileName(Backups, after))
        << file.toStdString();
    EXPECT_TRUE(made.first().startsWith(u"LorvaneBackup_"_s) && made.first().endsWith(u".dat"_s));
    // A fixed time pins the zero padding: month 3 and day 3 become 0303.
    EXPECT_EQ(TfrmBackupDatabase::BackupFileName(u"/b/"_s, QDateTime({2007, 3, 3}, {14, 5})),
              u"/b/LorvaneBackup_20070303_1405.dat"_s);
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SDatabaseBackedUp().arg(file)});
    // The owner's read and write bits are masked out, under both names Qt has for them. Whatever
    // is left, such as a group or other read bit or an execute bit, makes the value differ from
    // zero.
    EXPECT_EQ(QFile::permissions(file) &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions())
        << "readable by the owner only";
    // Opens the copy and compares it with the latest schema, so a file that merely exists or was
    // cut short does not pass.
    const TDatabaseCheck check = CheckLorvaneDatabaseFile(file, DatabaseCreator::LatestSchemaShape());
    EXPECT_TRUE(check.Complete) << check.Problem.toStdString();
}

TEST_F(DatabaseMaintenanceTest, ABackupFolderThatIsNotAFullPathOrCannotBeWrittenKeepsTheDialogOpen)
{
    // The type tells who refused: a warning for a folder the dialog rejects as typed, an error for
    // a write that was tried and failed.
    const struct
    {
        const char* Name;
        QString Folder;
        TMsgDlgType Type;
    } cases[] = {
        {"nothing typed", u"  "_s, TMsgDlgType::mtWarning},
        {"a relative folder", u"backups"_s, TMsgDlgType::mtWarning},
        {"a folder that does not exist", Env.Root() + u"/missing/"_s, TMsgDlgType::mtError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui.ClearMessages();
        TfrmBackupDatabase dialog(*Main);
        dialog.show();
        dialog.edFolder->setText(c.Folder);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        QTest::mouseClick(dialog.btnBackup, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(Ui.Messages().size(), 1);
        EXPECT_EQ(Ui.Messages()[0].Type, c.Type) << Ui.Messages()[0].Text.toStdString();
    }
    // The failed write must not have created the folder that was missing.
    EXPECT_FALSE(QFileInfo::exists(Env.Root() + u"/missing"_s));
    EXPECT_TRUE(QDir().entryList({u"LorvaneBackup_*"_s}, QDir::Files).isEmpty())
        << "nothing in the current folder";
}

TEST_F(DatabaseMaintenanceTest, ACancelledBackupStillKeepsTheFolderAndATickOpensTheFolderInstead)
{
    {
        TfrmBackupDatabase dialog(*Main);
        dialog.show();
        // This folder does not exist, yet it is kept as the setting and gets its slash: a cancel
        // stores what was typed without writing there.
        dialog.edFolder->setText(Backups + u"later"_s);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Main->BackupFolder(), Backups + u"later/"_s);

    // Records what would be opened in place of opening it, and has to be alive when the handler
    // runs.
    const FileOpenRecorder opened;
    TfrmBackupDatabase dialog(*Main);
    dialog.edFolder->setText(Backups);
    dialog.chOpenFolder->setChecked(true);
    // No answer is queued here, because with the tick set the folder opens and no box is shown.
    // The backup itself is still made, as the file count confirms.
    dialog.btnBackupClick();
    EXPECT_TRUE(Ui.Messages().isEmpty()) << "no message when the folder opens";
    EXPECT_EQ(opened.Opened, QList<QUrl>{QUrl::fromLocalFile(Backups)});
    EXPECT_EQ(QDir(Backups).entryList({u"*.dat"_s}, QDir::Files).size(), 1);
}

TEST_F(DatabaseMaintenanceTest, ARestoreBringsTheBackupBackAndThenTheProgramStartsAgain)
{
    {
        TFrmRestoreDatabase dialog(*Main);
        EXPECT_EQ(dialog.windowTitle(), u"Restore Lorvane Database"_s);
        // The edit starts with a pattern, not a file name, so pressing Restore straight away must
        // be refused.
        EXPECT_EQ(dialog.edFile->text(), Main->BackupFolder() + u"*.dat"_s);
        dialog.show();
        EXPECT_EQ(dialog.focusWidget(), dialog.btnCancel);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        QTest::mouseClick(dialog.btnRestore, Qt::LeftButton);
        EXPECT_EQ(Ui.BoxTexts(),
                  QStringList{StringResources::SBackupFileDoesNotExist().arg(dialog.edFile->text())})
            << "the wildcard names no file";
        EXPECT_TRUE(dialog.isVisible());
    }

    // Set 901 goes in before the backup and 902 after it. The restored table must therefore hold
    // 901 but not 902, which is the count taken between the two.
    AddBookmarkSet(901);
    const QString backup = BackUp();
    const int backedUp = Count(u"BookmarkSets"_s);
    AddBookmarkSet(902);

    bool closed = false;
    EXPECT_EQ(Restore(backup, closed), QStringList{StringResources::SDatabaseRestored()});
    EXPECT_TRUE(closed);
    EXPECT_EQ(Count(u"BookmarkSets"_s), backedUp) << "the change made after the backup is gone";
    EXPECT_FALSE(TLorvaneProgram::TakeRestartRequest())
        << "the entry point restarts, once the dialog is gone";

    // ShowRestoreDatabase does not return until its dialog closes, so the steps to take inside the
    // dialog are queued beforehand.
    QueueDialogAnswer<TFrmRestoreDatabase>([&](TFrmRestoreDatabase* Dialog) {
        Dialog->edFile->setText(backup);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Dialog->btnRestoreClick();
    });
    EXPECT_TRUE(ShowRestoreDatabase(*Main, nullptr));
    EXPECT_TRUE(TLorvaneProgram::TakeRestartRequest());
    QCoreApplication::processEvents(); // the queued end of a loop that does not run

    // A cancelled restore answers false, and TearDown checks that it asked for no restart.
    QueueDialogAnswer<TFrmRestoreDatabase>([](TFrmRestoreDatabase* Dialog) { Dialog->reject(); });
    EXPECT_FALSE(ShowRestoreDatabase(*Main, nullptr));
}

TEST_F(DatabaseMaintenanceTest,
       AForeignDamagedNewerOrOtherFileAHeldDatabaseOrAnOpenEntryRefusesTheRestoreAndChangesNothing)
{
    AddBookmarkSet(901);
    const QString good = BackUp();
    AddBookmarkSet(902);
    // Includes set 902, which the good backup lacks, so a restore that slipped through would show
    // as now - 1.
    const int now = Count(u"BookmarkSets"_s);

    const QString foreign = Env.Root() + u"/foreign.dat"_s;
    {
        // A sound database with an application id of its own and a table named like one of the
        // program's, so the table name alone must not be enough.
        SqlDatabase db;
        db.Open(foreign, SqlDatabase::OpenMode::Create);
        db.Execute(u"PRAGMA application_id = 305419896; CREATE TABLE BookmarkSets(Code)"_s);
    }
    const QString damaged = Env.Root() + u"/damaged.dat"_s;
    const QByteArray whole = ReadFile(good);
    // The first half is a true backup, header included, and the second half is filler of the same
    // length, so the damage shows only to a check that reads past the start.
    WriteFile(damaged, whole.left(whole.size() / 2) + QByteArray(whole.size() / 2, '\x5a'));
    const QString newer = Env.Root() + u"/newer.dat"_s;
    QFile::copy(good, newer);
    {
        SqlDatabase db;
        db.Open(newer);
        db.Execute(u"PRAGMA user_version = %1"_s.arg(SchemaUpgrade::LatestVersion + 1));
    }
    // Every table there, but other columns: every search would fail after it.
    const QString otherColumns = Env.Root() + u"/other columns.dat"_s;
    // The renamed column leaves every table in place. The journal mode set after it makes the file
    // alone hold the change, with no write-ahead log beside it.
    QFile::copy(good, otherColumns);
    {
        SqlDatabase db;
        db.Open(otherColumns);
        db.Execute(u"ALTER TABLE Entries RENAME COLUMN Title TO Heading; PRAGMA journal_mode = DELETE"_s);
    }
    // Another program keeps the write lock for longer than the restore waits (this test's short wait).
    SqlDatabase other;
    // A second connection to the database in use stands for the other program. The optional lets
    // its transaction begin in the last case and not before.
    other.Open(FileName);
    std::optional<SqlTransaction> held;
    const struct
    {
        QString file;
        std::function<void()> before;
        QString message; // what the box says, when the test knows it
    } cases[] = {
        {foreign, {}, {}},
        {damaged, {}, {}},
        {newer, {}, {}},
        {otherColumns,
         {},
         u"The Lorvane database \"%1\" does not have the columns of its schema version %2: Entries lacks "
         "Title and has unknown Heading."_s.arg(otherColumns, QString::number(SchemaUpgrade::LatestVersion))},
        {good,
         [&] {
             // Shortens the gateway's wait for a lock to 200 ms, so the refusal comes quickly.
             sqlite3_busy_timeout(Gateway.GetConnection().Handle(), 200);
             held.emplace(other);
         },
         u"Lorvane database could not be restored: another program keeps it locked for writing. Nothing was "
         "changed. Please close the other programs that use the database and try again.\ndatabase is "
         "locked"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (c.before)
            c.before();
        const QByteArray before = ReadFile(c.file);
        bool closed = true;
        const QStringList boxes = Restore(c.file, closed);
        // Ends the lock before the checks; in the cases that took none this does nothing.
        held.reset();
        EXPECT_FALSE(closed);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtError);
        // Where the table gives no text, only the error type and the single box are checked.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes[0], c.message);
        }
        EXPECT_EQ(Count(u"BookmarkSets"_s), now) << "the database is as it was";
        EXPECT_EQ(ReadFile(c.file), before) << "the file refused is left alone";
    }
    other.Close();

    // An entry open in an editor refuses it before anything is read.
    Main->FEditMultipleEntries = true;
    TEntryManager& manager = *Main->EntryManager();
    manager.ShowEntry(manager.CreateEntry(true), true);
    bool closed = true;
    EXPECT_EQ(Restore(good, closed), QStringList{StringResources::SCloseEntriesBeforeRestore()});
    EXPECT_FALSE(closed);
    EXPECT_EQ(Count(u"BookmarkSets"_s), now);
    // Item 0 is closed until none is left, since the list shrinks as entries close.
    TOpenEntries& open = manager.OpenEntries();
    while (open.Count() > 0)
        open.CloseOpenEntry(open.GetItem(0)->Entry());
    // The same file is accepted once the editors are closed, so the open entry was the reason for
    // the refusal. Set 902 is gone, hence now - 1.
    EXPECT_EQ(Restore(good, closed), QStringList{StringResources::SDatabaseRestored()});
    EXPECT_EQ(Count(u"BookmarkSets"_s), now - 1);
}
