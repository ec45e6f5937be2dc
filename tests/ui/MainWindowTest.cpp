// The main window over a real database, the real main data module and real folders: closing, the tray
// and the end of the session; balloons; drops and pastes as real mime data; the monitored folder's
// watch; the queued messages; the calls into its layout; its colours and its toolbar strip. The tray
// is the test's own (the offscreen desktop has none), and so is the layout.
#include "fMain.h"

#include "LorvaneProgram.h"

#include "CoolMenu.h"
#include "CustomDrawnSplitter.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "Gui.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "shell/DropComboTarget.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "TestTray.h"
#include "WatchLimit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int WaitLimit = 60000; // for a change on a loaded machine; no test depends on it being short

// The width of the main window's placement in the settings store; -1 when none is stored.
int StoredWidth()
{
    // Starts at -1, so the result is still -1 if the read never assigns it.
    int width = -1;
    InSettingsUpdate(*SettingsManager, [&] {
        SettingsManager->UseThisUserThisComputer();
        SettingsManager->OpenKey(u"TfrmLorvaneMain"_s);
        width = SettingsManager->ReadInteger(u"Width"_s, -1, OpenedSettingsKey);
    });
    return width;
}

// A layout that records the window's calls into Calls.
class TTestLayout final : public IMainWindowLayout
{
public:
    // Keeps a reference to the fixture's list instead of a list of its own, so that what the
    // destructor writes can still be read after the window and this layout are gone.
    explicit TTestLayout(QStringList& Calls) : FCalls(Calls) {}
    // Saving: with the width of the window's placement stored by then.
    ~TTestLayout() override { FCalls << u"saved, placement width %1"_s.arg(StoredWidth()); }
    void RegisterToolbarButtons() override { FCalls << u"register"_s; }
    void LoadLayout() override { FCalls << u"load"_s; }
    void RefreshActionStates() override { FCalls << u"refresh"_s; }
    void EnterSearchMode() override { FCalls << u"search"_s; }
    void SetToolbarCapacity(int Count) override { FCalls << u"capacity %1"_s.arg(Count); }
    void RefreshEntryBrowser() override { FCalls << u"browser"_s; }
    // Neither assistant exists here, so these tests run the window with null for both.
    ITaskAssistantSettings* TaskAssistant() override { return nullptr; }
    IToolbarSettings* ToolbarAssistant() override { return nullptr; }

private:
    QStringList& FCalls;
};

// Runs the window over the fixture's database and main data module. A test calls Make or Shown for
// a window, acts on it, and then reads what it did from Calls, from Tray and from the messages and
// editors kept by Ui.
class MainWindowTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The connection and the database are members and exist by now; the main data module is
        // made over them here, before a test can build a window that refers to it.
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        ASSERT_TRUE(Main->IsInitialized());
    }
    void TearDown() override
    {
        // The window holds a reference to the main data module, so it has to go first.
        Window.reset();
        Main.reset();
    }

    // The window over the main data module, with the test's tray and layout.
    TfrmLorvaneMain& Make(bool TrayOn = true, bool TrayAvailable = true)
    {
        // Set before the window is constructed, so that the window starts with this setting
        // instead of being told of a change.
        Main->SetShowTrayIcon(TrayOn);
        auto tray = std::make_unique<TTestTray>();
        tray->Available = TrayAvailable;
        // Ownership moves into the parts below, so the plain pointer is taken first. It is good
        // only as long as the window lives: after Window.reset() Tray must not be used until the
        // next Make.
        Tray = tray.get();
        TMainWindowParts parts;
        parts.TrayIcon = std::move(tray);
        parts.CreateLayout = [this](TfrmLorvaneMain&) { return std::make_unique<TTestLayout>(Calls); };
        // Read here, so a test that wants a settings dialog assigns CreatePreferences before it
        // calls Make or Shown.
        parts.CreatePreferences = CreatePreferences;
        // The new window is built before the assignment destroys an old one. Tests that make
        // several windows therefore reset Window themselves first, so that two never live side by
        // side.
        Window = std::make_unique<TfrmLorvaneMain>(*Main, std::move(parts));
        return *Window;
    }
    // Make, then shown and active. Drops depend on which window is active and isVisible() of a
    // child needs a visible parent, so tests of either use this and not Make.
    TfrmLorvaneMain& Shown(bool TrayOn = true, bool TrayAvailable = true)
    {
        TfrmLorvaneMain& window = Make(TrayOn, TrayAvailable);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    // An entry open in an embedded editor, modified (new and never stored).
    TEntryData* OpenModifiedEntry()
    {
        // The pointer is taken before the entry moves into the manager. It stays usable until the
        // entry is closed, which is how a test can name the entry to CloseOpenEntry later.
        Main->FEditMultipleEntries = true;
        TEntryManager& manager = *Main->EntryManager();
        std::unique_ptr<TEntryData> entry = manager.CreateEntry(true);
        TEntryData* open = entry.get();
        manager.ShowEntry(std::move(entry), true);
        EXPECT_TRUE(manager.OpenEntries().AnyOpenEntryModified());
        return open;
    }

    // Closes the first entry until none is left, since the list shrinks with every close. Entries
    // belong to the main data module and outlive a window, so a loop over cases needs this to keep
    // one case's unsaved entry from refusing the close of the next.
    void CloseOpenEntries()
    {
        TOpenEntries& open = Main->EntryManager()->OpenEntries();
        while (open.Count() > 0)
            open.CloseOpenEntry(open.GetItem(0)->Entry());
    }

    // A drag entering the window and dropped on it.
    void DropOn(QWidget& Target, const QMimeData& Data)
    {
        // Lies inside the window even at its minimum size of 700 by 520.
        const QPoint at(20, 80);
        // Both events are sent straight to the widget, so their handling is over when sendEvent
        // returns; what the window only queued has not run yet.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Target, &enter);
        // A failed ASSERT leaves only this helper: the drop is not sent, but the calling test goes
        // on with the failure recorded.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Target, &drop);
    }

    // Counts entries equal to the whole text, so "capacity" would not find "capacity 15".
    int Count(const QString& Call) const { return int(Calls.count(Call)); }

    FakeCoreUiServices Ui;
    // The order of these members matters. The file name is used to build the connection, the
    // connection to build the database, and the scope points at the database; destruction runs the
    // other way round.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::function<std::unique_ptr<QDialog>(QWidget*)> CreatePreferences;
    // Declared before Window, so that it is destroyed after it: the layout writes its last entry
    // while the window goes.
    QStringList Calls;
    TTestTray* Tray = nullptr;
    std::unique_ptr<TfrmLorvaneMain> Window;
};
} // namespace

