// The window of open entries with real embedded editors over a real database, as the registry of open
// entries drives it: the editor in front with its menu, the radio menu, the page kept while switching,
// hiding without losing changes, closing with unsaved editors, the refused exit, and who frees what; the
// front editor's toolbar and keys inside the window.
#include "fOpenEntries.h"

#include "BPageControl.h"
#include "CoolMenu.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "ObedientStringGrid.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fEntry.h"
#include "fMain.h"

#include "EntryEditorToolbar.h"
#include "FileListWorld.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "uHelp.h"

#include "db/SqlDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Runs the real editor and host windows behind a fake for message boxes and prompts. The fake's
// two factories make the windows, so the registry drives them as it would in the program.
class OpenEntriesHostTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // A second connection to the same file, so that StoredTitle reads what was really saved
        // and not what the program holds in memory.
        Other.Open(FileName);
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        Main->FNotifyEntryChanges = false;
        // Puts the editors together in the host window. With this off, an entry opens in a modal
        // editor of its own, which one test below needs.
        Main->FEditMultipleEntries = true;
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
        // Main and Menus are looked up when an editor is made, not now, so the factory still works
        // after a test has replaced both. A Host that is null or no widget gives an editor without
        // a parent.
        Ui.MakeEditor = [this](QObject* Host) -> QObject* {
            return new TfrmEntry(*Main, *Menus, qobject_cast<QWidget*>(Host));
        };
        Ui.MakeHost = [this]() -> QObject* { return new TfrmOpenEntries(*Main); };
        // Stored in this order, so Codes[0] to Codes[2] stand for First, Second and Third
        // throughout.
        for (const QString& title : {u"First"_s, u"Second"_s, u"Third"_s})
            Codes.append(StoreEntry(title));
    }
    void TearDown() override
    {
        // The global scope ends before the menus it points to, and the menus go before the module
        // they were built on. Windows waiting for deleteLater are freed last.
        MenusGlobal.reset();
        Menus.reset();
        Main.reset();
        DeleteLaterNow();
    }

    // Carries out pending deleteLater calls at once. Without a running event loop they would stay
    // queued, and a QPointer checked afterwards would not yet be null.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A stored entry of category 1 with one file.
    int StoreEntry(const QString& Title)
    {
        std::unique_ptr<TEntryData> entry = Main->EntryManager()->CreateEntry(false);
        QFile file(entry->GetFolder() + u"a.txt"_s);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("a") == 1);
        // Closing writes the byte out to disk before the folder is scanned.
        file.close();
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        entry->FolderFiles().SelectAll();
        entry->SetCategory(1);
        entry->SetTitle(Title);
        EXPECT_TRUE(entry->Save());
        return entry->Code();
    }
    QString StoredTitle(int Code)
    {
        SqlStatement title(Other, u"SELECT Title FROM Entries WHERE Code = ?1"_s);
        title.Bind(1, Code);
        return title.Step() ? title.Value(0).toString() : QString();
    }

    // Fetched through Main on each call, because a test may replace Main and the registry with it.
    TOpenEntries& Registry() const { return Main->EntryManager()->OpenEntries(); }
    // With several editors allowed this returns while the editor stays open. With one editor per
    // window it returns only after that editor has closed.
    void Open(int Code) { Main->EntryManager()->EditEntry(Code, false); }
    // The three entries open, the host in front with the third.
    TfrmOpenEntries& OpenAll()
    {
        // Each entry opened comes to the front, so the last one, Codes[2], ends up there.
        for (int code : Codes)
            Open(code);
        auto* host = qobject_cast<TfrmOpenEntries*>(Registry().Host());
        EXPECT_NE(host, nullptr);
        EXPECT_EQ(host, frmOpenEntries(*Main));
        return *host;
    }
    static QStringList MenuBar(const TfrmOpenEntries& Host)
    {
        QStringList captions;
        for (const QAction* item : Host.cmEntries->actions())
            captions.append(item->text());
        return captions;
    }
    // A checked item gets " *" at its end, so one list shows the order, the captions and which
    // entry is in front.
    static QStringList Items(const TfrmOpenEntries& Host)
    {
        QStringList captions;
        for (const QAction* item : Host.miOpenEntries->actions())
            captions.append(item->text() + (item->isChecked() ? u" *"_s : QString()));
        return captions;
    }
    // Builds the caption that Items should give: for code 7 at index 1, "7. Second", or "7. Second
    // *" when checked.
    QString Item(int Index, bool Checked = false) const
    {
        return u"%1. %2"_s.arg(Codes[Index]).arg(QStringList{u"First"_s, u"Second"_s, u"Third"_s}[Index]) +
               (Checked ? u" *"_s : QString());
    }

    // The order of these members matters, as each is built from those above it and destroyed
    // before them: FileName feeds Gateway, Gateway feeds DB, and the fake outlives every window
    // that may still ask it something.
    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    SqlDatabase Other;
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TdmMainMenus> Menus;
    // Optional, so that the scope can be ended and started again when a test replaces the menus.
    std::optional<TdmMainMenusScope> MenusGlobal;
    QList<int> Codes;
};
} // namespace

