// The small entry dialogs, as the user-interface services open them (run modally, answered from inside
// their exec), and the monitored-folder dialog over real folders with the main data module.
#include "fManageMonitoredFolder.h"
#include "fPasswordProtect.h"
#include "fQuickNote.h"
#include "fRequestPassword.h"
#include "uUiServices.h"

#include "FileListWorld.h"

#include "EngineVL.h"
#include "ObedientStringGrid.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dMainVL.h"

#include "TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Drives the quick-note, new-password, password-request and monitored-folder dialogs through their
// own widgets. The first three are tried in two ways: shown directly, so their controls can be
// looked at between steps, and through TUiServices, whose call does not return until the dialog
// closes, so its answer is queued first. A service call returns true for an accepted dialog and
// writes the caller's string only then. The monitored-folder tests pass in commands that record
// their calls, which lets the order of stopping and starting be compared.
TEST(EntryDialogs, AQuickNoteOfBlanksCannotBeSavedAndOneOfTextIsHandedOver)
{
    FakeUiServices ui;
    TFrmQuickNote note;
    note.show();
    EXPECT_FALSE(note.btnSave->isEnabled());
    note.meText->setPlainText(u"  \n \t"_s);
    note.meText->moveCursor(QTextCursor::End);
    EXPECT_FALSE(note.btnSave->isEnabled());
    QTest::keyClicks(note.meText, u"Call Anna"_s);
    EXPECT_TRUE(note.btnSave->isEnabled());
    QTest::keyClick(note.meText, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(note.meText->textCursor().selectedText().size(), note.Text().size());
    note.CopyTextToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), note.Text());

    TUiServices services;
    QString text = u"before"_s;
    QueueDialogAnswer<TFrmQuickNote>([](TFrmQuickNote* Dialog) { Dialog->btnCancel->click(); });
    EXPECT_FALSE(services.QuickNote(text));
    EXPECT_EQ(text, u"before"_s);
    QueueDialogAnswer<TFrmQuickNote>([](TFrmQuickNote* Dialog) {
        QTest::keyClicks(Dialog->meText, u"Line 1"_s);
        Dialog->btnSave->click();
    });
    EXPECT_TRUE(services.QuickNote(text));
    EXPECT_EQ(text, u"Line 1"_s);
}

TEST(EntryDialogs, ANewPasswordIsTypedTwiceExactlyAndNeverCut)
{
    // The limit is inclusive: 255 characters are taken and 256 are refused with a box that names
    // 255, so nothing is silently shortened to fit.
    const QString longest(255, u'p');
    const QString tooLong(256, u'p');
    const QString tooLongBox = StringResources::SPasswordTooLong().arg(255);
    const struct
    {
        const char* Name;
        QString Typed;
        QString Retyped;
        QString Box; // empty: none
        bool Accepted;
    } rows[] = {
        {"the same", u"Secret"_s, u"Secret"_s, {}, true},
        {"blanks around, kept", u" s p "_s, u" s p "_s, {}, true},
        {"a trailing blank differs", u"Secret"_s, u"Secret "_s, StringResources::SPasswordsDoNotMatch(),
         false},
        {"letter case differs", u"Secret"_s, u"secret"_s, StringResources::SPasswordsDoNotMatch(), false},
        {"blanks only", u"   "_s, u"   "_s, {}, false},
        {"255 characters", longest, longest, {}, true},
        {"256 characters", tooLong, tooLong, tooLongBox, false},
    };
    // A new fake for every row keeps the boxes of one row out of the next row's comparison.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        FakeUiServices ui;
        TFrmPasswordProtect dialog;
        dialog.show();
        EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
        dialog.edPassword->setText(row.Typed);
        dialog.edRetypePassword->setText(row.Retyped);
        if (!row.Box.isEmpty())
            ui.QueueAnswer(TMsgDlgBtn::mbOK);
        dialog.btnOK->click();
        // The whole list is compared, so the row of blanks only also proves that its refusal is
        // silent: no box, and the dialog stays open.
        EXPECT_EQ(ui.BoxTexts(), row.Box.isEmpty() ? QStringList() : QStringList{row.Box});
        // A dialog that was not closed also has a result other than Accepted, so the visibility
        // check below is what tells a refusal from a close.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.Accepted);
        EXPECT_EQ(dialog.isVisible(), !row.Accepted);
    }

    FakeUiServices ui;
    TUiServices services;
    QString password = u"old"_s;
    QueueDialogAnswer<TFrmPasswordProtect>([](TFrmPasswordProtect* Dialog) { Dialog->btnCancel->click(); });
    EXPECT_FALSE(services.AskNewEntryPassword(password));
    EXPECT_EQ(password, u"old"_s);
    QueueDialogAnswer<TFrmPasswordProtect>([](TFrmPasswordProtect* Dialog) {
        Dialog->edPassword->setText(u" new "_s);
        Dialog->edRetypePassword->setText(u" new "_s);
        // Return in the second field must do what the OK button does, and the blanks around the
        // password must survive the way out.
        QTest::keyClick(Dialog->edRetypePassword, Qt::Key_Return);
    });
    EXPECT_TRUE(services.AskNewEntryPassword(password));
    EXPECT_EQ(password, u" new "_s);
}