TEST_F(MainWindowTest, ItsPanelsMenusAndIconAreThereAndTheSidePanelsStartHidden)
{
    // Shown and not merely made, because isVisible() is true only when the parents are visible
    // too. That gives meaning to the checks that the two side panels are hidden.
    TfrmLorvaneMain& window = Shown();
    EXPECT_EQ(window.windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(window.minimumSize(), QSize(700, 520));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(Tray->Icon.isNull()) << "the tray shows the window's icon";
    EXPECT_EQ(Tray->Tip, StringResources::STrayIconTip());
    EXPECT_EQ(window.paToolBar->height(), 48);
    EXPECT_TRUE(window.paBrowse->isVisible());
    EXPECT_FALSE(window.paLeft->isVisible());
    EXPECT_FALSE(window.paTaskAssistant->isVisible());
    EXPECT_EQ(window.splitterVertical->Control(), window.paLeft);
    EXPECT_TRUE(window.splitterVertical->ShowButton());
    const struct
    {
        QAction* Item;
        QString Text;
        QString Keys;
    } items[] = {
        {window.miSendToTrayBar, u"Send to tray bar"_s, u"Ctrl+T"_s},
        {window.miExit, u"Exit"_s, u"Ctrl+Q"_s},
        {window.miActivate, u"Activate"_s, QString()},
        {window.miPopExit, u"Exit"_s, u"Ctrl+Q"_s},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.Text.toStdString());
        EXPECT_EQ(item.Item->text(), item.Text);
        // The text form of a shortcut is the portable one, the same on every platform and in every
        // language; an action without a shortcut gives an empty text, as Activate does here.
        EXPECT_EQ(item.Item->shortcut().toString(), item.Keys);
    }
    EXPECT_EQ(window.miPopExit->statusTip(), u"Exits the application permanently"_s);
    EXPECT_FALSE(window.miStartMonitoring->isEnabled()) << "the watch is on from the start";
    EXPECT_TRUE(window.miStopMonitoring->isEnabled());
}

