// The entry picker over a real database, shown modally over a real main window: its key search while
// the main window browses a bookmark set, Select following the result, Cancel and Esc, the picker kept
// between calls by its setting, the refusal of the entry that files come from, and the files panel's
// button clicked where it is drawn, here and in the main window.
#include "fSelectEntry.h"

#include "CoolMenu.h"
#include "DBOwnerDrawnGrid.h"
#include "FakeCoreUiServices.h"
#include "LorvaneProgram.h"
#include "ObedientStringGrid.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "fEntryBrowser.h"
#include "fMain.h"
#include "uMainLayout.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include "dataset/ClientDataSet.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A bookmark-set browser that lists the set it is given.
class TTestBookmarkSetBrowser final : public ISideBrowserForm
{
public:
    // The label is a child of Parent, so Qt deletes it with Parent and FWidget stays a plain
    // pointer. Host is held by reference and must outlive this browser.
    TTestBookmarkSetBrowser(QWidget* Parent, TGenericBrowser& Host) : FHost(Host), FWidget(new QLabel(Parent))
    {
    }
    QWidget* Widget() override { return FWidget; }
    int CurrentCode() const override { return FCode; }
    // The code is stored even when it is 0 or negative, but only a positive one reaches the host.
    // Selecting -1 therefore changes CurrentCode and leaves the host's list as it was.
    void SelectCode(int Code) override
    {
        FCode = Code;
        if (Code > 0)
            FHost.BrowseBookmarkSet(Code);
    }

private:
    TGenericBrowser& FHost;
    QLabel* FWidget;
    int FCode = -1;
};

// The codes of a browser's result in display order.
QList<int> Rows(const TfrmEntryBrowser& Browser)
{
    // The walk runs on a cloned cursor, so stepping through the rows does not move the browser's
    // own highlight. The test of the kept picker depends on this: it reads the rows first and then
    // expects entry 2 to be selected still.
    QList<int> codes;
    TClientDataSet walk;
    walk.CloneCursor(*Browser.GetResultSet(), false);
    for (walk.First(); !walk.Eof(); walk.Next())
        codes.append(walk.FieldByName(u"code")->AsInteger());
    return codes;
}

