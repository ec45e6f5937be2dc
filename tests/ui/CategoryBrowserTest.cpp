// The category browser in the main window's side panel over a real database and settings store:
// browsing into the entry browser, collapsed categories kept from one window to the next, the lock
// around managing categories, and marked entries dropped on a category, taken only from the main
// window's entry grid.
#include "fCategoryBrowser.h"

#include "BTreeView.h"
#include "DBOwnerDrawnGrid.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "Gui.h"
#include "LorvaneProgram.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestMainModule.h"
#include "TestPrinters.h"
#include "bClasses.h"
#include "dBookmarkSets.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "fBookmarkSetBrowser.h"
#include "fEntryBrowser.h"
#include "uMainLayout.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Categories: Alpha (10) > Child (11) > Deep (12); Beta (20, no description); the seed's default (1).
// Entries 1, 2, 3 in Alpha, 4 in Beta.
class CategoryBrowserTest : public FreshEnvTest
{
protected:
    // The rows are stored before MakeMain runs, so the main module loads its categories from a
    // database that already has them.
    void SetUp() override
    {
        // A Parent of 0 puts a category at the top level; the others carry the code of the one
        // above, so Deep is reached as 10, 11, 12. Beta's NULL description is used for the hint
        // without a text.
        Exec(u"INSERT INTO Categories (Code, GUID, Name, Description, Parent) VALUES "
             "(10, 'G', 'Alpha', 'the first', 0), (11, 'G', 'Child', 'below', 10), "
             "(12, 'G', 'Deep', 'deeper', 11), (20, 'G', 'Beta', NULL, 0)"_s);
        // The categories hold three, one and no entries, so the list of codes alone tells which
        // one was browsed: {1, 2, 3} is Alpha, {4} is Beta, and an empty list is Child, Deep or
        // the default.
        Exec(u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
             "(1, 'G', 'One', 10, '2024-03-01 10:00:00', '2024-03-01 10:00:00'), "
             "(2, 'G', 'Two', 10, '2024-03-02 10:00:00', '2024-03-02 10:00:00'), "
             "(3, 'G', 'Three', 10, '2024-03-03 10:00:00', '2024-03-03 10:00:00'), "
             "(4, 'G', 'Four', 20, '2024-03-04 10:00:00', '2024-03-04 10:00:00')"_s);
        MakeMain();
    }
    void TearDown() override
    {
        // The window and its side browsers hold references to the main module, so they have to go
        // first. Close does nothing when a test has already closed the window or never opened one.
        Close();
        Main.reset();
    }
    void MakeMain()
    {
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        // A failed ASSERT leaves only this function. Called from SetUp it also keeps gtest from
        // running the test body; called from within a test, the test goes on.
        ASSERT_TRUE(Main->IsInitialized());
    }

    void Exec(const QString& Sql) { Gateway.GetConnection().Execute(Sql); }

