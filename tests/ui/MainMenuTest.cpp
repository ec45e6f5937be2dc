// The main window's menu over a real database, the real main data module and real folders: every item
// by its name with its shortcut, enabling and what it runs; Clear on a folder holding links that point
// outside it; the watch of the monitored folder through the user's stop and an editor's life; F1 in the
// main window and in every dialog.
#include "fMain.h"

#include "LorvaneProgram.h"

#include "BPageControl.h"
#include "BTreeView.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "FileListWorld.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "dataset/ClientDataSet.h"
#include "fBackupDatabase.h"
#include "fBookmarkSetManager.h"
#include "fCategories.h"
#include "fEntry.h"
#include "fMailEntries.h"
#include "fManageMonitoredFolder.h"
#include "fMergeEntries.h"
#include "fPasswordProtect.h"
#include "fQuickNote.h"
#include "fRequestPassword.h"
#include "fRestoreDatabase.h"
#include "fShrinkDatabase.h"
#include "fSplash.h"
#include "uHelp.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A layout that records what the menu asks of it.
class TMenuLayout final : public IMainWindowLayout
{
public:
    explicit TMenuLayout(QStringList& Calls) : FCalls(Calls) {}
    void RegisterToolbarButtons() override {}
    void LoadLayout() override {}
    void RefreshActionStates() override { FCalls << u"refresh"_s; }
    void EnterSearchMode() override
    {
        // Visible drops to 0 here, so VisibleSideBrowser then reports no browser shown. The window
        // reads that value when it enables its Browse items, which is how a search brings a
        // disabled item back.
        FCalls << u"search"_s;
        Visible = 0;
    }
    void SetToolbarCapacity(int) override {}
    void RefreshEntryBrowser() override {}
    ITaskAssistantSettings* TaskAssistant() override { return nullptr; }
    IToolbarSettings* ToolbarAssistant() override { return nullptr; }
    void ShowSideBrowser(int Kind) override
    {
        // Kind goes into the text, so a wrong browser is told apart from a missing call: the
        // category item must give "side 1" and the bookmark set item "side 3".
        FCalls << u"side %1"_s.arg(Kind);
        Visible = Kind;
    }
    int VisibleSideBrowser() const override { return Visible; }
    void LockCategorySelection() override { FCalls << u"lock"_s; }
    void UnlockCategorySelection() override { FCalls << u"unlock"_s; }
    void RebuildCategoryTree() override { FCalls << u"rebuild"_s; }
    void ReloadBookmarkSets(const TClientDataSet& Sets) override
    {
        // The record count is part of the line so that a test can tell a reload with real rows
        // from one handed an empty dataset, which reads "reload 0 sets".
        FCalls << u"reload %1 sets"_s.arg(Sets.RecordCount());
    }
    bool TaskAssistantVisible() const override { return Pane; }
    void SetTaskAssistantVisible(bool Value) override
    {
        // The flag is written as a number, so showing the pane is recorded as "pane 1" and hiding
        // it as "pane 0". Pane keeps the value for the next TaskAssistantVisible call.
        FCalls << u"pane %1"_s.arg(Value);
        Pane = Value;
    }

    int Visible = 0;
    bool Pane = false;

private:
    // A reference to the fixture's list. The list has to outlive the layout, and it does because
    // the fixture declares Calls before Window and resets Window first.
    QStringList& FCalls;
};
} // namespace