// The tray decides first. The close box hides the window when the icon is on and the desktop has a
// tray, unsaved entries or not, since they simply stay open. In the other cases the program would
// end, and an unsaved entry refuses that with a warning.
TEST_F(MainWindowTest, ClosingGoesToTheTrayEndsTheProgramOrIsRefusedWhileEntriesAreUnsaved)
{
    enum TOutcome
    {
        ToTray,
        Ends,
        Refused
    };
    const struct
    {
        const char* Name;
        bool TrayOn;
        bool TrayAvailable;
        bool Exit; // Exit, else the close box
        bool Modified;
        TOutcome Outcome;
    } cases[] = {
        {"close box, tray on", true, true, false, false, ToTray},
        {"close box, tray on, unsaved entry", true, true, false, true, ToTray},
        {"Exit, tray on", true, true, true, false, Ends},
        {"Exit, tray on, unsaved entry", true, true, true, true, Refused},
        {"close box, tray off", false, true, false, false, Ends},
        {"close box, tray off, unsaved entry", false, true, false, true, Refused},
        {"close box, no tray on the desktop", true, false, false, false, Ends},
        {"close box, no tray on the desktop, unsaved entry", true, false, false, true, Refused},
        {"Exit, no tray on the desktop", true, false, true, false, Ends},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmLorvaneMain& window = Shown(c.TrayOn, c.TrayAvailable);
        EXPECT_EQ(window.ClosesToTray(), c.TrayOn && c.TrayAvailable);
        if (c.Modified)
            OpenModifiedEntry();
        // A message is put up only for a refusal, so only then is an answer queued for it.
        if (c.Outcome == Refused)
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        QSignalSpy closed(&window, &TfrmLorvaneMain::Closed);
        if (c.Exit)
            window.DoExitApplication();
        else
            window.close();
        // Closed tells of the end of the program only: going to the tray hides the window without
        // it.
        EXPECT_EQ(closed.size(), c.Outcome == Ends ? 1 : 0);
        EXPECT_EQ(window.isVisible(), c.Outcome == Refused);
        EXPECT_EQ(window.InTray(), c.Outcome == ToTray);
        // Holds for the refused cases alone. In the others the condition is false whatever
        // ExitRequested() says.
        EXPECT_FALSE(window.ExitRequested() && c.Outcome == Refused) << "a refused exit is forgotten";
        if (c.Outcome == Refused) {
            // Stops the test here if there was no message, since the next lines index the first
            // one.
            ASSERT_EQ(Ui.Messages().size(), 1);
            EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtWarning);
            EXPECT_EQ(Ui.Messages()[0].Text, StringResources::SOpenEntriesModifiedCannotExit());
        } else {
            EXPECT_TRUE(Ui.Messages().isEmpty());
        }
        // Ui and the main data module serve all the cases, so messages and open entries are
        // cleared for the next one to count from zero.
        Ui.ClearMessages();
        Window.reset();
        CloseOpenEntries();
    }
}

// Takes one window through three attempts: an exit refused for the unsaved entry, a close that
// goes to the tray, and an exit that ends. A request left over from the first would turn the
// second into an end.
TEST_F(MainWindowTest, AnExitRefusedForUnsavedEntriesLetsTheNextCloseGoToTheTrayAndTheNextExitEnd)
{
    TfrmLorvaneMain& window = Shown();
    TEntryData* entry = OpenModifiedEntry();
    QSignalSpy closed(&window, &TfrmLorvaneMain::Closed);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    window.DoExitApplication();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closed.size(), 0);

    // Removes the reason for the refusal. The entry is closed without a question although it is
    // modified: the count at the end of the test is still the one warning.
    Main->EntryManager()->OpenEntries().CloseOpenEntry(entry);
    window.close();
    EXPECT_TRUE(window.InTray()) << "the refused exit did not make the close box end the program";
    EXPECT_EQ(closed.size(), 0);

    // Exit works from the tray too, with the window hidden.
    window.DoExitApplication();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(Ui.Messages().size(), 1);
}

TEST_F(MainWindowTest, TheSessionEndsOnlyWithoutUnsavedEntries)
{
    TfrmLorvaneMain& window = Shown();
    EXPECT_TRUE(window.QueryEndSession());
    EXPECT_TRUE(Ui.Messages().isEmpty());

    // Hidden first, so that the refusal below has a window to bring back.
    window.SendToTray();
    OpenModifiedEntry();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_FALSE(window.QueryEndSession());
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].Text, StringResources::SOpenEntriesModifiedCannotExit());
    EXPECT_TRUE(window.isVisible()) << "the window comes back from the tray to show why";
    EXPECT_FALSE(window.InTray());
}