// Each test gets its own database file, data module and shown main window. The tests reach the
// picker through Pick, which queues a callback and then opens the modal dialog, so the checks on
// the open picker run inside that callback and the checks on the returned code come after it.
class SelectEntryTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The gateway is already open on the fresh file here, and the window built further down
        // takes the module by reference, so the module has to come first.
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which copes because resetting an empty Window does nothing.
        ASSERT_TRUE(Main->IsInitialized());
        // The expected lists in the tests rest on these options and on the sort order below: a
        // search for "alpha" must give 1, 2, 4 and not some other order.
        Main->SearchOptions().FSearchAllCategories = true;
        Main->FEntriesSortOrder = 1; // by code
        // Off by default, so a picker is gone after its call. The test of the kept picker turns it
        // on for itself.
        Main->FPersistentEntrySelection = false;
        // The rows are chosen so that a list shows which query filled it. The keys "alpha" find 1,
        // 2 and 4 and skip 3, while set 7 holds 4 and then 2 by its Ordering, which is neither the
        // code order nor the full search result.
        Gateway.GetConnection().Execute(
            u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
            "(1, 'G', 'Alpha one', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00'), "
            "(2, 'G', 'Alpha two', 1, '2024-03-02 10:00:00', '2024-03-02 10:00:00'), "
            "(3, 'G', 'Beta', 1, '2024-03-03 10:00:00', '2024-03-03 10:00:00'), "
            "(4, 'G', 'Alpha four', 1, '2024-03-04 10:00:00', '2024-03-04 10:00:00');"
            "INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (7, 'G', 'Reading');"
            "INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (7, 4, 1), (7, 2, 2)"_s);
        TMainWindowParts parts;
        // The factory captures the fixture and dereferences Main when the window calls it, so Main
        // must have been made by then.
        parts.CreateLayout = [this](TfrmLorvaneMain& Owner) -> std::unique_ptr<IMainWindowLayout> {
            TMainLayoutParts layoutParts;
            // Of the side browsers, just the bookmark sets one is supplied, by the small class
            // above. It lets a test choose a set by code without any tree or list to click.
            layoutParts.SideBrowsers[sbBookmarkSets] = [](QWidget* Parent, TGenericBrowser& Host) {
                return std::make_unique<TTestBookmarkSetBrowser>(Parent, Host);
            };
            return std::make_unique<TMainLayoutManager>(Owner, *Main, std::move(layoutParts));
        };
        Window = std::make_unique<TfrmLorvaneMain>(*Main, std::move(parts));
        Window->show();
        // The tests check focus and click at drawn positions, which needs a window that is really
        // on show.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    void TearDown() override
    {
        // The window goes before the module it refers to. It is also the picker's parent, so a
        // picker that was kept is destroyed here and the global must read null afterwards.
        Window.reset(); // with a kept picker
        EXPECT_TRUE(FrmSelectEntry.isNull());
        Main.reset();
    }

    // The cast is unchecked. It holds because the factory in SetUp makes a TMainLayoutManager and
    // nothing else; a test with another layout class could not use this.
    TMainLayoutManager& Layout() const { return static_cast<TMainLayoutManager&>(*Window->LayoutManager); }

    // Runs the picker with Refused; Action drives it once it shows and must end it.
    bool Pick(int& Code, std::function<void(TFrmSelectEntry&)> Action, int Refused = 0)
    {
        // The callback has to be queued before the dialog opens, since SelectEntryDialog returns
        // only when the picker is closed. Action is copied into the queued callback, while Code is
        // the caller's own variable and shows whether the dialog wrote to it. The default Refused
        // of 0 matches none of the entries inserted in SetUp.
        QueueDialogAnswer<TFrmSelectEntry>([Action](TFrmSelectEntry* Picker) { Action(*Picker); });
        return SelectEntryDialog(*Main, Code, Refused, Window.get());
    }

    static void Search(TFrmSelectEntry& Picker, const QString& Keys)
    {
        // setText replaces whatever an earlier search left in the box, and the button's handler is
        // called directly, so the helper works whichever control has the focus.
        Picker.Browser().edSearch->setText(Keys);
        Picker.Browser().btnSearchClick();
    }

    // The order of these members matters, because C++ builds them from top to bottom and destroys
    // them in reverse. The gateway needs the file name, DB needs the gateway, and the scope needs
    // DB. Window stands last, so it would go first even without TearDown.
    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TfrmLorvaneMain> Window;
};
} // namespace

TEST_F(SelectEntryTest, ItsSearchIsTheKeySearchWhileTheMainWindowShowsABookmarkSet)
{
    // The set is chosen through the side browser as in use: SelectCode(7) passes the code to the
    // host's BrowseBookmarkSet, which fills the main list.
    Layout().ShowSideBrowser(sbBookmarkSets);
    Layout().SideBrowser().Form(sbBookmarkSets)->SelectCode(7);
    TfrmEntryBrowser& main = *Layout().EntryBrowser();
    // Fatal, because the rest of the test means nothing unless the main window is showing the set
    // and not a search result.
    ASSERT_EQ(Rows(main), (QList<int>{4, 2})) << "the set, in its own order";

    // Filled inside the callback and checked after the dialog has closed, so it must live outside
    // the lambda.
    QList<int> found;
    int code = -1;
    EXPECT_TRUE(Pick(code, [&](TFrmSelectEntry& Picker) {
        EXPECT_EQ(Picker.windowTitle(), u"Select an Lorvane entry"_s);
        EXPECT_EQ(Picker.parentWidget(), Window.get());
        TfrmEntryBrowser& browser = Picker.Browser();
        EXPECT_FALSE(browser.ViewActionsEnabled());
        EXPECT_FALSE(browser.MarkingEnabled());
        EXPECT_FALSE(browser.paEntryFiles->isVisible());
        EXPECT_EQ(Picker.focusWidget(), browser.edSearch) << "the search box takes the focus";
        Search(Picker, u"alpha"_s);
        found = Rows(browser);
        // Entry 4 is the last of the three rows found, so a picker that returned just the first
        // row would fail the check on the code.
        browser.LocateEntry(4);
        Picker.btnSelect->click();
    }));
    EXPECT_EQ(found, (QList<int>{1, 2, 4})) << "every entry the keys find, in the user's order";
    EXPECT_EQ(code, 4);
    EXPECT_EQ(Rows(main), (QList<int>{4, 2})) << "the main window still shows the set";
    EXPECT_TRUE(FrmSelectEntry.isNull()) << "without the setting the picker goes after each call";
}