// Each test gets a fresh database, a main module made on it, the shared menus and a window whose
// layout is a TMenuLayout. What a command did is read from Calls for the layout, from Ui for boxes
// and dialogs, and from Opened for files and folders handed to the desktop.
class MainMenuTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The order matters: the menus take *Main, the scope takes a pointer to the menus, and the
        // window takes *Main and comes last. The ASSERT ends the set-up before a module that
        // failed to initialise is used.
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        ASSERT_TRUE(Main->IsInitialized());
        Main->FNotifyEntryChanges = false;
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
        Help::SetFolder(QStringLiteral(LORVANE_TEST_DATA_DIR) + u"/../../resources/help"_s);
        TMainWindowParts parts;
        // The window receives the layout as a unique_ptr, so Layout is a borrowed pointer and must
        // not be deleted here. The lambda runs when the window asks for its layout, and by then
        // the fixture's Calls already exists.
        parts.CreateLayout = [this](TfrmLorvaneMain&) {
            auto layout = std::make_unique<TMenuLayout>(Calls);
            Layout = layout.get();
            return layout;
        };
        Window = std::make_unique<TfrmLorvaneMain>(*Main, std::move(parts));
    }
    void TearDown() override
    {
        // The help folder is set outside the fixture's own objects, so it is put back by hand. The
        // rest goes in the reverse order of SetUp, because the window refers to the main module
        // and the scope holds a pointer to the menus.
        Help::SetFolder({});
        Window.reset();
        MenusGlobal.reset();
        Menus.reset();
        Main.reset();
    }

    FakeCoreUiServices Ui;
    // Members are initialised in the order they are declared, and here each one feeds the next:
    // the file name opens Gateway, Gateway is given to DB, and DBGlobal points at DB. Moving one
    // of them up would use an object that is not built yet.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TdmMainMenus> Menus;
    std::optional<TdmMainMenusScope> MenusGlobal;
    QStringList Calls;
    TMenuLayout* Layout = nullptr;
    std::unique_ptr<TfrmLorvaneMain> Window;
    FileOpenRecorder Opened;
};