TEST_F(MainWindowTest, SendingToTheTrayHidesTheWindowWhereATrayCanBringItBack)
{
    const struct
    {
        const char* Name;
        bool TrayOn;
        bool TrayAvailable;
        bool Hides;
        bool ItemShown; // "Send to tray bar" and its separator
    } cases[] = {
        {"tray icon shown", true, true, true, true},
        {"tray icon off: Ctrl+T still hides the window", false, true, true, false},
        {"no tray on the desktop: nothing could bring it back", true, false, false, false},
    };
    // Each case gets a width of its own, 761, 762 and 763, because the settings outlive the
    // window. In the last case the store may still hold 762 from the one before, which cannot be
    // mistaken for a placement stored at 763.
    int width = 760;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmLorvaneMain& window = Shown(c.TrayOn, c.TrayAvailable);
        // For a menu item this is its own flag, so it can be read without opening the menu.
        EXPECT_EQ(window.miSendToTrayBar->isVisible(), c.ItemShown);
        EXPECT_EQ(window.miApplicationSeparator1->isVisible(), c.ItemShown);
        const QRect before(70, 60, ++width, 560);
        window.setGeometry(before);
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(window.isVisible(), !c.Hides);
        EXPECT_EQ(window.InTray(), c.Hides);
        // Checked both ways: a window that hides has stored its width by now, and one that stays
        // has not.
        EXPECT_EQ(StoredWidth() == width, c.Hides) << "the placement is stored when the window goes";
        if (c.Hides) {
            // A click on the tray icon (or a second start) brings it back where it was.
            emit Tray->Clicked();
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.InTray());
            // The whole geometry is compared, position included, not just that the window is back.
            EXPECT_EQ(window.geometry(), before);
        }
        Window.reset();
    }
}