TEST_F(SelectEntryTest, SelectFollowsTheResultEscInTheSearchBoxHidesTheBarAndCancelLeavesTheCode)
{
    // No entry has the code -1, so any write to the variable on a cancelled call would show.
    int code = -1;
    EXPECT_FALSE(Pick(code, [&](TFrmSelectEntry& Picker) {
        EXPECT_FALSE(Picker.btnSelect->isEnabled());
        // The button must follow the result both ways. The third search repeats the empty one to
        // show that the button is disabled again after "beta" had enabled it.
        const struct
        {
            QString Keys;
            bool Enabled;
        } searches[] = {{u"nothing"_s, false}, {u"beta"_s, true}, {u"nothing"_s, false}};
        for (const auto& search : searches) {
            SCOPED_TRACE(search.Keys.toStdString());
            Search(Picker, search.Keys);
            EXPECT_EQ(Picker.btnSelect->isEnabled(), search.Enabled);
        }
        // Esc in the search box hides the search bar; the picker stays.
        Picker.Browser().ShowSearchBar();
        // Where the key arrives decides what it does: in the search box Esc is used up by hiding
        // the bar, and further down, in the list, it ends the dialog.
        QTest::keyClick(Picker.Browser().edSearch, Qt::Key_Escape);
        EXPECT_FALSE(Picker.Browser().paSearch->isVisible());
        EXPECT_TRUE(Picker.isVisible());
        // Ctrl+F brings it back; Esc in the list cancels.
        QTest::keyClick(Picker.btnCancel, Qt::Key_F, Qt::ControlModifier);
        // The shortcut was sent to the Cancel button, so it has to work while the search box is
        // hidden and is not the target of the key.
        EXPECT_TRUE(Picker.Browser().paSearch->isVisible());
        // The focus moves to the list first, since Esc in the search box would just hide the bar
        // again and leave the dialog open.
        Picker.Browser().gr->setFocus();
        QTest::keyClick(Picker.Browser().gr, Qt::Key_Escape);
        EXPECT_FALSE(Picker.isVisible());
    }));
    EXPECT_EQ(code, -1);

    // This time there is a result and Select could be used, yet Cancel must still leave the
    // caller's code at -1.
    EXPECT_FALSE(Pick(code, [](TFrmSelectEntry& Picker) {
        Search(Picker, u"alpha"_s);
        Picker.btnCancel->click();
    }));
    EXPECT_EQ(code, -1);
}

TEST_F(SelectEntryTest, WithTheSettingOnThePickerComesBackWithItsResultAndEntryUntilTheSettingGoesOff)
{
    Main->FPersistentEntrySelection = true;
    // A QPointer turns null when its object is destroyed, so it tells a picker that was merely
    // hidden from one that was deleted.
    QPointer<TFrmSelectEntry> first;
    int code = 0;
    EXPECT_TRUE(Pick(code, [&](TFrmSelectEntry& Picker) {
        first = &Picker;
        Search(Picker, u"alpha"_s);
        Picker.Browser().LocateEntry(2);
        // An explicit size, so that the second call can tell a kept window from one laid out anew.
        Picker.resize(700, 500);
        Picker.btnSelect->click();
    }));
    EXPECT_EQ(code, 2);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(FrmSelectEntry, first);

    // Set back to 0, so the 2 from the first call cannot be taken for an answer of the second.
    code = 0;
    EXPECT_FALSE(Pick(code, [&](TFrmSelectEntry& Picker) {
        EXPECT_EQ(&Picker, first.data());
        // Nothing is searched in this call; the rows can only come from the search made before the
        // picker was closed.
        EXPECT_EQ(Rows(Picker.Browser()), (QList<int>{1, 2, 4}));
        EXPECT_EQ(Picker.GetSelectedEntryCode(), 2);
        EXPECT_TRUE(Picker.btnSelect->isEnabled());
        EXPECT_EQ(Picker.size(), QSize(700, 500)) << "where it was closed";
        // Turned off while it shows: it goes once it is closed.
        Main->FPersistentEntrySelection = false;
        Picker.btnCancel->click();
    }));
    // The setting is read again when the picker closes, so turning it off during the call is
    // enough. The picker is already destroyed when the dialog function returns.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(FrmSelectEntry.isNull());

    EXPECT_FALSE(Pick(code, [&](TFrmSelectEntry& Picker) {
        // The count of 0 shows that the earlier search went with the old picker and that a new one
        // starts without a result.
        EXPECT_EQ(Picker.Browser().GetResultCount(), 0) << "a fresh picker";
        Picker.reject();
    }));
}

