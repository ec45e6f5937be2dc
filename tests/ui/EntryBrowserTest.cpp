// The entry browser over a real database: the search command and its question, browsing by category and
// bookmark set, marks through sorting, searching and refreshing, painted rows, row heights, keys and mice.
#include "CtrlUtil.h"
#include "DBOwnerDrawnGrid.h"
#include "FakeCoreUiServices.h"
#include "Gui.h"
#include "MruLists.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "dSearch.h"
#include "fEntryBrowser.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include "ControlAudit.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Drives the browser over entries written straight into a fresh database with SQL, so a test knows
// beforehand which codes, dates and order to expect. A test adds its entries, calls MakeBrowser
// for a window that is really on screen, searches or browses, and then reads the outcome through
// Rows and MarkedRows. There is no result before the first search. The search options belong to
// Main and are shared by the test and the browser, so a test can set them up before a search and
// look at them afterwards. Boxes are answered from the queue in Ui, which has to be filled before
// the click.
class EntryBrowserTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        // Entries are found whatever their category, so the tests need not choose one before they
        // search.
        Main->SearchOptions().FSearchAllCategories = true;
    }
    void TearDown() override
    {
        // The browser was built on the main module, so it has to go first.
        Browser.reset();
        Main.reset();
    }

    // Writes past the browser: a result already shown stays as it is until the next search or
    // refresh.
    void Exec(const QString& Sql) { Gateway.GetConnection().Execute(Sql); }

    // Entries From .. To titled "Entry <code>", in category 1, created on consecutive days of March 2024
    // (day = code % 28 + 1).
    void AddEntries(int From, int To, int Category = 1)
    {
        // Integer division gives the remainder: for code 30, 30 - 1 * 28 = 2 days after 1 March is
        // 3 March. Code 28 falls back to 1 March, so creation order is code order only for codes 1
        // to 27, and the tests that sort by creation stay below that.
        const QString day = u"date('2024-03-01', '+' || (i - (i / 28) * 28) || ' days') || ' 10:00:00'"_s;
        // The query counts from From up to and including To. Its first row is made without looking
        // at To, so From must not be greater than To or one entry is still added.
        Exec(u"WITH RECURSIVE n(i) AS (SELECT "_s + QString::number(From) +
             u" UNION ALL SELECT i + 1 FROM n WHERE i < "_s + QString::number(To) +
             u") INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) "
             "SELECT i, 'G', 'Entry ' || i, "_s +
             QString::number(Category) + u", "_s + day + u", "_s + day + u" FROM n"_s);
    }

    TfrmEntryBrowser& MakeBrowser()
    {
        Browser = std::make_unique<TfrmEntryBrowser>(*Main);
        // Set before the window shows, so refreshes caused by showing it are counted too.
        Browser->OnRefreshActionStates = [this] { ++ActionRefreshes; };
        Browser->resize(640, 400);
        Browser->show();
        // Visibility, cell positions and painting are checked later, and they need a window that
        // has really appeared.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Browser.get()));
        return *Browser;
    }

    // The codes of the result in display order.
    QList<int> Rows() const
    {
        // Walks a clone with a cursor of its own, so that reading the codes does not move the
        // browser's current row.
        QList<int> codes;
        TClientDataSet walk;
        walk.CloneCursor(*Browser->GetResultSet(), false);
        for (walk.First(); !walk.Eof(); walk.Next())
            codes.append(walk.FieldByName(u"code")->AsInteger());
        return codes;
    }

    // Gives row numbers where GetMarkedEntryCodes gives entry codes; comparing both shows whether
    // a mark followed its entry to a new row.
    QList<int> MarkedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < Browser->GetResultCount(); ++row)
            if (Browser->IsRowMarked(row))
                rows.append(row);
        return rows;
    }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TestMainModule Main;
    // Null until MakeBrowser runs, and Rows and MarkedRows use it unchecked, so a test makes the
    // browser first.
    std::unique_ptr<TfrmEntryBrowser> Browser;
    int ActionRefreshes = 0;
};