// One table drives two passes: the first checks every row before any command has run, the second
// runs the commands in table order. State carries over from row to row, so the order of the rows
// is part of the test.
TEST_F(MainMenuTest, EveryItemIsFoundByItsNameWithItsKeysEnablingAndCommand)
{
    TfrmLorvaneMain& w = *Window;
    const QString help = Help::Folder();
    // Taking the entry off the list means that a URL one row has read cannot satisfy a later one.
    // With nothing opened the result is an empty string, and takeLast is not called on an empty
    // list.
    const auto opened = [this] {
        return Opened.Opened.isEmpty() ? QString() : Opened.Opened.takeLast().toLocalFile();
    };
    const auto last = [this] { return Calls.isEmpty() ? QString() : Calls.takeLast(); };
    // With no message at all this answers Box, a kind that no row using it expects, so a command
    // that shows nothing fails its check and last() is not called on an empty list.
    const auto shownLast = [this] {
        return Ui.Messages().isEmpty() ? FakeUiServices::Shown::Box : Ui.Messages().last().What;
    };
    // An action may have several rows, one for each way its dialog or box can be answered. The
    // text after the comma in Name tells them apart in a failure message and is cut off before the
    // name is looked up.
    const struct
    {
        const char* Name;
        QAction* Item;
        QString Keys;
        bool Enabled;
        std::function<void()> Before; // scripts the dialog or box the command shows
        std::function<bool()> Ran;    // what the command did
    } rows[] = {
        {"miBrowseByCategory",
         w.miBrowseByCategory,
         u"Ctrl+G"_s,
         true,
         {},
         [&] { return last() == u"side 1"_s; }},
        {"miBrowseByBookmarkSet",
         w.miBrowseByBookmarkSet,
         u"Ctrl+K"_s,
         true,
         {},
         [&] { return last() == u"side 3"_s; }},
        {"miSearch", w.miSearch, u"Ctrl+F"_s, true, {}, [&] { return last() == u"search"_s; }},
        {"miManageBookmarkSets, Exit",
         w.miManageBookmarkSets,
         {},
         true,
         [] {
             // The answer is queued before the trigger because the dialog opens inside the
             // command. The check that follows searches all calls so far for "reload", which works
             // because this row comes before the one that saves.
             QueueDialogAnswer<TfrmBookmarkSetManager>(
                 [](TfrmBookmarkSetManager* Dialog) { Dialog->reject(); });
         },
         [&] { return !Calls.join(u' ').contains(u"reload"_s); }},
        {"miManageBookmarkSets, Save",
         w.miManageBookmarkSets,
         {},
         true,
         [] {
             // SavedResult is the result that must lead to a reload. The check asks for exactly
             // one reload in the whole list, so a reload by the Exit row before would fail here
             // too, and it rejects a reload with no sets.
             QueueDialogAnswer<TfrmBookmarkSetManager>(
                 [](TfrmBookmarkSetManager* Dialog) { Dialog->done(TfrmBookmarkSetManager::SavedResult); });
         },
         [&] { return Calls.filter(u"reload"_s).size() == 1 && !Calls.contains(u"reload 0 sets"_s); }},
        {"miViewTaskAssistant",
         w.miViewTaskAssistant,
         {},
         true,
         {},
         [&] { return last() == u"pane 1"_s && w.miViewTaskAssistant->isChecked(); }},
        {"miManageCategories",
         w.miManageCategories,
         {},
         true,
         [] { QueueDialogAnswer<TfrmCategories>([](TfrmCategories* Dialog) { Dialog->reject(); }); },
         [&] {
             // Refreshes may fall between the other calls, so they are dropped before the last
             // three are compared. What remains must be lock, rebuild, unlock in that order: the
             // selection is held while the tree is replaced, even though the dialog was left with
             // reject.
             Calls.removeAll(u"refresh"_s);
             return Calls.mid(Calls.size() - 3) == QStringList{u"lock"_s, u"rebuild"_s, u"unlock"_s};
         }},
        {"miManageMonitoredFolder",
         w.miManageMonitoredFolder,
         {},
         true,
         {},
         [&] { return shownLast() == FakeUiServices::Shown::MonitoredFolder; }},
        {"miNewEntryFromQuickNote",
         w.miNewEntryFromQuickNote,
         {},
         true,
         [&] { Ui.QueueText(std::nullopt); },
         [&] { return shownLast() == FakeUiServices::Shown::QuickNote; }},
        {"miOpenMonitoredFolder",
         w.miOpenMonitoredFolder,
         {},
         true,
         {},
         [&] { return QDir(opened()) == QDir(Main->MonitoredFolder()); }},
        {"miOpenExtractFolder",
         w.miOpenExtractFolder,
         {},
         true,
         {},
         [&] { return QDir(opened()) == QDir(Main->ExtractFolder()); }},
        {"miOpenExportFolder",
         w.miOpenExportFolder,
         {},
         true,
         {},
         [&] { return QDir(opened()) == QDir(Main->ExportFolder()); }},
        {"miViewOpenEntries",
         w.miViewOpenEntries,
         {},
         true,
         {},
         [&] { return QApplication::topLevelWidgets().size() > 0; }},
        {"miDatabaseRestore, No",
         w.miDatabaseRestore,
         {},
         true,
         [&] { Ui.QueueAnswer(TMsgDlgBtn::mbNo); },
         [&] { return Ui.BoxTexts().last() == StringResources::SConfirmRestoreDatabase(); }},
        {"miDatabaseRestore, Yes",
         w.miDatabaseRestore,
         {},
         true,
         [&] {
             // Two answers are needed, for two steps: Yes to the confirmation box, then a reject
             // for the restore dialog that opens after it, so that no restore is started.
             Ui.QueueAnswer(TMsgDlgBtn::mbYes);
             QueueDialogAnswer<TFrmRestoreDatabase>([](TFrmRestoreDatabase* Dialog) { Dialog->reject(); });
         },
         [] { return true; }},
        {"miAbout",
         w.miAbout,
         {},
         true,
         [] { QueueDialogAnswer<TfrmSplash>([](TfrmSplash* Dialog) { Dialog->reject(); }); },
         [] { return true; }},
        {"miHelpContents", w.miHelpContents, {}, true, {}, [&] { return opened() == help + u"1000.html"_s; }},
        {"miLicenceAgreement",
         w.miLicenceAgreement,
         {},
         true,
         {},
         [&] { return opened() == help + u"1001.html"_s; }},
        {"miHowdoI", w.miHowdoI, {}, true, {}, [&] { return opened() == help + u"62.html"_s; }},
        {"miQuickStart", w.miQuickStart, {}, true, {}, [&] { return opened() == help + u"18.html"_s; }},
        {"miStopMonitoring",
         w.miStopMonitoring,
         {},
         true,
         {},
         [&] { return !w.IsMonitoring() && w.miStartMonitoring->isEnabled(); }},
        {"miStartMonitoring", w.miStartMonitoring, {}, false, {}, [&] { return w.IsMonitoring(); }},
    };
    // This pass has to finish before the first trigger, because commands change what is enabled:
    // miStartMonitoring is expected to be disabled here and becomes enabled through the
    // miStopMonitoring row.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // Keeps the part before the first comma, so "miDatabaseRestore, Yes" becomes
        // "miDatabaseRestore", the action's object name. A name without a comma stays whole.
        const QString name = QString::fromLatin1(r.Name).section(u',', 0, 0);
        EXPECT_EQ(w.findChild<QAction*>(name), r.Item) << "found by its name";
        EXPECT_EQ(r.Item->shortcut().toString(), r.Keys);
        // The check fails for an empty hint on any item except miHowdoI, which may be without one.
        EXPECT_FALSE(r.Item->statusTip().isEmpty() && name != u"miHowdoI"_s) << "every item has its hint";
        EXPECT_EQ(r.Item->isEnabled(), r.Enabled) << "at the start";
    }
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        if (r.Before)
            r.Before();
        // QAction::trigger does nothing on a disabled action. The miStartMonitoring row can
        // therefore pass only because the row before it has stopped the watch and so enabled the
        // item.
        r.Item->trigger();
        EXPECT_TRUE(r.Ran());
    }
    // Shown where it is: the Browse item of the side browser shown is disabled; the hidden items.
    w.miBrowseByCategory->trigger();
    EXPECT_FALSE(w.miBrowseByCategory->isEnabled());
    EXPECT_TRUE(w.miBrowseByBookmarkSet->isEnabled());
    w.miSearch->trigger();
    EXPECT_TRUE(w.miBrowseByCategory->isEnabled());
    // The expectation is on the "or" of both, so the item must be neither visible nor enabled. A
    // hidden item that stayed enabled could still be run by its shortcut.
    EXPECT_FALSE(w.miBrowseByBook->isVisible() || w.miBrowseByBook->isEnabled());
    EXPECT_FALSE(w.miMonitor->menuAction()->isVisible());
    // Every other item of the menu bar is reached by its name too.
    for (QAction* item : w.cmMain->findChildren<QAction*>())
        if (!item->isSeparator() && !item->objectName().isEmpty()) {
            // findChild returns the first match in the whole window, so this also fails when
            // another action elsewhere carries the same name and is found first.
            EXPECT_EQ(w.findChild<QAction*>(item->objectName()), item) << item->objectName().toStdString();
        }
    for (QMenu* menu : w.cmMain->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (!menu->title().isEmpty()) {
            // A menu's entry in the bar is a QAction of its own, and Qt does not copy the menu's
            // object name to it. The name has to be set on both for a lookup by name to find the
            // entry.
            EXPECT_EQ(menu->menuAction()->objectName(), menu->objectName()) << menu->title().toStdString();
        }
    }
}