TEST_F(OpenEntriesHostTest, OneEditorIsInFrontWithItsMenuAndSwitchingKeepsThePage)
{
    TfrmOpenEntries& host = OpenAll();
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.windowTitle(), u"Open entries"_s);
    EXPECT_EQ(Items(host), (QStringList{Item(0), Item(1), Item(2, true)}));
    EXPECT_EQ(MenuBar(host), (QStringList{u"Actions"_s, u"Open entries"_s, u"Hide!"_s}));
    TfrmEntry* third = host.FindEditor(Codes[2]);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(host.GetActiveEditor(), third);
    // The first menu of the window is the front editor's own, so it has to be exchanged whenever
    // another editor comes forward.
    EXPECT_EQ(host.cmEntries->actions().first(), third->miCurrentEntry->menuAction());
    EXPECT_EQ(third->parentWidget(), host.paContainer);
    EXPECT_TRUE(third->isVisible());
    EXPECT_FALSE(host.FindEditor(Codes[0])->isVisible()) << "behind the one in front";

    // An entry open already only comes to the front.
    Open(Codes[0]);
    // The registry's count and the number of editor widgets are both checked, so a second editor
    // for the same entry would be noticed on either side.
    EXPECT_EQ(Registry().Count(), 3);
    EXPECT_EQ(host.findChildren<TfrmEntry*>().size(), 3);
    EXPECT_EQ(host.GetActiveEditor(), host.FindEditor(Codes[0]));
    EXPECT_EQ(host.cmEntries->actions().first(), host.FindEditor(Codes[0])->miCurrentEntry->menuAction());
    EXPECT_EQ(host.cmEntries->actions().size(), 3) << "one Actions menu at a time";

    // The page in front stays in front for the next entry chosen in the menu.
    host.GetActiveEditor()->pc->setCurrentWidget(host.GetActiveEditor()->tsFiles);
    // The second editor was never put on its files page by the test, so it can only have taken
    // that page over from the editor before it.
    host.FindMenuItem(Codes[1])->trigger();
    TfrmEntry* second = host.FindEditor(Codes[1]);
    EXPECT_EQ(host.GetActiveEditor(), second);
    EXPECT_EQ(second->pc->currentWidget(), second->tsFiles);
    EXPECT_EQ(Items(host), (QStringList{Item(0), Item(1, true), Item(2)}));

    // Closing the editor in front shows the entry opened last of those left; the last one closed
    // releases the window.
    const QPointer<TfrmEntry> closing = second;
    // First and Third are left. First was in front more recently, but Third was opened later, so
    // Third must come forward.
    second->btnCancel->click();
    EXPECT_EQ(Items(host), (QStringList{Item(0), Item(2, true)}));
    EXPECT_EQ(host.GetActiveEditor(), third);
    EXPECT_EQ(MenuBar(host).count(u"Actions"_s), 1);
    DeleteLaterNow();
    EXPECT_TRUE(closing.isNull());
    // The registry lets go of the host as soon as the last editor closes, while the window itself
    // is gone only after the deferred deletes have run.
    const QPointer<TfrmOpenEntries> alive = &host;
    host.FindEditor(Codes[0])->btnCancel->click();
    third->btnCancel->click();
    EXPECT_EQ(Registry().Host(), nullptr);
    EXPECT_EQ(frmOpenEntries(*Main), nullptr);
    DeleteLaterNow();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(OpenEntriesHostTest, EscHideAndAnotherWindowHideItWithTheUnsavedChangesAndTheExitIsRefused)
{
    TfrmOpenEntries& host = OpenAll();
    // The title is changed and another entry is brought forward, so the unsaved change sits in an
    // editor that is not in front.
    host.ShowOpenEntry(Codes[1]);
    host.GetActiveEditor()->edTitle->setText(u"Changed"_s);
    host.ShowOpenEntry(Codes[2]);
    // The key goes to the title field of the front editor, and it is the whole window that must
    // hide, not just that editor.
    QTest::keyClick(host.GetActiveEditor()->edTitle, Qt::Key_Escape);
    EXPECT_FALSE(host.isVisible());
    EXPECT_FALSE(IsOpenEntriesWindowShowing(*Main));
    // Showing an entry also brings back the hidden window, which the next way of hiding it needs.
    host.ShowOpenEntry(Codes[1]);
    EXPECT_TRUE(IsOpenEntriesWindowShowing(*Main));
    host.miHide->trigger();
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(Registry().Count(), 3);
    // Both sides must survive the hiding: the text in the editor and the entry's own mark that it
    // was modified.
    EXPECT_EQ(host.FindEditor(Codes[1])->edTitle->text(), u"Changed"_s);
    EXPECT_TRUE(Registry().FindEntry(Codes[1])->IsModified());

    // The exit is refused while an entry holds changes; the main window coming up hides the host.
    host.ShowOpenEntry(Codes[0]);
    // The host has to be the active window first, so that the main window shown below really takes
    // the front from it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    TfrmLorvaneMain window{*Main};
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    window.show();
    window.DoExitApplication();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SOpenEntriesModifiedCannotExit()});
    EXPECT_TRUE(window.isVisible());
    // The host hides in answer to window events, which arrive some time after show(), so the test
    // waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.isVisible(); }));
    EXPECT_EQ(Registry().Count(), 3);
}