// Loads the list again before counting, so that it shows what the last search stored. A list whose
// data set is not active counts as empty.
int MruCount(TMRUList& List)
{
    List.Load(QString());
    return List.Items().Active() ? List.Items().RecordCount() : 0;
}
} // namespace

TEST_F(EntryBrowserTest, SearchAsksBeforeFetchingMoreThanAThousandEntriesWithoutKeys)
{
    // The limit lies between 1000, which is fetched without a question, and 1001, which is not.
    // Keys of blanks alone count as no keys for the question and for the recent searches. The
    // cases with 1000 entries come first, because entries are added and never removed.
    const struct
    {
        int Entries;
        QString Keys;
        bool Asked;
        TMsgDlgBtn Answer;
        bool Searched;
        bool AddedToRecent;
    } cases[] = {
        {1000, u""_s, false, {}, true, false},
        {1000, u"   "_s, false, {}, true, false},
        {1000, u"x"_s, false, {}, true, true},
        {1001, u""_s, true, TMsgDlgBtn::mbYes, true, false},
        {1001, u""_s, true, TMsgDlgBtn::mbNo, false, false},
        {1001, u"   "_s, true, TMsgDlgBtn::mbYes, true, false},
        {1001, u"   "_s, true, TMsgDlgBtn::mbNo, false, false},
        {1001, u"x"_s, false, {}, true, true},
    };
    AddEntries(1, 1000);
    MakeBrowser();
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 entries, keys \"%2\"").arg(c.Entries).arg(c.Keys).toStdString());
        // Adds the last entry once, at the first case that needs it; the later cases already find
        // 1001.
        if (c.Entries == 1001 && Gateway.CountEntries(QString()) == 1000)
            AddEntries(1001, 1001);
        // Empties the recent searches, so the count afterwards is 1 or 0 for this case alone.
        Exec(u"DELETE FROM MRUListItems"_s);
        // A marker that shows whether the search took over the keys: after a No it must still be
        // there.
        Main->SearchOptions().FKeys = u"before"_s;
        // Hidden by hand, so it can be visible afterwards only if this search showed it again.
        Browser->laRecordCount->hide();
        Ui.ClearMessages();
        // Without a queued answer a question nobody expects does not pass unnoticed, as the fake
        // is strict.
        if (c.Asked)
            Ui.QueueAnswer(c.Answer);
        Browser->edSearch->setText(c.Keys);
        QTest::mouseClick(Browser->btnSearch, Qt::LeftButton);
        if (c.Asked) {
            ASSERT_EQ(Ui.BoxTexts().size(), 1);
            EXPECT_TRUE(Ui.BoxTexts()[0].contains(u"fetch ALL 1001 entries"_s))
                << Ui.BoxTexts()[0].toStdString();
        } else {
            EXPECT_TRUE(Ui.BoxTexts().isEmpty());
        }
        EXPECT_EQ(Browser->laRecordCount->isVisible(), c.Searched);
        // The keys are stored as typed, spaces and all.
        EXPECT_EQ(Main->SearchOptions().FKeys, c.Searched ? c.Keys : u"before"_s);
        EXPECT_EQ(MruCount(*Main->RecentSearchesMRU()), c.AddedToRecent ? 1 : 0);
        // For the key "x" the question and the storing are checked, but not what it finds.
        if (c.Searched && c.Keys != u"x"_s) {
            EXPECT_EQ(Browser->GetResultCount(), c.Entries);
            EXPECT_EQ(Browser->laRecordCount->text(), QStringLiteral("%1 entries found.").arg(c.Entries));
            EXPECT_EQ(Browser->gr->Row(), 0);
        }
    }
}