TEST_F(MainMenuTest, PasteAsHtmlPutsTheTextHandlingBackAlsoWhenNothingWasPasted)
{
    // The value 1 is the setting both paste commands must leave behind. The first paste has text
    // to work on. The second runs after the clipboard was cleared, so the path on which nothing is
    // pasted is covered as well.
    Main->FClipboardTextHandling = 1;
    QApplication::clipboard()->setText(u"<p>pasted</p>"_s);
    Window->miPasteAsHtml->trigger();
    EXPECT_EQ(Main->FClipboardTextHandling, 1);
    QApplication::clipboard()->clear();
    Window->miPasteAsText->trigger();
    EXPECT_EQ(Main->FClipboardTextHandling, 1);
}

TEST_F(MainMenuTest, ClearEmptiesTheFolderWithoutFollowingLinksAndGivesTheWatchBack)
{
    const QString folder = Main->MonitoredFolder();
    const QString outside = Env.Root() + u"/outside данные/"_s;
    // Runs before every case. After the case answered No everything is still there: the files are
    // written again, and QFile::link returns false for a link that already exists, which is
    // harmless because the old link serves as well.
    const auto fill = [&] {
        WriteFile(folder + u"a.txt"_s, "a");
        WriteFile(folder + u"sub/deeper/b.txt"_s, "b");
        // A file dated five years ahead must be removed like the others, whatever its time.
        // setFileTime needs an open file, so the time is set before close.
        QFile future(folder + u"future.txt"_s);
        ASSERT_TRUE(future.open(QIODevice::WriteOnly));
        future.setFileTime(QDateTime::currentDateTime().addYears(5), QFileDevice::FileModificationTime);
        future.close();
        // A link to a folder and, one level down, a link to a file. A deletion that went through
        // the first would reach "kept.txt" and "inner/also kept.txt". Both links must go while
        // their targets stay.
        QFile::link(outside, folder + u"to outside"_s);
        QFile::link(outside + u"kept.txt"_s, folder + u"sub/file link"_s);
    };
    WriteFile(outside + u"kept.txt"_s, "kept");
    WriteFile(outside + u"inner/also kept.txt"_s, "kept");
    // Taken after the outside files are written and before the first case, so every case is
    // compared with the same untouched state.
    const QMap<QString, QByteArray> outsideBefore = FolderTree(outside);
    Main->SetNotifyMonitoredFolderChanges(true);

    const struct
    {
        const char* Name;
        bool StoppedByUser;
        TMsgDlgBtn Answer;
        bool Emptied;
    } cases[] = {
        {"answered No", false, TMsgDlgBtn::mbNo, false},
        {"answered Yes, watching", false, TMsgDlgBtn::mbYes, true},
        {"answered Yes, stopped by the user", true, TMsgDlgBtn::mbYes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fill();
        // Puts the watch into the state the case starts from. StopMonitoring here counts as the
        // user's own stop, which Clear must respect by not starting the watch again afterwards.
        c.StoppedByUser ? Window->StopMonitoring() : Window->StartMonitoring();
        // Cleared after the watch was started or stopped, so that the refreshes counted below come
        // from Clear and not from this preparation.
        Calls.clear();
        Ui.ClearMessages();
        Ui.QueueAnswer(c.Answer);
        Window->miClear->trigger();
        EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SConfirmClearFolder().arg(folder)});
        // Emptied needs both halves: no entry left in the tree, and "sub" itself gone, so a
        // leftover empty directory counts as not emptied. With No the first half is already false,
        // which matches the expected false.
        EXPECT_EQ(FolderTree(folder).isEmpty() && QDir(folder + u"sub"_s).exists() == false, c.Emptied);
        EXPECT_TRUE(QDir(folder).exists()) << "the folder itself stays";
        EXPECT_EQ(FolderTree(outside), outsideBefore) << "nothing outside is touched";
        EXPECT_EQ(Window->IsMonitoring(), !c.StoppedByUser) << "the watch as it was";
        EXPECT_TRUE(Main->NotifyMonitoredFolderChanges());
        if (c.Emptied) {
            EXPECT_GE(Calls.count(u"refresh"_s), 1) << "the commands follow the empty folder";
        }
    }

    // The root and the home folder are refused before anything is asked.
    const QString home = Env.Root() + u"/home"_s;
    WriteFile(home + u"/precious.txt"_s, "mine");
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end. HOME points to a folder in the test's own root, so a Clear that did not refuse would
    // hit "precious.txt" and not the real home.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    for (const QString& refused : {home, u"/"_s}) {
        SCOPED_TRACE(refused.toStdString());
        Main->SetFolder(TAppFolder::Monitored, refused);
        Ui.ClearMessages();
        // OK belongs to a box that merely informs. Exactly one box may appear, and it must be the
        // refusal, so a confirmation question before it would fail the size check.
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Window->miClear->trigger();
        ASSERT_EQ(Ui.BoxTexts().size(), 1);
        // The message has a place for an argument, so it is compared by its fixed beginning:
        // section cuts the template at its first percent sign.
        EXPECT_TRUE(Ui.BoxTexts().first().startsWith(
            StringResources::SMonitoredFolderNotCleared().section(u'%', 0, 0)));
        EXPECT_TRUE(QFile::exists(home + u"/precious.txt"_s));
    }
    qputenv("HOME", oldHome);
}