TEST_F(MainWindowTest, TheTrayIconFollowsTheSettingAndPopsUpTheWindowsOwnMenu)
{
    TfrmLorvaneMain& window = Shown(false);
    EXPECT_FALSE(Tray->Added);
    // The test changes only the setting in the main data module; the window has to hear of it and
    // update the icon, the menu item and what its close box does.
    Main->SetShowTrayIcon(true);
    EXPECT_TRUE(Tray->IsShown());
    EXPECT_TRUE(window.miSendToTrayBar->isVisible());
    EXPECT_TRUE(window.ClosesToTray());

    emit Tray->MenuRequested();
    EXPECT_TRUE(window.popTrayBar->isVisible()) << "the menu is ours, not one drawn by the desktop";
    // Closed by hand, since the item is triggered directly below and not clicked in the open menu,
    // which would have closed it.
    window.popTrayBar->hide();
    window.miActivate->trigger();
    EXPECT_TRUE(window.isVisible());

    Main->SetShowTrayIcon(false);
    EXPECT_FALSE(Tray->Added);
    EXPECT_FALSE(window.miSendToTrayBar->isVisible());
    EXPECT_FALSE(window.miApplicationSeparator1->isVisible());
    QSignalSpy closed(&window, &TfrmLorvaneMain::Closed);
    // With the icon gone the popup's Exit still ends the program, as its action does not depend on
    // the tray.
    window.miPopExit->trigger();
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(MainWindowTest, BalloonsAreCutTo255CharactersAndTheirTitlesTo63)
{
    TfrmLorvaneMain& window = Make();
    const QString smile = u"\U0001F600"_s; // two code units
    // The limits count UTF-16 code units, but a character is never split. In the last case 254
    // letters and the smile make 256 units; a cut at 255 would leave half of the smile, so the
    // whole of it goes and 254 are left. The title goes from 62 + 2 = 64 to 62 in the same way.
    const struct
    {
        const char* Name;
        QString Text;
        QString Title;
        QString ShownText;
        QString ShownTitle;
    } cases[] = {
        {"short", u"Stored."_s, u"[Lorvane]"_s, u"Stored."_s, u"[Lorvane]"_s},
        {"at the limits", QString(255, u'a'), QString(63, u't'), QString(255, u'a'), QString(63, u't')},
        {"one over", QString(256, u'a'), QString(64, u't'), QString(255, u'a'), QString(63, u't')},
        {"a character of two units across the limit", QString(254, u'a') + smile, QString(62, u't') + smile,
         QString(254, u'a'), QString(62, u't')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One window serves all the cases, so its balloons are cleared before each.
        Tray->Balloons.clear();
        window.ShowTrayBalloon(c.Text, c.Title);
        ASSERT_EQ(Tray->Balloons.size(), 1);
        EXPECT_EQ(Tray->Balloons[0].Text, c.ShownText);
        EXPECT_EQ(Tray->Balloons[0].Title, c.ShownTitle);
        EXPECT_EQ(Tray->Balloons[0].Time, 1500);
    }
    Tray->Balloons.clear();
    // Without the icon a balloon is dropped, not kept for when the icon comes back.
    window.HideTrayIcon();
    window.ShowTrayBalloon(u"nothing to show it on"_s, u"[Lorvane]"_s);
    EXPECT_TRUE(Tray->Balloons.isEmpty());
}

TEST_F(MainWindowTest, DropsAndPastesReachTheCaptureWithTheirFolderWhenTheWindowWasTheLastActive)
{
    const QString source = Env.Root() + u"/dropped files/"_s;
    WriteFile(source + u"report.txt"_s, "alpha");
    enum TWhere
    {
        Nowhere,
        Monitored,
        NewEntry
    };
    enum TActive
    {
        MainActive,
        OtherActive,
        NoneActive // the user went to another program after working in the main window
    };
    // For a drop, action 1 saves in the monitored folder and 0 makes a new entry, but neither
    // happens while another window of this program is active. With no window of it active the drop
    // counts. A paste goes to the monitored folder whatever the action and the active window are.
    const struct
    {
        const char* Name;
        bool Paste;
        quint8 OnDropAction;
        bool File; // else text
        TActive Active;
        TWhere Where;
    } cases[] = {
        {"file dropped, saved in the monitored folder", false, 1, true, MainActive, Monitored},
        {"text dropped, saved in the monitored folder", false, 1, false, MainActive, Monitored},
        {"file dropped from another program", false, 1, true, NoneActive, Monitored},
        {"file dropped while another window of ours is active", false, 1, true, OtherActive, Nowhere},
        {"file dropped, a new entry", false, 0, true, MainActive, NewEntry},
        {"text dropped, a new entry", false, 0, false, NoneActive, NewEntry},
        {"dropped for a new entry while another window is active", false, 0, true, OtherActive, Nowhere},
        {"pasted: the monitored folder whatever the drop setting", true, 0, false, MainActive, Monitored},
        {"pasted by a command while another window is active", true, 1, false, OtherActive, Monitored},
    };
    // Has no parent and is not part of the main window, so activating it takes the activation away
    // from that window. It is made once and hidden again after each case.
    QWidget other;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied and made anew before the window exists, so that the files counted below are
        // those of this case alone.
        QDir(Main->MonitoredFolder()).removeRecursively();
        QDir().mkpath(Main->MonitoredFolder());
        Main->FEditMultipleEntries = true;
        Main->FOnDropAction = c.OnDropAction;
        TfrmLorvaneMain& window = Shown();
        if (c.Active == OtherActive) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        } else if (c.Active == NoneActive) {
            // Leaves no window of the program active, as when the user works in another program.
            QApplication::setActiveWindow(nullptr);
        }
        // The list of editors grows over the cases, so the check below looks for one more than
        // now.
        const qsizetype editors = Ui.Editors().size();
        auto data = std::make_unique<QMimeData>();
        if (c.File)
            data->setUrls({QUrl::fromLocalFile(source + u"report.txt"_s)});
        else
            data->setText(u"a note"_s);
        if (c.Paste) {
            // The clipboard takes ownership of the mime data, hence release(). In a drop the data
            // stays with this test and is only lent to the events.
            QGuiApplication::clipboard()->setMimeData(data.release());
            Main->EventAssistant()->PasteClipboard(window.DropComboTarget1);
        } else {
            DropOn(window, *data);
        }
        TOpenEntries& open = Main->EntryManager()->OpenEntries();
        EXPECT_EQ(open.Count(), 0) << "an editor opens only after the drop's handling";
        // Runs the queued message that opens the editor for a new entry.
        QCoreApplication::processEvents();

        const QMap<QString, QByteArray> monitored = FolderTree(Main->MonitoredFolder());
        EXPECT_EQ(monitored.size(), c.Where == Monitored ? 1 : 0);
        // Must hold before the next statement asks for item 0.
        ASSERT_EQ(open.Count(), c.Where == NewEntry ? 1 : 0);
        const QMap<QString, QByteArray> captured =
            c.Where == NewEntry ? FolderTree(open.GetItem(0)->Entry()->GetFolder()) : monitored;
        // A dropped file keeps its name and its bytes. Text becomes a file whose name is not
        // checked here, with a line end of carriage return and line feed added: "a note" is stored
        // as "a note\r\n".
        if (c.Where != Nowhere) {
            ASSERT_EQ(captured.size(), 1);
            if (c.File)
                EXPECT_EQ(captured.value(u"report.txt"_s), "alpha");
            else
                EXPECT_EQ(captured.first(), "a note\r\n");
        }
        if (c.Where == NewEntry) {
            ASSERT_EQ(Ui.Editors().size(), editors + 1);
            EXPECT_TRUE(Ui.Editors().last()->Calls.contains(u"SetNewMode"_s));
            // The captured file is selected in the new entry, not merely present in its folder.
            EXPECT_EQ(open.GetItem(0)->Entry()->FolderFiles().SelectedCount(), 1);
        }
        other.hide();
        Window.reset();
        CloseOpenEntries();
    }
}