// Searches once with good keys and then with keys that are refused. The application's options, the
// browser's last search and the rows shown must all stay with the good ones, since bad keys left
// in either set of options could bring the warning back on a refresh.
TEST_F(EntryBrowserTest, KeysThatDoNotParseAreNotAdoptedSoARefreshWarnsNoMore)
{
    AddEntries(1, 5);
    auto& browser = MakeBrowser();
    browser.edSearch->setText(u"Entry"_s);
    browser.btnSearchClick();
    ASSERT_EQ(browser.GetResultCount(), 5);

    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.edSearch->setText(u"#abc"_s);
    browser.btnSearchClick();
    ASSERT_EQ(Ui.BoxTexts(), QStringList{StringResources::SSearchKeysCannotBeParsed()});
    EXPECT_EQ(Main->SearchOptions().FKeys, u"Entry"_s);
    EXPECT_EQ(browser.LastSearchOptions().FKeys, u"Entry"_s);
    EXPECT_EQ(browser.GetResultCount(), 5) << "the former result stays";

    Ui.ClearMessages();
    browser.RefreshKeepingSelection(); // the strict fake fails on a second warning
    EXPECT_TRUE(Ui.BoxTexts().isEmpty());
    EXPECT_EQ(browser.GetResultCount(), 5);
}

TEST_F(EntryBrowserTest, CategoryBrowseListsThatCategoryAloneWithinTheDateRange)
{
    // Desserts is a child of Recipes, so browsing 1001 would also bring entries 5 and 6 if
    // sub-categories were included.
    Exec(u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (1001, 'G', 'Recipes', 0), "
         "(1002, 'G', 'Desserts', 1001)"_s);
    Main.reset(); // the tree is read when the module is made
    Main.Make(Gateway);
    AddEntries(1, 4, 1001);   // created on 2, 3, 4, 5 March
    AddEntries(20, 21, 1001); // 21, 22 March
    AddEntries(5, 6, 1002);   // sub-category
    // Taken after the module was made again, because a reference to the former module's options
    // would dangle. What SetUp had set went with that module and is set again below.
    TVeltraneSearchOptions& app = Main->SearchOptions();
    app.FSearchAllCategories = true;
    app.FIncludeSubcategories = true;
    app.FSearchInDateRange = true;
    app.FFromDate = QDate(2024, 3, 1);
    app.FToDate = QDate(2024, 3, 10);
    // No title holds these keys. Together with the two category options they would change the
    // result, so finding exactly 1 to 4 shows that browsing passes over them and keeps just the
    // date range.
    app.FKeys = u"zzz"_s;
    auto& browser = MakeBrowser();
    browser.BrowseCategory(1001);
    QList<int> codes = Rows();
    // The order is not part of this test, so the codes are sorted before they are compared.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(browser.paSearch->isVisible());
    EXPECT_EQ(app.FKeys, u"zzz"_s) << "the application's options are left as they were";

    app.FSearchInDateRange = false;
    browser.BrowseCategory(1001);
    // Without the range the entries of 21 and 22 March join in, 4 + 2 = 6, while the two of the
    // sub-category stay out.
    EXPECT_EQ(browser.GetResultCount(), 6);
}

TEST_F(EntryBrowserTest, BookmarkSetBrowseComesInBookmarkOrder)
{
    AddEntries(1, 6);
    Exec(u"INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (7, 'G', 'Reading')"_s);
    // Inserted in an order that is neither that of the codes nor of the places: entry 6 has place
    // 1, entry 4 place 2 and entry 2 place 3, so the result can be 6, 4, 2 only by sorting on the
    // place.
    Exec(u"INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (7, 4, 2), (7, 2, 3), (7, 6, 1)"_s);
    auto& browser = MakeBrowser();
    browser.SearchModule().SetBookmarkSetsShown([] { return true; });
    browser.BrowseBookmarkSet(7);
    EXPECT_EQ(Rows(), (QList<int>{6, 4, 2}));
    EXPECT_EQ(browser.GetCurrentEntryCode(), 6);
}