TEST_F(MainMenuTest, AnEditorInTheMonitoredFolderHoldsTheWatchOffButNeverTurnsItBackOnAfterAStop)
{
    const QString monitored = Main->MonitoredFolder();
    Main->SetNotifyMonitoredFolderChanges(true);
    const struct
    {
        const char* Name;
        bool StopWhileOpen;
        bool WatchingAfter;
    } cases[] = {
        {"left as it was", false, true},
        {"stopped by the user while the editor is open", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Window->StartMonitoring();
        // release hands the entry to the test, which deletes it at the end of the round. The
        // folder override is set before the editor gets the entry, so the editor finds itself
        // working in the monitored folder from the start.
        TEntryData* entry = Main->EntryManager()->CreateEntry(false).release();
        entry->SetFolderOverride(monitored);
        auto editor = std::make_unique<TfrmEntry>(*Main, *Menus);
        editor->SetEntryData(entry);
        editor->SetNewMode();
        EXPECT_FALSE(Window->IsMonitoring()) << "held off while the editor works in the folder";
        EXPECT_TRUE(Main->NotifyMonitoredFolderChanges()) << "the setting is left alone";
        // The stop comes while the watch is already held off, so IsMonitoring does not change at
        // this moment. What must change is the memory of the user's wish, which
        // MonitoringStoppedByUser shows below. The item must be enabled for this too, since
        // trigger skips a disabled action.
        if (c.StopWhileOpen)
            Window->miStopMonitoring->trigger();
        // The order matters: the editor lets go of the entry, then the editor is destroyed, then
        // the entry is deleted. Deleting the entry earlier would leave the editor with a dangling
        // pointer.
        editor->SetEntryData(nullptr);
        editor.reset();
        delete entry;
        EXPECT_EQ(Window->IsMonitoring(), c.WatchingAfter);
        EXPECT_EQ(Window->MonitoringStoppedByUser(), c.StopWhileOpen);
        EXPECT_TRUE(Main->NotifyMonitoredFolderChanges());
    }
    // The notification setting switched off and on again changes no watch.
    Window->StopMonitoring();
    // The setting and the watch are independent in both directions: off and on again does not
    // start a stopped watch, and switching it off does not stop a running one.
    Main->SetNotifyMonitoredFolderChanges(false);
    Main->SetNotifyMonitoredFolderChanges(true);
    EXPECT_FALSE(Window->IsMonitoring());
    Window->StartMonitoring();
    Main->SetNotifyMonitoredFolderChanges(false);
    EXPECT_TRUE(Window->IsMonitoring());
}

TEST_F(MainMenuTest, F1OpensThePageOfTheFocusedControlsContextAndEveryContextHasItsPage)
{
    Window->show();
    Window->activateWindow();
    // Key presses depend on the active window and its focus, so the test waits for activation and
    // ends here if it does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_F1);
    ASSERT_EQ(Opened.Opened.size(), 1);
    EXPECT_EQ(Opened.Opened.takeLast().toLocalFile(), Help::PageFile(1)) << "the main window's own";

    TfrmCategories categories(*Main, Window.get());
    categories.show();
    categories.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&categories));
    // The tree has the focus, yet page 48 of the form is expected: a control without a context of
    // its own gets the one of the form around it.
    categories.tv->setFocus();
    QTest::keyClick(categories.tv, Qt::Key_F1);
    ASSERT_EQ(Opened.Opened.size(), 1);
    EXPECT_EQ(Opened.Opened.takeLast().toLocalFile(), Help::PageFile(48)) << "the form's, through the tree";
    categories.hide();

    // A context without a page of its own opens the contents.
    Help::Show(4242);
    ASSERT_EQ(Opened.Opened.size(), 1);
    EXPECT_EQ(Opened.Opened.takeLast().toLocalFile(), Help::PageFile(Help::Contents));

    QList<int> contexts{1,
                        2,
                        3,
                        4,
                        5,
                        7,
                        9,
                        10,
                        12,
                        13,
                        16,
                        18,
                        41,
                        46,
                        47,
                        48,
                        49,
                        51,
                        54,
                        57,
                        58,
                        59,
                        60,
                        62,
                        Help::Contents,
                        Help::LicenceAgreement};
    // Adds the 18 contexts from 20 to 37, both ends included, to the 26 listed above, so 44 pages
    // are looked for on disk.
    for (int context = 20; context <= 37; ++context)
        contexts << context;
    for (const int context : contexts)
        EXPECT_TRUE(QFileInfo(Help::PageFile(context)).isFile()) << context;
}