// The window owns an entry between PostEditDroppedEntry and the message that opens it, and finds
// it by its code. A code that no waiting entry has is ignored, whether it was never posted or has
// been handled already.
TEST_F(MainWindowTest, AQueuedEditorOfADroppedEntryDoesNothingOnceTheEntryIsGone)
{
    Main->FEditMultipleEntries = true;
    TEntryManager& manager = *Main->EntryManager();
    TfrmLorvaneMain& window = Make();
    std::unique_ptr<TEntryData> first = manager.CreateEntry(true);
    // Read now, because the entry moves into the window on the next line.
    const int code = first->Code();
    window.PostEditDroppedEntry(std::move(first));
    window.EditDroppedEntry(code + 1000); // no entry of that code waits
    EXPECT_EQ(manager.OpenEntries().Count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(manager.OpenEntries().Count(), 1);
    EXPECT_EQ(manager.OpenEntries().GetItem(0)->Entry()->Code(), code);
    window.EditDroppedEntry(code); // its message came already
    EXPECT_EQ(manager.OpenEntries().Count(), 1);

    // The window goes before its message is handled, and its waiting entry with it.
    window.PostEditDroppedEntry(manager.CreateEntry(true));
    // Destroys the second entry unopened, together with the window. The message still queued must
    // then open nothing, so the entry and the editor counted below are those of the first.
    Window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.OpenEntries().Count(), 1);
    EXPECT_EQ(Ui.Editors().size(), 1);
}

TEST_F(MainWindowTest, TheSettingsDialogOpensModallyAfterTheCommandReturnedAndIsFreed)
{
    // These pointers become null when their dialog is destroyed, which is how the test sees that
    // it was freed.
    QList<QPointer<QDialog>> made;
    // Assigned before the window is made, since Make hands it over. It also queues the step that
    // accepts the dialog, so the modal dialog does not wait for a user.
    CreatePreferences = [&](QWidget* Owner) {
        auto dialog = std::make_unique<QDialog>(Owner);
        EXPECT_EQ(Owner, Window.get());
        Ui.QueueDialog<QDialog>([](QDialog* d) {
            EXPECT_TRUE(d->isModal());
            d->accept();
        });
        made.append(dialog.get());
        return dialog;
    };
    TfrmLorvaneMain& window = Shown();
    window.acPreferencesExecute();
    // The command has only queued its work: no dialog has been made when it returns.
    EXPECT_TRUE(made.isEmpty());
    // Waits for both halves, a dialog made and that same dialog gone. The size is tested first, so
    // the index is valid.
    EXPECT_TRUE(QTest::qWaitFor([&] { return made.size() == 1 && made[0].isNull(); }));
}

TEST_F(MainWindowTest, MonitoredFolderBurstsGiveOneBalloonAndOneRefreshEach)
{
    enum TWrites
    {
        Made,      // 50 files made at once
        Rewritten, // 50 files written again in place
        Pieces     // one file written piece by piece, the pieces closer than a burst's end
    };
    // A burst means one refresh of the layout however many files changed. The notice setting
    // decides only about the balloon: with notices off there are no balloons and still one
    // refresh. A stopped watch gives neither.
    const struct
    {
        const char* Name;
        bool Notify;
        bool Watching;
        TWrites Writes;
        int Notices; // balloons, when notices are on, and refreshes
    } cases[] = {
        {"50 files made, notices on", true, true, Made, 1},
        {"50 files made, notices off", false, true, Made, 1},
        {"watch stopped", true, false, Made, 0},
        {"50 files written in place", true, true, Rewritten, 1},
        {"a file written in ten pieces", true, true, Pieces, 1},
    };
    const QString folder = Main->MonitoredFolder();
    // Made before there is a window to watch them, so they do not count as changes. The case that
    // writes in place finds these same files again.
    for (int i = 0; i < 50; ++i)
        WriteFile(folder + u"old %1.txt"_s.arg(i), "old");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmLorvaneMain& window = Make();
        Main->SetNotifyMonitoredFolderChanges(c.Notify);
        if (c.Watching)
            window.StartMonitoring();
        else
            window.StopMonitoring();
        EXPECT_EQ(window.IsMonitoring(), c.Watching);
        ASSERT_EQ(window.sn->Refusal(), QString()) << "the system refused a watch";
        EXPECT_EQ(window.miStartMonitoring->isEnabled(), !c.Watching);
        EXPECT_EQ(window.miStopMonitoring->isEnabled(), c.Watching);
        // Drops what making the window and starting or stopping the watch recorded, so that only
        // refreshes caused by the writes are counted.
        Calls.clear();
        if (c.Writes == Pieces) {
            // Each piece once the watch has told of the one before: the pieces come as fast as the
            // watch reports them, well within the window's burst.
            window.sn->SetBurstInterval(10);
            QSignalSpy told(window.sn, &TFolderWatcher::Changed);
            QFile file(folder + u"download.bin"_s);
            // Unbuffered, so each piece reaches the file at once and is a change of its own; with
            // a buffer several pieces could arrive as one.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            for (int piece = 0; piece < 10; ++piece) {
                file.write(QByteArray(4096, 'x'));
                // Piece 0 waits for a first signal, piece 9 for a tenth. If the writes did not
                // wait, the system could merge them and the test would no longer show a long
                // burst.
                ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() > piece; }, WaitLimit));
            }
            EXPECT_EQ(Count(u"refresh"_s), 0) << "nothing told while the writing goes on";
        } else {
            for (int i = 0; i < 50; ++i)
                WriteFile(folder + (c.Writes == Rewritten ? u"old %1.txt"_s : u"new %1.txt"_s).arg(i),
                          c.Writes == Rewritten ? "rewritten" : "new");
        }
        // The system has every change queued: once the watch and the window have nothing pending,
        // everything of them has been told.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (c.Notices == 0 || Count(u"refresh"_s) > 0) && !window.sn->IsPending() &&
                       !window.IsMonitoredFolderBurstPending();
            },
            WaitLimit));
        ASSERT_EQ(Tray->Balloons.size(), c.Notify ? c.Notices : 0);
        EXPECT_EQ(Count(u"refresh"_s), c.Notices);
        if (!Tray->Balloons.isEmpty()) {
            EXPECT_EQ(Tray->Balloons[0].Title, u"[Lorvane]"_s);
            EXPECT_EQ(Tray->Balloons[0].Text, StringResources::SMonitoredFolderChanged());
        }
        Window.reset();
        // Removed after the window is gone, so that no watch sees it, and the next case makes its
        // files anew.
        QFile::remove(folder + u"download.bin"_s);
        for (int i = 0; i < 50; ++i)
            QFile::remove(folder + u"new %1.txt"_s.arg(i));
    }
}