TEST_F(EntryBrowserTest, MarksStayOnTheirEntriesThroughSortSearchAndRefresh)
{
    AddEntries(1, 10);
    auto& browser = MakeBrowser();
    EXPECT_EQ(browser.GetResultCount(), 0) << "no result before the first search";
    browser.acEN_SortByXXXExecute(1); // creation order: codes 1 .. 10
    browser.btnSearchClick();
    ASSERT_EQ(Rows().first(), 1);
    browser.SetRowMarked(0, true); // entry 1
    browser.SetRowMarked(1, true); // entry 2
    browser.SetRowMarked(9, true); // entry 10
    EXPECT_EQ(browser.GetMarkedEntryCodes(), (QList<int>{1, 2, 10}));

    browser.acEN_SortByXXXExecute(2); // reverse creation order
    EXPECT_EQ(Rows().first(), 10);
    // In reverse order entry n is at row 10 - n: entry 10 moves to row 0, entry 2 to row 8 and
    // entry 1 to row 9.
    EXPECT_EQ(MarkedRows(), (QList<int>{0, 8, 9})) << "the same entries, at their new rows";
    EXPECT_EQ(browser.GetMarkedEntryCodes(), (QList<int>{1, 2, 10}));
    // After a sort the top row is the current one, here entry 10.
    EXPECT_EQ(browser.GetCurrentEntryCode(), 10);

    // Entry 10 goes elsewhere; a refresh keeps the other marks, the current entry and the top row.
    browser.LocateEntry(5);
    Exec(u"DELETE FROM Entries WHERE Code IN (10, 9)"_s);
    // Entries 8 to 1 are left, with entry n at row 8 - n, so the marks of 2 and 1 move to rows 6
    // and 7. The mark of entry 10 goes with its entry, and the current entry stays 5.
    browser.RefreshKeepingSelection();
    EXPECT_EQ(browser.GetResultCount(), 8);
    EXPECT_EQ(browser.GetMarkedEntryCodes(), (QList<int>{1, 2}));
    EXPECT_EQ(browser.GetMarkedCount(), 2);
    EXPECT_EQ(MarkedRows(), (QList<int>{6, 7}));
    EXPECT_EQ(browser.GetCurrentEntryCode(), 5);

    // The same search again over a shorter result: no mark points at a row or entry not shown.
    Exec(u"DELETE FROM Entries WHERE Code > 1"_s);
    // Repeating the search keeps the marks of entries still found: entry 1 keeps its mark, while
    // that of the deleted entry 2 is dropped.
    browser.DoSearch();
    EXPECT_EQ(browser.GetResultCount(), 1);
    EXPECT_EQ(browser.GetMarkedEntryCodes(), QList<int>{1});

    // A key search starts without marks.
    browser.btnSearchClick();
    // The search button clears even the mark of entry 1, which is still in the result; this is
    // where it differs from DoSearch.
    EXPECT_EQ(browser.GetMarkedCount(), 0);
    EXPECT_GT(ActionRefreshes, 0);
}

TEST_F(EntryBrowserTest, LocateAndGoToRowMoveOnlyWithinTheResult)
{
    AddEntries(1, 3);
    auto& browser = MakeBrowser();
    browser.LocateEntry(2); // no result yet: nothing
    browser.acEN_SortByXXXExecute(1);
    browser.btnSearchClick();
    browser.LocateEntry(3);
    EXPECT_EQ(browser.GetCurrentEntryCode(), 3);
    // A code that is not in the result does not leave the current row alone: it goes back to the
    // first row, here from entry 3 to entry 1.
    browser.LocateEntry(999);
    EXPECT_EQ(browser.GetCurrentEntryCode(), 1);
    browser.GoToRow(2);
    EXPECT_EQ(browser.gr->Row(), 2);
    // Rows run from 0 to 2, so 3 is one past the end and the grid stays where it is.
    browser.GoToRow(3);
    EXPECT_EQ(browser.gr->Row(), 2);
}