    // The main window with its layout; the category browser shows in its side panel.
    TfrmCategoryBrowser& Shown()
    {
        TMainWindowParts parts;
        // The factories capture the fixture and read Main when they run, not when they are set up,
        // so Main has to exist for as long as the window may call them.
        parts.CreateLayout = [this](TfrmLorvaneMain& Owner) -> std::unique_ptr<IMainWindowLayout> {
            TMainLayoutParts layoutParts;
            layoutParts.SideBrowsers[sbCategories] = [this](QWidget* Parent, TGenericBrowser& Host) {
                return CreateCategorySideBrowser(Parent, Host, *Main);
            };
            layoutParts.SideBrowsers[sbBookmarkSets] = [this](QWidget* Parent, TGenericBrowser& Host) {
                return CreateBookmarkSetSideBrowser(Parent, Host, *Main);
            };
            return std::make_unique<TMainLayoutManager>(Owner, *Main, std::move(layoutParts));
        };
        Window = std::make_unique<TfrmLorvaneMain>(*Main, std::move(parts));
        // The scope takes a plain pointer, so it is set after the window is made and, in Close,
        // dropped before the window is.
        WindowGlobal.emplace(Window.get());
        Window->resize(900, 600);
        Window->show();
        // Later steps click at cell coordinates and read painted pixels, which need a window that
        // is laid out and on screen. It is an EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        return *Browser();
    }
    void Close()
    {
        WindowGlobal.reset();
        Window.reset();
    }
    // The cast holds because the CreateLayout function in Shown makes a TMainLayoutManager. It
    // needs an open window.
    TMainLayoutManager& Layout() const { return static_cast<TMainLayoutManager&>(*Window->LayoutManager); }
    TfrmEntryBrowser& Entries() const { return *Layout().EntryBrowser(); }
    TfrmCategoryBrowser* Browser() const
    {
        // The form is looked up on each call rather than kept, because the side panel can change
        // to another browser and back. The result is null when there is no category form.
        ISideBrowserForm* form = Layout().SideBrowser().Form(sbCategories);
        return form ? qobject_cast<TfrmCategoryBrowser*>(form->Widget()) : nullptr;
    }
    // The tree's nodes carry category codes as their data, so a node is found by code, whatever
    // its row. Ask again after a rebuild instead of keeping the pointer.
    TBTreeViewNode* Node(int Code) const { return Browser()->tv->FindNodeByData(Code); }
    QPoint OnRow(const TBTreeViewNode* Node) const
    {
        // The point is in viewport coordinates and follows the rows as they stand now. Collapsing
        // or expanding a branch above moves the row, so take the point right before using it.
        return Browser()->tv->CellRect(0, Browser()->tv->RowOfNode(Node)).center();
    }
    // The codes the entry browser lists, in order of code (or as listed).
    QList<int> Listed(bool AsListed = false) const
    {
        QList<int> codes;
        TClientDataSet walk;
        // The walk runs on a cursor of its own over the browser's result set, so reading the codes
        // does not move the entry browser's current row.
        walk.CloneCursor(*Entries().GetResultSet(), false);
        for (walk.First(); !walk.Eof(); walk.Next())
            codes.append(walk.FieldByName(u"code"_s)->AsInteger());
        // Sorting makes the comparison independent of the grid's order. Bookmark sets need the
        // real order: {3, 1} would come out as {1, 3} here.
        if (!AsListed)
            std::sort(codes.begin(), codes.end());
        return codes;
    }
    int CategoryOfEntry(int Code)
    {
        // This reads the stored row, not an object in memory, so it shows whether a drop reached
        // the database.
        return Gateway.GetConnection()
            .QueryValue(u"SELECT Category FROM Entries WHERE Code = "_s + QString::number(Code))
            .toInt();
    }
    void Click(const QPoint& At)
    {
        // Mouse events of a scrolling view arrive at its viewport, which is also what the points
        // from OnRow are relative to.
        QTest::mouseClick(Browser()->tv->viewport(), Qt::LeftButton, Qt::NoModifier, At);
    }

    // Members are built from top to bottom and destroyed in reverse: Gateway needs FileName, DB
    // needs Gateway, DBGlobal needs DB, and the window comes after the main module it uses. Keep
    // this order when adding one.
    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TfrmLorvaneMain> Window;
    std::optional<TfrmLorvaneMainScope> WindowGlobal;
};
} // namespace