TEST_F(MainWindowTest, AMonitoredFolderTheSystemRefusesToWatchIsToldOnceInTheHintBarAndABalloon)
{
    // The monitored folder and three folders in it; the user may hold two watches.
    const QString folder = Main->MonitoredFolder();
    // Made before the window starts its watch, so the watch needs four folders and can have only
    // two.
    for (const char* sub : {"a", "b", "c"})
        ASSERT_TRUE(QDir().mkpath(folder + QString::fromLatin1(sub)));
    if (!UnderWatchLimit(2))
        return; // the test ran in a child process under the limit
    TfrmLorvaneMain& window = Shown();
    Main->SetNotifyMonitoredFolderChanges(true);
    window.StartMonitoring();
    // A refusal does not end the monitoring: the window counts as monitoring while Refusal() gives
    // the reason.
    EXPECT_TRUE(window.IsMonitoring());
    EXPECT_EQ(window.sn->Refusal(), WatchLimitReason());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Tray->Balloons.isEmpty(); }, WaitLimit));
    const QString notice = Tray->Balloons[0].Text;
    EXPECT_EQ(Tray->Balloons[0].Title, u"[Lorvane]"_s);
    EXPECT_TRUE(notice.contains(WatchLimitReason()));
    EXPECT_EQ(window.paHint->text(), notice);

    // The watch goes on with the folders it has: a file made in the monitored folder is told.
    WriteFile(folder + u"new.txt"_s, "n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tray->Balloons.size() == 2; }, WaitLimit));
    EXPECT_EQ(Tray->Balloons[1].Text, StringResources::SMonitoredFolderChanged());
    // A new start is refused again, and not told again.
    window.StartMonitoring();
    EXPECT_EQ(window.sn->Refusal(), WatchLimitReason());
    // Lets a repeated notice arrive if one was queued, so that the unchanged count means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(Tray->Balloons.size(), 2);
}