TEST_F(EntryBrowserTest, RowsShowMarksKeysAndTheGradientWhereTheyBelong)
{
    AddEntries(1, 4);
    // In creation order entry 2 is at row 1. That row is also made the current one, while the mark
    // goes to row 2, so the loop below can tell the three signs apart.
    Exec(u"UPDATE Entries SET PasswordProtected = 1 WHERE Code = 2"_s);
    auto& browser = MakeBrowser();
    browser.acEN_SortByXXXExecute(1);
    browser.btnSearchClick();
    browser.SetRowMarked(2, true);
    browser.GoToRow(1);
    QApplication::processEvents();
    // The grid and both pictures are brought to the same pixel format, so their colours can be
    // compared exactly.
    const QImage image = browser.gr->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = ToQColor(Main->Colours().FColourGridBackground);
    const QImage led = LoadBitmapResource(u"BMP_LED_GREEN"_s).convertToFormat(QImage::Format_RGB32);
    const QImage key = LoadBitmapResource(u"BMP_KEY_RED_NORMAL"_s).convertToFormat(QImage::Format_RGB32);
    // The right side of a QRect is its last pixel, so one is added to get the edge from which the
    // key is measured.
    const int right = browser.gr->CellRect(0, 0).right() + 1;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QRect cell = browser.gr->CellRect(0, row);
        // One pixel stands for the picture: the mark is drawn 10 px in from the left of the cell,
        // so its pixel (8, 8) must appear at left + 18, top + 8.
        EXPECT_EQ(image.pixelColor(cell.left() + 10 + 8, cell.top() + 8) == led.pixelColor(8, 8), row == 2)
            << "the mark";
        // The key starts 17 px before the right edge, so its pixel (3, 8) is looked for 14 px
        // before that edge.
        EXPECT_EQ(image.pixelColor(right - 17 + 3, cell.top() + 8) == key.pixelColor(3, 8), row == 1)
            << "the key at the right edge";
        // The current row's gradient: its top and bottom differ and neither is the background.
        const QColor top = image.pixelColor(cell.left() + 2, cell.top());
        // Rows are 16 px high here, so 14 px down is close to the lower edge, where a gradient has
        // moved well away from its first colour.
        const QColor bottom = image.pixelColor(cell.left() + 2, cell.top() + 14);
        EXPECT_EQ(top != bottom && top != background, row == 1);
    }
}

TEST_F(EntryBrowserTest, AnEmptyResultShowsItsNoticeAndIgnoresKeysAndClicks)
{
    auto& browser = MakeBrowser();
    // The table has no entries, so the search runs and finds nothing; what follows acts on a grid
    // without a current entry.
    browser.btnSearchClick();
    EXPECT_EQ(browser.laRecordCount->text(), u"No entries found."_s);
    EXPECT_EQ(browser.GetCurrentEntryCode(), 0);
    for (int key : {int(Qt::Key_Space), int(Qt::Key_Return)}) {
        int k = key;
        browser.GridKeyDown(k, {});
    }
    bool handled = false;
    // A Ctrl press near the top left, where a first row would be, must not mark anything.
    browser.GridMouseDown(Qt::LeftButton, TShiftStateFlag::ssCtrl, 45, 5, handled);
    browser.GridDoubleClick();
    browser.miExtractSelectedClick();
    browser.acEN_EditEntryExecute();
    EXPECT_EQ(browser.GetMarkedCount(), 0);
    EXPECT_EQ(browser.ExpandedRow(), -1);
    // Neither extracting files nor editing may show a box or open an editor when there is no entry
    // to act on.
    EXPECT_TRUE(Ui.Messages().isEmpty());
    EXPECT_TRUE(Ui.Editors().isEmpty());
}