TEST_F(CategoryBrowserTest, ChoosingACategoryListsItsEntries)
{
    TfrmCategoryBrowser& browser = Shown();
    EXPECT_EQ(browser.objectName(), u"frmCategoryBrowser"_s);
    // -1 is the code for no current category, so showing the browser must already have picked one.
    EXPECT_NE(browser.GetCurrentCategoryCode(), -1);
    EXPECT_EQ(Entries().LastSearchOptions().FCustomWhere, QString());
    // The test does not fix which category is current at first; it derives the expected list from
    // it. 10 gives {1, 2, 3}, 20 gives {4}, and another one, such as the default, gives an empty
    // list.
    const int first = browser.GetCurrentCategoryCode();
    const QList<int> expected = first == 10   ? QList<int>{1, 2, 3}
                                : first == 20 ? QList<int>{4}
                                              : QList<int>{};
    EXPECT_EQ(Listed(), expected) << "showing the browser lists its current category";

    Click(OnRow(Node(10)));
    EXPECT_EQ(browser.GetCurrentCategoryCode(), 10);
    EXPECT_EQ(Listed(), (QList<int>{1, 2, 3}));
    Click(OnRow(Node(20)));
    EXPECT_EQ(Listed(), QList<int>{4});
    // Browsing may show a busy cursor; a count of 0 means that each one taken was also given back.
    EXPECT_EQ(Ui.BusyCursorsHeld(), 0);

    // A category inside a collapsed branch: the branch opens and the category is browsed.
    Node(10)->Collapse();
    // Deep lies two levels below the collapsed Alpha, so both 10 and 11 have to be open for its
    // row to show.
    browser.SelectCategory(12);
    EXPECT_TRUE(Node(10)->Expanded() && Node(11)->Expanded());
    EXPECT_EQ(browser.GetCurrentCategoryCode(), 12);
    // Deep has no entries. The empty list proves that it was browsed, since Beta's entry 4 would
    // still be listed otherwise.
    EXPECT_EQ(Listed(), QList<int>{});
    // Neither -1 nor 999 names a category here, and a code that is not found must leave the
    // current one at 12.
    browser.SelectCategory(-1);
    browser.SelectCategory(999);
    EXPECT_EQ(browser.GetCurrentCategoryCode(), 12);

    // The captions and hints come from the categories; the current one is bold.
    QString caption, hint;
    browser.tv->OnGetNodeCaption(browser.tv, Node(10), caption);
    EXPECT_EQ(caption, u"Alpha"_s);
    browser.tv->OnGetNodeHint(browser.tv, Node(10), hint);
    EXPECT_EQ(hint, u"Click to view entries in category: [the first]"_s);
    // The variable still holds Alpha's hint, so the handler has to overwrite it even when the
    // category has no description.
    browser.tv->OnGetNodeHint(browser.tv, Node(20), hint);
    EXPECT_EQ(hint, u"Click to view entries in category: []"_s);
    TFont font{browser.tv->font(), clWindowText};
    browser.tv->OnGetFont(browser.tv, Node(12), font);
    EXPECT_TRUE(font.Font.bold());
    // The same font object comes back bold from the call for Deep. The handler must therefore
    // clear the bold for other nodes, not just set it for the current one.
    browser.tv->OnGetFont(browser.tv, Node(10), font);
    EXPECT_FALSE(font.Font.bold());

    // Closing hands the current category back to the host, which selects it again next time.
    Layout().ShowSideBrowser(sbBooks);
    EXPECT_EQ(Layout().SideBrowser().LastCategory(), 12);
    Layout().ShowSideBrowser(sbCategories);
    // The form is looked up again here, because the reference taken at the start belongs to the
    // form from before the panel changed.
    EXPECT_EQ(Browser()->GetCurrentCategoryCode(), 12);
}