TEST_F(SelectEntryTest, TheEntryTheFilesComeFromCannotBeSelected)
{
    // Entry 2 is passed as the refused code, the last argument of Pick. The callback tries it
    // first and then takes entry 1, so one call covers both the refusal and the way on from it.
    int code = 0;
    EXPECT_TRUE(Pick(
        code,
        [&](TFrmSelectEntry& Picker) {
            Search(Picker, u"alpha"_s);
            Picker.Browser().LocateEntry(2);
            // The answer must be waiting before the click, because the click itself brings up the
            // message box.
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
            Picker.btnSelect->click();
            // Comparing the whole list also proves that exactly one box was shown.
            EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SFilesAlreadyInEntry()});
            EXPECT_TRUE(Picker.isVisible()) << "the user picks another";
            Picker.Browser().LocateEntry(1);
            Picker.btnSelect->click();
        },
        2));
    EXPECT_EQ(code, 1);
}

namespace {
// A left click on Control at the middle of the place where Window draws it; the control must be the one
// the window shows there, with room for its picture.
::testing::AssertionResult ClickWhereDrawn(QWidget& Window, QWidget& Control)
{
    // Lets pending layout and show events run, so the geometry read below is the current one.
    QCoreApplication::processEvents();
    // In the control's own coordinates. A control 24 by 24 has its centre at 11,11, because QRect
    // takes the middle between 0 and 23.
    const QPoint middle = Control.rect().center();
    const QPoint drawn = Control.mapTo(&Window, middle);
    // A control squeezed by the layout can still be visible to Qt, so its size is checked apart
    // from what shows at the point.
    if (Control.width() < 16 || Control.height() < 16)
        return ::testing::AssertionFailure() << Control.objectName().toStdString() << " is drawn "
                                             << Control.width() << "x" << Control.height();
    // childAt gives the innermost visible child at the point, so this fails when the control is
    // hidden, cut off or covered by another widget.
    if (Window.childAt(drawn) != &Control)
        return ::testing::AssertionFailure() << Control.objectName().toStdString() << " is not what shows at "
                                             << drawn.x() << "," << drawn.y();
    QTest::mouseClick(&Control, Qt::LeftButton, {}, middle);
    return ::testing::AssertionSuccess();
}

// The middle of the first row of the files grid, in Window, when the window shows that grid there.
std::optional<QPoint> FirstFileShown(QWidget& Window, const TfrmEntryBrowser& Browser)
{
    // As in the click helper, a panel that was just opened or closed needs its layout events
    // handled before the cells are measured.
    QCoreApplication::processEvents();
    QWidget* rows = Browser.grEntryFiles->viewport();
    const QRect first = Browser.grEntryFiles->CellRect(0, 0);
    // The whole cell must lie inside the viewport; a row that is partly cut off counts as not
    // shown.
    if (first.isEmpty() || !rows->rect().contains(first))
        return std::nullopt;
    const QPoint at = rows->mapTo(&Window, first.center());
    // A cell can have a rectangle even while its panel is hidden or covered, so the window is
    // asked what it really shows at that point.
    return Window.childAt(at) == rows ? std::optional<QPoint>(at) : std::nullopt;
}

// Clicks Item of the open Menu where the menu draws it.
::testing::AssertionResult ClickMenuItem(QMenu& Menu, QAction* Item)
{
    // The rectangle is in the menu's coordinates, which are the ones the click needs. An empty or
    // outlying one means that the user could not hit the item.
    const QRect place = Menu.actionGeometry(Item);
    if (!Menu.isVisible() || place.isEmpty() || !Menu.rect().contains(place) || !Item->isVisible())
        return ::testing::AssertionFailure() << Item->text().toStdString() << " is not drawn in the menu";
    QTest::mouseClick(&Menu, Qt::LeftButton, {}, place.center());
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F(SelectEntryTest, TheFilesButtonShowsTheFilesWhereItIsDrawnInTheMainWindowAndInThePicker)
{
    // Both files belong to entry 1, so the test has to highlight that entry before the panel can
    // list anything.
    Gateway.GetConnection().Execute(u"INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES "
                                    "(11, 1, 1, 'Agenda.txt'), (12, 1, 1, 'Minutes.txt')"_s);
    // The main window: the files panel starts hidden, its button below the list.
    TfrmEntryBrowser& main = *Layout().EntryBrowser();
    Layout().EnterSearchMode();
    // Typed key by key and ended with Return, so this search takes the user's route and not the
    // direct handler call of Search.
    QTest::keyClicks(main.edSearch, u"alpha"_s);
    QTest::keyClick(main.edSearch, Qt::Key_Return);
    main.LocateEntry(1);
    // The files are loaded for the highlighted entry while the panel is still hidden. The count is
    // asserted first, so a missing row later can be put down to the panel and not to the data.
    ASSERT_EQ(main.EntryFiles().Count(), 2);
    EXPECT_FALSE(FirstFileShown(*Window, main));
    ASSERT_TRUE(ClickWhereDrawn(*Window, *main.btnBrowseDown));
    const std::optional<QPoint> file = FirstFileShown(*Window, main);
    ASSERT_TRUE(file) << "the files of the highlighted entry show below the list";

    // Its menu reaches the files: select them all, then extract them.
    QWidget* rows = main.grEntryFiles->viewport();
    // FirstFileShown answers in window coordinates, but the event goes to the viewport, so the
    // point is mapped back. The event also carries the global position of the same point.
    const QPoint onFile = rows->mapFrom(Window.get(), *file);
    QContextMenuEvent context(QContextMenuEvent::Mouse, onFile, rows->mapToGlobal(onFile));
    QCoreApplication::sendEvent(rows, &context);
    QMenu& menu = *main.popEntryFiles;
    // Control comes back from sendEvent while the menu is open, so the test can go on to click in
    // it; the wait covers the time until it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    for (QAction* item : {main.miOpenCurrent, main.miExtractSelected})
        EXPECT_FALSE(menu.actionGeometry(item).isEmpty()) << item->text().toStdString();
    EXPECT_FALSE(main.miExtractSelected->isEnabled()) << "no file is selected yet";
    // The submenu is opened by clicking its own item in the parent menu. Its items are not drawn
    // until then, and ClickMenuItem would refuse them.
    ASSERT_TRUE(ClickMenuItem(menu, main.miSelectFiles->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.miSelectFiles->isVisible(); }));
    ASSERT_TRUE(ClickMenuItem(*main.miSelectFiles, main.miSelectAllFiles));
    EXPECT_EQ(main.EntryFiles().SelectedCount(), 2);
    // Choosing an item closes the whole menu. It is opened a second time below to see that the
    // extract item is enabled once files are selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }));
    QCoreApplication::sendEvent(rows, &context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    EXPECT_TRUE(main.miExtractSelected->isEnabled());
    EXPECT_FALSE(menu.actionGeometry(main.miExtractSelected).isEmpty()) << "Extract selected file(s)";
    menu.hide();

    // The other button, now drawn in its place, hides the panel again.
    ASSERT_TRUE(ClickWhereDrawn(*Window, *main.btnBrowseUp));
    EXPECT_FALSE(FirstFileShown(*Window, main));

    // The picker: the same button shows the files of the entry it highlights.
    int code = -1;
    // The picker has a browser of its own, so the panel starts hidden here whatever was done in
    // the main window. The callback ends with Cancel, which is why false is expected.
    EXPECT_FALSE(Pick(code, [&](TFrmSelectEntry& Picker) {
        TfrmEntryBrowser& browser = Picker.Browser();
        Search(Picker, u"alpha"_s);
        browser.LocateEntry(1);
        EXPECT_FALSE(FirstFileShown(Picker, browser));
        EXPECT_TRUE(ClickWhereDrawn(Picker, *browser.btnBrowseDown));
        EXPECT_TRUE(FirstFileShown(Picker, browser));
        EXPECT_EQ(browser.EntryFiles().Count(), 2);
        EXPECT_TRUE(ClickWhereDrawn(Picker, *browser.btnBrowseUp));
        EXPECT_FALSE(FirstFileShown(Picker, browser));
        Picker.btnCancel->click();
    }));
}