TEST_F(EntryBrowserTest, AnExpandedRowIsAsHighAsItsWrappedComments)
{
    AddEntries(1, 3);
    Exec(u"UPDATE Entries SET Comments = 'One short line.' WHERE Code = 2"_s);
    const QString longText = QString(u"word "_s).repeated(200);
    Exec(QStringLiteral("UPDATE Entries SET Comments = '%1' WHERE Code = 3").arg(longText));
    auto& browser = MakeBrowser();
    browser.acEN_SortByXXXExecute(1);
    browser.btnSearchClick();
    // Measured with the grid's own font and the same width as the comments get, so the lines break
    // where the grid breaks them.
    const QFontMetrics metrics(browser.gr->font());
    const QRect area = MakeRect(browser.TextLeft(), 67, browser.gr->viewport()->width() - 3, 70);
    // A row without comments is 70 px high when expanded. With comments it is 67 px, the height of
    // the wrapped text and 6 px more: a text 15 px high would give 67 + 15 + 6 = 88.
    const int expected[] = {
        70,
        67 + metrics.boundingRect(area, Qt::TextWordWrap, u"One short line."_s).height() + 6,
        67 + metrics.boundingRect(area, Qt::TextWordWrap, longText).height() + 6,
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        browser.ExpandRow(row);
        EXPECT_EQ(browser.gr->RowHeights(row), expected[row]);
        // Expanding a row collapses the one expanded before, so the others are back at 16 px.
        for (int other = 0; other < 3; ++other)
            if (other != row) {
                EXPECT_EQ(browser.gr->RowHeights(other), 16);
            }
    }
    // Makes sure the long text really wrapped; otherwise the heights would agree without testing
    // it.
    EXPECT_GT(expected[2], expected[1] + metrics.height()) << "several lines";

    // Auto-expand: the highlighted row is expanded, the one left shrinks; text starts at 80.
    browser.SetAutoExpand(true);
    EXPECT_EQ(browser.TextLeft(), 80);
    browser.GoToRow(0);
    EXPECT_EQ(browser.gr->RowHeights(0), 70);
    browser.GoToRow(1);
    EXPECT_EQ(browser.ExpandedRow(), 1);
    EXPECT_EQ(browser.gr->RowHeights(0), 16);
    // The text now starts further right and may wrap differently, so the heights worked out above
    // are not used again; it is enough that the row is expanded.
    EXPECT_GT(browser.gr->RowHeights(1), 16);
}