TEST_F(OpenEntriesHostTest, ClosingItAsksEachUnsavedEditorAndCancelKeepsEveryEntryOpen)
{
    // The order of the rows matters: Cancel and No leave "Second" stored, while Yes saves
    // "Changed". Were Yes to come earlier, the later rows would find the wrong title.
    const struct
    {
        TMsgDlgBtn Answer;
        bool Closed;
        QString Stored;
    } rows[] = {
        {TMsgDlgBtn::mbCancel, false, u"Second"_s},
        {TMsgDlgBtn::mbNo, true, u"Second"_s},
        {TMsgDlgBtn::mbYes, true, u"Changed"_s},
    };
    // Each round opens all three entries again, so each one must end with nothing left open.
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.Answer));
        TfrmOpenEntries& host = OpenAll();
        const QPointer<TfrmOpenEntries> alive = &host;
        host.ShowOpenEntry(Codes[1]);
        host.GetActiveEditor()->edTitle->setText(u"Changed"_s);
        // The changed editor is put behind another, so closing must look through every editor. On
        // Cancel it has to bring the second entry forward.
        host.ShowOpenEntry(Codes[0]);
        Ui.QueueAnswer(row.Answer);
        Ui.ClearMessages();
        // A close() from code really closes the window, unlike the close box in the next test,
        // which only hides it.
        host.close();
        EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SConfirmSaveEntryChanges()}) << "one question";
        EXPECT_EQ(StoredTitle(Codes[1]), row.Stored);
        if (row.Closed) {
            EXPECT_EQ(Registry().Count(), 0);
            EXPECT_EQ(Registry().Host(), nullptr);
            DeleteLaterNow();
            EXPECT_TRUE(alive.isNull());
        } else {
            EXPECT_TRUE(host.isVisible());
            EXPECT_EQ(Registry().Count(), 3);
            EXPECT_EQ(host.GetActiveEditor(), host.FindEditor(Codes[1])) << "the one asked about in front";
            EXPECT_EQ(host.GetActiveEditor()->edTitle->text(), u"Changed"_s);
            // Gives up the change and closes everything, so the next row starts with no open
            // entries and "Second" still stored.
            Ui.QueueAnswer(TMsgDlgBtn::mbNo);
            host.close();
            EXPECT_EQ(Registry().Count(), 0);
            DeleteLaterNow();
        }
    }
}

TEST_F(OpenEntriesHostTest, TheCloseBoxHidesTheWindowWithEveryEditorAndItsChanges)
{
    TfrmOpenEntries& host = OpenAll();
    host.ShowOpenEntry(Codes[1]);
    host.GetActiveEditor()->edTitle->setText(u"Changed"_s);
    Ui.ClearMessages();
    // A new event counts as accepted, so finding it not accepted below shows that the window
    // turned the close down.
    QCloseEvent closeBox;
    QSpontaneKeyEvent::setSpontaneous(&closeBox);           // as the window system sends it
    QCoreApplication::instance()->notify(&host, &closeBox); // sendEvent would drop the flag
    EXPECT_FALSE(closeBox.isAccepted());
    EXPECT_FALSE(host.isVisible());
    EXPECT_TRUE(Ui.BoxTexts().isEmpty()) << "nothing asked";
    EXPECT_EQ(Registry().Count(), 3);
    EXPECT_EQ(host.FindEditor(Codes[1])->edTitle->text(), u"Changed"_s);
    // The change is still there, so a close from code does ask, and No drops it.
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    host.close();
    EXPECT_EQ(Registry().Count(), 0);
    DeleteLaterNow();
}