TEST_F(MainMenuTest, F1InTheFocusedControlOfEveryDialogOpensThatDialogsOwnPage)
{
    const struct
    {
        const char* Name;
        // Returns a new widget that the caller must own. A factory is used so that each dialog is
        // built in its own round, after the one before is gone.
        std::function<QWidget*()> Make;
        const char* Focus; // the control the user is in; none: the dialog's first focus
        int Context;
    } cases[] = {
        {"entry editor", [this] { return new TfrmEntry(*Main, *Menus); }, "edTitle", 10},
        {"entry editor, its data page", [this] { return new TfrmEntry(*Main, *Menus); }, "edKeywords", 12},
        {"entry editor, its files page",
         [this] {
             // The files page must be the current one before its list is focused, because a widget
             // on a hidden page cannot take the keyboard focus.
             auto* editor = new TfrmEntry(*Main, *Menus);
             editor->pc->setCurrentWidget(editor->tsFiles);
             return editor;
         },
         "grFolderFiles", 13},
        {"password protection", [] { return new TFrmPasswordProtect; }, "edPassword", 16},
        {"password request", [] { return new TFrmRequestPassword(5, u"Locked"_s); }, "edPassword", 16},
        {"quick note", [] { return new TFrmQuickNote; }, "meText", 41},
        {"merge", [this] { return new TfrmMergeEntries(*Main, *Menus); }, nullptr, 46},
        {"monitored folder",
         [this] { return new TfrmManageMonitoredFolder(*Main, *Menus, TMonitoredFolderCommands{}); },
         "grFolderFiles", 47},
        {"mail", [this] { return new TfrmMailEntries(*Main); }, nullptr, 57},
        {"backup", [this] { return new TfrmBackupDatabase(*Main); }, nullptr, 58},
        {"restore", [this] { return new TFrmRestoreDatabase(*Main); }, nullptr, 59},
        {"compact", [this] { return new TFrmShrinkDatabase(Gateway); }, nullptr, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<QWidget> dialog(c.Make());
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        if (c.Focus) {
            auto* control = dialog->findChild<QWidget*>(QLatin1String(c.Focus));
            // A control that was renamed stops the test here with a clear message, before the null
            // pointer is used.
            ASSERT_NE(control, nullptr);
            control->setFocus();
        }
        // The press goes where the keyboard is: the focused control, else the window itself.
        QWidget* focused = QApplication::focusWidget();
        if (c.Focus) {
            ASSERT_TRUE(focused && focused->objectName() == QLatin1String(c.Focus));
        }
        // When no widget has the focus, or the focused one belongs to another window, the key goes
        // to the dialog itself. That is the way for the cases without a named control.
        QTest::keyClick(focused && focused->window() == dialog.get() ? focused : dialog.get(), Qt::Key_F1);
        ASSERT_EQ(Opened.Opened.size(), 1);
        EXPECT_EQ(Opened.Opened.takeLast().toLocalFile(), Help::PageFile(c.Context));
        dialog->hide();
    }
}