TEST_F(EntryBrowserTest, KeysAndMouseFollowTheirTable)
{
    AddEntries(1, 4);
    auto& browser = MakeBrowser();
    browser.acEN_SortByXXXExecute(1);
    browser.btnSearchClick();
    // The edit command itself comes with the browser's commands; here only that the keys reach it.
    QObject::disconnect(browser.miEditEntry, nullptr, &browser, nullptr);
    // The browser's own slots were disconnected just before, so a trigger is counted here without
    // the browser acting on it.
    QSignalSpy edits(browser.miEditEntry, &QAction::triggered);
    using S = TShiftStateFlag;
    const struct
    {
        int Key;
        TShiftState Shift;
        QList<int> Marked; // after the key, rows
        int Expanded;
    } keys[] = {
        {Qt::Key_Space, {}, {0}, -1},
        {Qt::Key_Space, {}, {}, -1},
        {Qt::Key_A, S::ssCtrl, {0, 1, 2, 3}, -1},
        {Qt::Key_D, S::ssCtrl, {}, -1},
        {Qt::Key_Space, {}, {0}, -1},
        {Qt::Key_I, S::ssCtrl, {1, 2, 3}, -1},
        {Qt::Key_A, TShiftState(S::ssCtrl) | S::ssShift, {1, 2, 3}, -1},
        {Qt::Key_Return, {}, {1, 2, 3}, 0},
        {Qt::Key_Return, {}, {1, 2, 3}, -1},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.Key).toString().toStdString());
        int key = k.Key;
        browser.GridKeyDown(key, k.Shift);
        EXPECT_EQ(MarkedRows(), k.Marked);
        EXPECT_EQ(browser.ExpandedRow(), k.Expanded);
    }
    // The count of 1 also shows that the two plain Enters above did not edit.
    int key = Qt::Key_Return;
    browser.GridKeyDown(key, S::ssShift);
    EXPECT_EQ(edits.count(), 1) << "Shift+Enter edits";

    // The plus of row 2 expands it, its minus collapses it; a Ctrl press marks; a plain press does not.
    const QRect plus = browser.GetPlusMinusRect(2);
    QTest::mouseClick(browser.gr->viewport(), Qt::LeftButton, {}, plus.center());
    EXPECT_EQ(browser.ExpandedRow(), 2);
    // The rectangle is asked for again, as expanding the row may have moved it.
    QTest::mouseClick(browser.gr->viewport(), Qt::LeftButton, {}, browser.GetPlusMinusRect(2).center());
    EXPECT_EQ(browser.ExpandedRow(), -1);
    browser.UnmarkAll();
    QTest::mouseClick(browser.gr->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      browser.gr->CellRect(0, 3).center());
    EXPECT_EQ(MarkedRows(), QList<int>{3});
    // A plain press makes row 1 current and leaves the mark on row 3 as it is.
    QTest::mouseClick(browser.gr->viewport(), Qt::LeftButton, {}, browser.gr->CellRect(0, 1).center());
    EXPECT_EQ(MarkedRows(), QList<int>{3});
    EXPECT_EQ(browser.gr->Row(), 1);

    // With marking off (the entry picker) neither keys nor Ctrl+clicks mark; Shift+Enter still edits.
    browser.SetMarkingEnabled(false);
    browser.SetViewActionsEnabled(false);
    // Space would mark the current row 1 and the Ctrl+click row 0; with marking off the mark on
    // row 3 stays the only one.
    key = Qt::Key_Space;
    browser.GridKeyDown(key, {});
    QTest::mouseClick(browser.gr->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      browser.gr->CellRect(0, 0).center());
    EXPECT_EQ(MarkedRows(), QList<int>{3});
    key = Qt::Key_Return;
    browser.GridKeyDown(key, S::ssShift);
    EXPECT_EQ(edits.count(), 2);
}