TEST_F(OpenEntriesHostTest, TheHostFreesItsEditorsAndTheRegistryTheEntriesWhicheverGoesFirst)
{
    for (const bool hostFirst : {true, false}) {
        SCOPED_TRACE(hostFirst);
        TfrmOpenEntries& host = OpenAll();
        // A QPointer turns null when its editor is destroyed, so these can be checked safely after
        // the host is gone.
        QList<QPointer<TfrmEntry>> editors;
        for (TfrmEntry* editor : host.findChildren<TfrmEntry*>())
            editors.append(editor);
        ASSERT_EQ(editors.size(), 3);
        // An unsaved change is left in one editor, so the freeing is tried with work still
        // pending.
        host.ShowOpenEntry(Codes[1]);
        host.GetActiveEditor()->edTitle->setText(u"Changed"_s);
        if (hostFirst) {
            // Deleting the host destroys its child editors at once, with no deferred delete to
            // wait for. The reference must not be used after this line.
            delete &host;
            EXPECT_EQ(Registry().Host(), nullptr);
            EXPECT_EQ(Registry().Count(), 3) << "the entries are the registry's";
            for (const QPointer<TfrmEntry>& editor : editors)
                EXPECT_TRUE(editor.isNull());
            Main.reset();
        } else {
            Main.reset(); // the registry frees the entries, then the host with its editors
            for (const QPointer<TfrmEntry>& editor : editors)
                EXPECT_TRUE(editor.isNull());
        }
        DeleteLaterNow();
        MenusGlobal.reset();
        Menus.reset();
        // A new module is built for the next round and for TearDown. The setting belongs to the
        // module and must be made again, while Codes stay valid because the entries are in the
        // database.
        Main.Make(Gateway);
        Main->FEditMultipleEntries = true;
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
    }
}

TEST_F(OpenEntriesHostTest, WithOneEditorPerWindowAnotherEntryIsRefusedWhileTheEditorShows)
{
    // The editor is now modal with its own event loop, so the second entry can be opened only from
    // inside the queued steps.
    Main->FEditMultipleEntries = false;
    QPointer<TfrmEntry> shown;
    bool stillInFront = false;
    // The steps run inside the Open call below, while these locals are still alive, so capturing
    // them by reference is fine.
    QueueDialogAnswer<TfrmEntry>([&](TfrmEntry* Editor) {
        shown = Editor;
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Open(Codes[1]); // while the editor's own loop runs
        // Recorded now and checked later, because the editor no longer exists once Open returns.
        // Entry() is tested before its code is read.
        stillInFront = QApplication::activeModalWidget() == Editor && Editor->isVisible() &&
                       Editor->Entry() && Editor->Entry()->Code() == Codes[0];
        Editor->btnCancel->click();
    });
    Open(Codes[0]);
    EXPECT_TRUE(stillInFront);
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntryEditorAlreadyOpen()});
    // No deferred deletes are run here: the editor must already be freed when Open returns.
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(Registry().ModalEditor(), nullptr);
}

TEST_F(OpenEntriesHostTest, TheFrontEditorsToolbarButtonsF2AndF1WorkInsideTheWindow)
{
    TfrmOpenEntries& host = OpenAll();
    host.activateWindow();
    // Shortcuts and keyboard focus work only in the active window, so the keys below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    TfrmEntry& front = *host.GetActiveEditor();
    ExpectEachToolbarButtonAddsWhatItsItemAdds(front, Ui);

    // The window hands F2 to the editor in front, which renames its current file on its files page.
    front.pc->setCurrentWidget(front.tsFiles);
    // F2 acts on the current file, so a.txt is made current and the grid gets the focus before the
    // key is sent.
    front.Entry()->FolderFiles().SetCurrent(front.Entry()->FolderFiles().IndexOf(u"a.txt"_s));
    front.grFolderFiles->setFocus();
    // The new name is queued first, because the prompt is answered while the key press is still
    // being handled.
    Ui.QueueText(u"renamed.txt"_s);
    QTest::keyClick(front.grFolderFiles, Qt::Key_F2);
    // The new name must exist and the old one be gone, which tells a rename from a copy.
    EXPECT_TRUE(QFile::exists(front.Entry()->GetFolder() + u"renamed.txt"_s));
    EXPECT_FALSE(QFile::exists(front.Entry()->GetFolder() + u"a.txt"_s));

    // F1 opens the page of the editor's files page.
    FileOpenRecorder opened;
    Help::SetFolder(QStringLiteral(LORVANE_TEST_DATA_DIR) + u"/../../resources/help"_s);
    // The help folder is shared by the whole program. The guard clears it on every way out,
    // including the early return when the ASSERT below fails.
    const auto restore = qScopeGuard([] { Help::SetFolder({}); });
    QTest::keyClick(front.grFolderFiles, Qt::Key_F1);
    ASSERT_EQ(opened.Opened.size(), 1);
    EXPECT_EQ(opened.Opened[0].toLocalFile(), Help::PageFile(13));
    EXPECT_TRUE(host.isVisible());
}