TEST_F(MainWindowTest, TheBusyCursorShowsUntilTheDefaultCursorComesBackOrTheWindowGoes)
{
    TfrmLorvaneMain& window = Make();
    // Qt keeps override cursors on a stack for the whole application, so a call too many would
    // leave the busy cursor everywhere. Two calls followed by one restore show that the window
    // sets it at most once.
    window.ShowBusyCursor();
    window.ShowBusyCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window.ShowDefaultCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one call ends what two began";
    // A restore with nothing to restore must not upset the next busy cursor.
    window.ShowDefaultCursor();
    window.ShowBusyCursor();
    // The window goes while busy and has to take its cursor back.
    Window.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, TheLayoutIsMadeLoadedOnceRefreshedOnEveryShowAndSavedAfterThePlacement)
{
    TfrmLorvaneMain& window = Make();
    // The constructor makes the layout and registers the buttons; loading waits for the first
    // show.
    EXPECT_EQ(Calls, QStringList{u"register"_s});
    window.show();
    window.hide();
    window.show();
    EXPECT_EQ(Count(u"load"_s), 1);
    EXPECT_EQ(Count(u"refresh"_s), 2);

    // From 700 to 1000 the capacity grows by 10, so one button takes 30 of width. At 749 the 49
    // above 700 hold one whole step, and the started second one does not count: 15 + 1 = 16.
    const struct
    {
        int Width;
        int Capacity;
    } widths[] = {{700, 15}, {1000, 25}, {749, 16}};
    for (const auto& w : widths) {
        Calls.clear();
        window.resize(w.Width, 600);
        // The list must be exactly this one call, so a resize may not tell the layout twice.
        EXPECT_EQ(Calls, QStringList{u"capacity %1"_s.arg(w.Capacity)}) << w.Width;
    }

    Calls.clear();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    // Shift makes it another shortcut, so this press must add nothing to the list.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    window.RefreshEntryBrowser();
    // The extra parentheses keep the macro from taking the comma between the braces as the start
    // of another argument.
    EXPECT_EQ(Calls, (QStringList{u"search"_s, u"browser"_s}));

    // The layout saves its settings after the window stored its placement.
    const QRect placed(40, 30, 720, 540);
    // The width 720 has to come back twice: in the entry the layout writes as it is destroyed, and
    // in the geometry of the next window, which reads the stored placement.
    window.setGeometry(placed);
    Calls.clear();
    Window.reset();
    EXPECT_EQ(Calls, QStringList{u"saved, placement width 720"_s});
    TfrmLorvaneMain& again = Make();
    again.show();
    EXPECT_EQ(again.geometry(), placed);
}

TEST_F(MainWindowTest, CtrlQExitsAndItsMenuItemsRunTheSameCommands)
{
    // With the tray icon off; the keys are sent to the window itself, not chosen in its menu.
    TfrmLorvaneMain& window = Shown(false);
    QSignalSpy closed(&window, &TfrmLorvaneMain::Closed);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(closed.size(), 0) << "only exactly Ctrl";
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, TheColourSchemeColoursTheFormItsMenusItsSplitterAndItsToolbarStrip)
{
    TfrmLorvaneMain& window = Shown();
    // Both schemes are set on the same shown window, so the second has to replace the colours of
    // the first.
    for (const quint8 scheme : {quint8(2), quint8(0)}) {
        SCOPED_TRACE(int(scheme));
        Main->SetColourScheme(scheme);
        const TColourScheme& colours = ColourSchemeColours(scheme);
        EXPECT_EQ(window.palette().color(QPalette::Window), ToQColor(colours.FColourFormBackground));
        EXPECT_EQ(window.palette().color(QPalette::WindowText), ToQColor(colours.FColourFormFont));
        EXPECT_EQ(window.cmMain->PenColor(), colours.FColourMenuPen);
        EXPECT_EQ(window.popTrayBar->BrushColor(), colours.FColourMenuBrush);
        EXPECT_EQ(window.splitterVertical->ArrowColor(), colours.FColourSplitterArrow);
        EXPECT_EQ(window.splitterVertical->ButtonColorHigh(), colours.FColourSplitterButtonHigh);

        // The strip: the highlight gradient, and the logo at its right end, olive left out.
        const QImage strip = window.PaintBox->grab().toImage();
        // Allows each channel to differ by 3, because a painted gradient is rounded and the lower
        // sample lies just above the last row.
        const auto near = [](const QColor& A, const QColor& B) {
            return qAbs(A.red() - B.red()) <= 3 && qAbs(A.green() - B.green()) <= 3 &&
                   qAbs(A.blue() - B.blue()) <= 3;
        };
        const TColor start = colours.FColourHighlightStart;
        // Column 2 is at the left, away from the logo, so only the gradient is there: the start
        // colour at the top and the same colour lightened by 40 near the bottom.
        EXPECT_TRUE(near(strip.pixelColor(2, 0), ToQColor(start)));
        EXPECT_TRUE(near(strip.pixelColor(2, strip.height() - 2), ToQColor(LightenColor(start, 40))));
        // Searches the last 250 columns for one pixel darker than a lightness of 100, which proves
        // that the logo was drawn without comparing its picture.
        bool logo = false;
        for (int x = strip.width() - 250; x < strip.width(); ++x)
            for (int y = 0; y < strip.height(); ++y) {
                const QColor pixel = strip.pixelColor(x, y);
                EXPECT_NE(pixel, QColor(128, 128, 0)) << x << "," << y;
                logo = logo || pixel.lightness() < 100;
            }
        EXPECT_TRUE(logo) << "the logo's dark letters";
    }
}