TEST_F(CategoryBrowserTest, CollapsedCategoriesStayCollapsedFromOneWindowToTheNext)
{
    Shown();
    Node(10)->Collapse();
    Node(11)->Collapse();
    // The collapsed codes are read from the settings store after the window is gone, so this also
    // proves that closing writes them.
    Close();
    QString stored;
    InSettingsUpdate(*SettingsManager, [&] {
        SettingsManager->UseThisUserAllComputers();
        SettingsManager->OpenKey(u"Settings\\category browser"_s);
        // The default "-" tells a value that was never written from an empty list; either would
        // fail the comparison below.
        stored = SettingsManager->ReadString(u"collapsed categories"_s, u"-"_s, OpenedSettingsKey);
        // A category that no longer exists, and a word that is no code.
        SettingsManager->WriteString(u"collapsed categories"_s, stored + u",777,x"_s, OpenedSettingsKey);
    });
    QStringList codes = stored.split(u',');
    // The order in which the codes are stored does not matter, so they are sorted before the
    // comparison.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QStringList{u"10"_s, u"11"_s})) << "Deep has no children but was never collapsed";

    // A category made since then starts expanded.
    Exec(
        u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (21, 'G', 'New', 20), (22, 'G', 'Newer', 21)"_s);
    // The two categories went in by SQL, behind the loaded tree, so the main module is made again
    // to read them. Newer (22) is there to give New (21) a child, and so something to expand.
    Main.reset();
    MakeMain();
    Shown();
    EXPECT_FALSE(Node(10)->Expanded());
    // Child lies inside the collapsed Alpha and is not on screen, yet its own state has to be
    // restored as well.
    EXPECT_FALSE(Node(11)->Expanded());
    EXPECT_TRUE(Node(20)->Expanded());
    EXPECT_TRUE(Node(21)->Expanded());
}

TEST_F(CategoryBrowserTest, ARebuildWhileLockedBrowsesNothingAndKeepsTheCurrentCategory)
{
    TfrmCategoryBrowser& browser = Shown();
    // Beta is made current first, so that the click on Alpha under the lock has a different
    // category to go back from.
    Click(OnRow(Node(20)));
    Node(10)->Collapse();
    ASSERT_EQ(Listed(), QList<int>{4});

    int browses = 0;
    // The original handler is wrapped, not replaced: browsing still works and is counted. The list
    // of entries alone could not show a second browse of the same category.
    const auto counting = browser.OnBrowseCategory;
    browser.OnBrowseCategory = [&](int Code) {
        ++browses;
        counting(Code);
    };
    // Through the host, as the categories command runs it.
    TGenericBrowser& host = Layout().SideBrowser();
    host.LockCategorySelection();
    // The row is clicked while the selection is locked. Without the lock this would list Alpha's
    // entries and make the count 1.
    Click(OnRow(Node(10)));
    Main->Categories()->FindByCode(20)->SetName(u"Beta renamed"_s);
    // The rebuild makes the tree's nodes anew from the categories, which is why the lines below
    // find them by code again.
    host.RebuildCategoryTree();
    EXPECT_EQ(browses, 0);
    EXPECT_FALSE(Node(10)->Expanded()) << "the collapsed category stays collapsed through the rebuild";
    host.UnlockCategorySelection();
    EXPECT_EQ(browses, 0) << "the unlock goes back without browsing";
    // Beta is current again although the last row clicked was Alpha's, because the click fell
    // under the lock.
    EXPECT_EQ(browser.GetCurrentCategoryCode(), 20);
    QString caption;
    browser.tv->OnGetNodeCaption(browser.tv, Node(20), caption);
    EXPECT_EQ(caption, u"Beta renamed"_s);
    Click(OnRow(Node(10)));
    EXPECT_EQ(browses, 1) << "unlocked, choosing browses again";
}

TEST_F(CategoryBrowserTest, MarkedEntriesDroppedOnACategoryMoveThereOnlyFromTheMainEntryGrid)
{
    TfrmCategoryBrowser& browser = Shown();
    Click(OnRow(Node(10)));
    ASSERT_EQ(Listed(), (QList<int>{1, 2, 3}));
    // Entry 2 is listed but left unmarked. It has to stay in Alpha when 1 and 3 move.
    Entries().RestoreMarks({1, 3});
    ASSERT_EQ(Entries().GetMarkedCount(), 2);
    QMimeData entries;
    // The data names the same codes as the marks, 1 and 3, so both agree on what is being dragged.
    entries.setData(EntryDragMimeType, "1,3");
    QObject* grid = Entries().gr;

    // Over Beta: the drop node, painted in its colour.
    const QPoint beta = OnRow(Node(20));
    EXPECT_TRUE(browser.tvDragOver(grid, &entries, beta.x(), beta.y()));
    EXPECT_EQ(browser.DropNode(), Node(20));
    const QImage image = browser.tv->viewport()->grab().toImage();
    // The pixel is taken near the right edge at half the row's height, where the row's background
    // shows rather than its caption.
    EXPECT_EQ(FromQColor(image.pixelColor(browser.tv->viewport()->width() - 3, beta.y())),
              RGB(254, 221, 211));
    browser.tvEndDrag();
    EXPECT_EQ(browser.DropNode(), nullptr);

    // Refused: another source, or the grid without the private type.
    QMimeData text;
    text.setText(u"1,3"_s);
    // The three refusals differ in one thing each: the tree itself as source, the right grid with
    // plain text, and no source at all, which is what Qt reports for a drag from another program.
    EXPECT_FALSE(browser.tvDragOver(browser.tv, &entries, beta.x(), beta.y()));
    EXPECT_FALSE(browser.tvDragOver(grid, &text, beta.x(), beta.y()));
    EXPECT_FALSE(browser.tvDragOver(nullptr, &entries, beta.x(), beta.y()));
    // The drops are sent without an accepted drag before them, so tvDragDrop has to check source
    // and type itself and cannot rely on tvDragOver.
    browser.tvDragDrop(nullptr, &entries, beta.x(), beta.y());
    browser.tvDragDrop(grid, &text, beta.x(), beta.y());
    const QPoint alpha = OnRow(Node(10));
    browser.tvDragDrop(grid, &entries, alpha.x(), alpha.y()); // the category browsed: nothing
    EXPECT_EQ(CategoryOfEntry(1), 10);
    EXPECT_EQ(CategoryOfEntry(3), 10);

    browser.tvDragOver(grid, &entries, beta.x(), beta.y());
    browser.tvDragDrop(grid, &entries, beta.x(), beta.y());
    // A finished drop clears the drop node by itself; tvEndDrag is not called this time.
    EXPECT_EQ(browser.DropNode(), nullptr);
    EXPECT_EQ(CategoryOfEntry(1), 20);
    EXPECT_EQ(CategoryOfEntry(2), 10);
    EXPECT_EQ(CategoryOfEntry(3), 20);
    // Other messages may have been posted as well, so the test looks for one refresh among them
    // and not for an exact list.
    EXPECT_TRUE(std::any_of(
        Ui.Messages().begin(), Ui.Messages().end(),
        [](const FakeUiServices::Shown& Shown) { return Shown.What == FakeUiServices::Shown::Refresh; }))
        << "the entry browser is refreshed";
}

TEST_F(CategoryBrowserTest, FilesDraggedFromAFileManagerAreLeftToTheWindow)
{
    TfrmCategoryBrowser& browser = Shown();
    Click(OnRow(Node(10)));
    // With entry 1 marked, a drop taken by mistake would have something to move: its category
    // would change from 10 to 20.
    Entries().RestoreMarks({1});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/tmp/a file.txt"_s)});
    QMimeData forged; // the private type, from another program
    forged.setData(EntryDragMimeType, "1");
    // The files go on to the window's own drop handling, which takes them; the tree has no part in it.
    const QPoint at = OnRow(Node(20));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    // Qt offers a drag event that a widget does not accept to its parents in turn. The event sent
    // to the tree can thus end up accepted by the window.
    QApplication::sendEvent(browser.tv->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "by the window";
    EXPECT_EQ(browser.DropNode(), nullptr);
    QDragLeaveEvent leave;
    // The leave ends the first drag, so that the second one enters the tree afresh.
    QApplication::sendEvent(browser.tv->viewport(), &leave);
    // The private type without the entry grid behind it: nobody takes it.
    QDragEnterEvent forgedEnter(at, Qt::CopyAction | Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    // No drag was started in this application, so the event's source is null, just as for data
    // from another program.
    QApplication::sendEvent(browser.tv->viewport(), &forgedEnter);
    EXPECT_EQ(browser.DropNode(), nullptr);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent although the enter found no drop node, which checks the refusal at the last
    // step too.
    QApplication::sendEvent(browser.tv->viewport(), &drop);
    EXPECT_EQ(CategoryOfEntry(1), 10);
}

TEST_F(CategoryBrowserTest, NodesFindTheirCategoriesByCodeSoADeletedOneIsNeverReached)
{
    TfrmCategoryBrowser& browser = Shown();
    Click(OnRow(Node(20)));
    Entries().RestoreMarks({4});
    TCategories& tree = *Main->Categories();
    // A category is deleted through the list that owns it: Beta through the top one, Child through
    // Alpha's children. Just the loaded tree changes; the stored rows and the browser's nodes
    // stay.
    tree.DeleteCategory(tree.FindByCode(20));
    tree.FindByCode(10)->Children().DeleteCategory(tree.FindByCode(11));

    // The node of Beta stays until the tree is rebuilt; it no longer finds a category.
    EXPECT_EQ(browser.GetCurrentCategoryCode(), -1);
    const QPoint beta = OnRow(Node(20));
    // There is still a node at this row, but its code 20 leads to no category, so the answer is
    // null.
    EXPECT_EQ(browser.CategoryAt(beta.x(), beta.y()), nullptr);
    QString caption = u"Beta"_s;
    // With no category to ask, the handler leaves the caption as it was passed in.
    browser.tv->OnGetNodeCaption(browser.tv, Node(20), caption);
    EXPECT_EQ(caption, u"Beta"_s);
    // Painting and saving both go over the nodes, including those whose categories are gone. They
    // have to get through without one.
    browser.tv->viewport()->grab();
    browser.SaveCollapsedCategories();
    browser.SelectCategory(12);
    EXPECT_EQ(browser.GetCurrentCategoryCode(), -1) << "Deep went with its parent";
    QMimeData entries;
    entries.setData(EntryDragMimeType, "4");
    browser.tvDragDrop(Entries().gr, &entries, beta.x(), beta.y());
    EXPECT_EQ(CategoryOfEntry(4), 20) << "no category there, nothing moved";
}

TEST_F(CategoryBrowserTest, TheBookmarkSetBrowserListsTheChosenSetThroughABoundCode)
{
    Exec(
        u"INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (100, 'G', 'Trip'), (101, 'G', 'Work');"
        "INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (100, 3, 1), (100, 1, 2), (101, 4, 1)"_s);
    Shown();
    Layout().ShowSideBrowser(sbBookmarkSets);
    ISideBrowserForm* form = Layout().SideBrowser().Form(sbBookmarkSets);
    ASSERT_NE(form, nullptr);
    auto* sets = qobject_cast<TfrmBookmarkSetBrowser*>(form->Widget());
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(sets->isVisible());

    sets->LocateSet(100);
    EXPECT_EQ(Layout().SideBrowser().GetCurrentBookmarkSet(), 100);
    EXPECT_EQ(Listed(true), (QList<int>{3, 1})) << "in the set's order";
    // The set's code travels as a bound value and does not appear in the condition's text, so the
    // text can stay the same from set to set.
    EXPECT_EQ(Entries().LastSearchOptions().FCustomParameters, QVariantList{100});
    EXPECT_FALSE(Entries().LastSearchOptions().FCustomWhere.contains(u"100"_s));
    sets->LocateSet(101);
    EXPECT_EQ(Listed(true), QList<int>{4});

    // Left and shown again: the set browsed last is current again.
    Layout().ShowSideBrowser(sbCategories);
    EXPECT_EQ(Layout().SideBrowser().LastBookmarkSet(), 101);
    Layout().ShowSideBrowser(sbBookmarkSets);
    EXPECT_EQ(Layout().SideBrowser().GetCurrentBookmarkSet(), 101);
    EXPECT_EQ(Listed(true), QList<int>{4});

    // The set's bookmarks changed, then the entry browser refreshed: it lists them in their new order.
    sets = qobject_cast<TfrmBookmarkSetBrowser*>(Layout().SideBrowser().Form(sbBookmarkSets)->Widget());
    // The pointer was fetched again because the panel has shown another browser since the first
    // one was taken.
    sets->LocateSet(100);
    const struct
    {
        const char* Name;
        // The changes are kept as functions so that they run one by one in the loop, not while the
        // table is being built.
        std::function<bool()> Change;
        QList<int> Listed;
    } changes[] = {
        {"two added, one already there",
         [&] {
             // Set 100 starts as {3, 1}. Entry 3 is already there and keeps its place; 4 and 2 go
             // to the end in the order given, which makes {3, 1, 4, 2}.
             return AddEntriesToBookmarkSet(Gateway, {4, 3, 2}, 100);
         },
         QList<int>{3, 1, 4, 2}},
        {"one removed", [&] { return RemoveEntriesFromBookmarkSet(Gateway, {1}, 100); }, QList<int>{3, 4, 2}},
        {"the first moved to the end", [&] { return MoveBookmark(Gateway, 100, 0, 2); }, QList<int>{4, 2, 3}},
        {"the last moved to the front", [&] { return MoveBookmark(Gateway, 100, 2, 0); },
         QList<int>{3, 4, 2}},
    };
    // The rows build on each other and cannot be reordered. Positions count from 0: moving 0 to 2
    // turns {3, 4, 2} into {4, 2, 3}, and moving 2 to 0 turns it back.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Change());
        // The set is not chosen again; the refresh alone has to read the changed bookmarks.
        Entries().RefreshKeepingSelection();
        EXPECT_EQ(Listed(true), c.Listed);
    }
}