TEST(EntryDialogs, ThePasswordRequestNamesTheEntryAndCancelLeavesThePasswordAlone)
{
    FakeUiServices ui;
    TFrmRequestPassword dialog(12, u"Tax <2024>"_s);
    EXPECT_EQ(dialog.laEntry->text(), u"Entry [12. Tax <2024>] is password-protected !"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Please provide the password for this entry:"_s);
    dialog.show();
    // One character above the same limit of 255 that holds for a new password; the refused dialog
    // stays open for another try.
    dialog.edPassword->setText(QString(256, u'x'));
    ui.QueueAnswer(TMsgDlgBtn::mbOK);
    dialog.btnOK->click();
    EXPECT_EQ(ui.BoxTexts(), QStringList{StringResources::SPasswordTooLong().arg(255)});
    EXPECT_TRUE(dialog.isVisible());

    TUiServices services;
    QString password = u"untouched"_s;
    QueueDialogAnswer<TFrmRequestPassword>([](TFrmRequestPassword* Dialog) {
        Dialog->edPassword->setText(u"typed"_s);
        // Text is typed before Escape, so the check afterwards shows that a cancelled dialog
        // throws it away.
        QTest::keyClick(Dialog->edPassword, Qt::Key_Escape);
    });
    EXPECT_FALSE(services.RequestEntryPassword(3, u"T"_s, password));
    EXPECT_EQ(password, u"untouched"_s);
    QueueDialogAnswer<TFrmRequestPassword>([](TFrmRequestPassword* Dialog) {
        Dialog->edPassword->setText(u"typed"_s);
        Dialog->btnOK->click();
    });
    EXPECT_TRUE(services.RequestEntryPassword(3, u"T"_s, password));
    EXPECT_EQ(password, u"typed"_s);
}

// Adds a pretend watch to the Main and Menus it inherits. The commands capture this, so a dialog
// that holds them must be gone before the fixture is.
class MonitoredFolderDialogTest : public FileListWorld
{
protected:
    // A watch of the test: its switches record what the dialog did.
    TMonitoredFolderCommands Watch()
    {
        // Clear is left unset here; a test that wants the command assigns it to its own copy.
        TMonitoredFolderCommands commands;
        commands.IsMonitoring = [this] { return Monitoring; };
        commands.StartMonitoring = [this] {
            Monitoring = true;
            Calls.append(u"start"_s);
        };
        commands.StopMonitoring = [this] {
            Monitoring = false;
            Calls.append(u"stop"_s);
        };
        return commands;
    }

    bool Monitoring = false;
    QStringList Calls;
};

TEST_F(MonitoredFolderDialogTest, TheWatchIsOffWhileTheDialogIsOpenAndBackAsItWas)
{
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "monitoring" : "stopped");
        Monitoring = before;
        Calls.clear();
        {
            // The inner block matters: the dialog's destructor is what turns the watch back on, so
            // the restored state can be checked only after the closing brace.
            TfrmManageMonitoredFolder dialog(*Main, *Menus, Watch());
            EXPECT_FALSE(Monitoring);
            EXPECT_EQ(dialog.WasMonitoring(), before);
        }
        EXPECT_EQ(Monitoring, before);
        // A watch that was off gets no call at all, not even a needless stop; one that was on gets
        // exactly a stop and then a start.
        EXPECT_EQ(Calls, before ? (QStringList{u"stop"_s, u"start"_s}) : QStringList());
    }
}

TEST_F(MonitoredFolderDialogTest, TheGridFollowsTheFolderAndClearIsTheMainWindowsCommand)
{
    WriteFile(Main->MonitoredFolder() + u"waiting.txt"_s, "w");
    TMonitoredFolderCommands commands = Watch();
    {
        // Without a Clear command the button is disabled, though its picture must still load.
        TfrmManageMonitoredFolder without(*Main, *Menus, commands);
        EXPECT_FALSE(without.btnClear->isEnabled());
        EXPECT_FALSE(LoadBitmapResource(without.btnClear->ResourceId()).isNull());
    }
    int cleared = 0;
    commands.Clear = [&] { ++cleared; };
    TfrmManageMonitoredFolder dialog(*Main, *Menus, commands);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Manage monitored folder files"_s);
    ASSERT_EQ(dialog.Files().Count(), 1);
    EXPECT_EQ(dialog.grFolderFiles->RowCount(), 1);
    // Both watch checks are fatal, because without a working watch the wait below would run its
    // full 60 seconds before failing.
    ASSERT_TRUE(dialog.Files().IsWatching());
    ASSERT_EQ(dialog.Files().WatchRefusal(), QString()) << "the system refused a watch";
    // A file dropped in from outside shows up while the dialog is open.
    WriteFile(Main->MonitoredFolder() + u"dropped.txt"_s, "d");
    // Generous, for a loaded machine; no test depends on it being short.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Files().Count() == 2; }, 60000));
    EXPECT_EQ(dialog.grFolderFiles->RowCount(), 2);
    EXPECT_TRUE(dialog.btnClear->isEnabled());
    dialog.btnClear->click();
    EXPECT_EQ(cleared, 1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Escape closes this dialog as accepted, unlike a plain QDialog, where Escape rejects.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