TEST_F(EntryBrowserTest, SearchBarAndFilesPanelShowAndHide)
{
    AddEntries(1, 2);
    // Both files belong to entry 1 and entry 2 has none, so the number of files tells which entry
    // the panel follows.
    Exec(
        u"INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (11, 1, 1, 'a.txt'), (12, 1, 1, 'b.txt')"_s);
    auto& browser = MakeBrowser();
    // Hidden first, so that the search bar can be visible again only through Ctrl+F.
    browser.HideSearchBar();
    QTest::keyClick(browser.gr, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(browser.paSearch->isVisible());
    QTest::keyClick(browser.edSearch, Qt::Key_Escape);
    EXPECT_FALSE(browser.paSearch->isVisible());
    browser.ShowSearchBar();

    browser.acEN_SortByXXXExecute(1);
    browser.edSearch->setText(u"Entry"_s);
    // Enter in the search field runs the search without the button.
    QTest::keyClick(browser.edSearch, Qt::Key_Return);
    ASSERT_EQ(browser.GetResultCount(), 2);
    EXPECT_EQ(browser.EntryFiles().Count(), 2) << "the files of the current entry";
    browser.GoToRow(1);
    EXPECT_EQ(browser.EntryFiles().Count(), 0);

    // The two arrows take turns: the up arrow shows while the panel is open, and the down arrow
    // while it is closed.
    EXPECT_FALSE(browser.paEntryFiles->isVisible());
    browser.ShowEntryFiles();
    EXPECT_TRUE(browser.paEntryFiles->isVisible());
    EXPECT_TRUE(browser.btnBrowseUp->isVisible());
    EXPECT_FALSE(browser.btnBrowseDown->isVisible());
    browser.HideEntryFiles();
    EXPECT_FALSE(browser.paEntryFiles->isVisible());
    EXPECT_TRUE(browser.btnBrowseDown->isVisible());

    // Back to the entry that has files, so that extracting is disabled for want of a selection and
    // not for want of files.
    browser.GoToRow(0);
    browser.popEntryFilesPopup();
    EXPECT_FALSE(browser.miExtractSelected->isEnabled());
    browser.miSelectAllFiles->trigger();
    // The menu works out what is enabled when it pops up, so it has to be called again after the
    // selection changed.
    browser.popEntryFilesPopup();
    EXPECT_TRUE(browser.miExtractSelected->isEnabled());
}

TEST_F(EntryBrowserTest, TheExpandedRowShowsItsCaptionsWholeAndTheDateOnlyWhereItFits)
{
    AddEntries(1, 2);
    Exec(u"UPDATE Entries SET Keywords = 'train; timetable', Source = 'Travel agent' WHERE Code = 1"_s);
    auto& browser = MakeBrowser();
    // With auto-expand off the row is expanded by the call below alone.
    browser.SetAutoExpand(false);
    browser.btnSearchClick();
    browser.LocateEntry(1);
    browser.ExpandRow(browser.gr->Row());
    // Entry 1 was created on 2 March, as 1 % 28 + 1 = 2, and its date is expected in the short
    // form of the locale.
    const QString date = QLocale().toString(QDate(2024, 3, 2), QLocale::ShortFormat);
    const QStringList captions{StringResources::SRowKeywords(), StringResources::SRowCategory(),
                               StringResources::SRowSource()};
    // Widths of the list: a whole row, the list beside a side browser and the task pane at 800 x 600,
    // and one too narrow for the date beside the source.
    const struct
    {
        int Width;
        bool Date;
    } widths[] = {
        {TfrmEntryBrowser::WholeRowWidth(browser.gr->font()) + 30, true}, {286, false}, {330, false}};
    for (const auto& width : widths) {
        SCOPED_TRACE(width.Width);
        // One browser takes all the widths in turn, so what it drew at the former width must not
        // linger; the events are run so that the new layout is in place before it is looked at.
        browser.resize(width.Width, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(AuditControls(browser), QStringList()) << "nothing cut, nothing over another";
        const QStringList drawn = TextsDrawnBy(*browser.gr->viewport());
        for (const QString& caption : captions)
            EXPECT_TRUE(drawn.contains(caption)) << "whole: " << caption.toStdString();
        EXPECT_TRUE(drawn.contains(u"Travel agent"_s));
        // The caption and the date go together: where the width does not allow both, neither is
        // drawn, rather than a part of them.
        EXPECT_EQ(drawn.contains(StringResources::SRowCreatedOn()), width.Date);
        EXPECT_EQ(drawn.contains(date), width.Date);
    }
}

TEST_F(EntryBrowserTest, MergeNeedsTwoMarksAndTheMarkedMenuOne)
{
    AddEntries(1, 3);
    auto& browser = MakeBrowser();
    browser.btnSearchClick();
    // Here marks is both the number of rows marked so far and the next row to mark, so the state
    // is checked before the mark is added. With 0 marks both are disabled, with 1 the menu alone
    // is enabled, with 2 merging as well.
    for (int marks = 0; marks <= 2; ++marks) {
        SCOPED_TRACE(marks);
        browser.UpdateActionStates();
        EXPECT_EQ(browser.acEN_MergeEntries->isEnabled(), marks > 1);
        EXPECT_EQ(browser.miEN_MarkedEntries->isEnabled(), marks > 0);
        browser.SetRowMarked(marks, true);
    }
}
