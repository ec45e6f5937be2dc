// The entry browser's commands in the main window over a real database: the menu's rules, the delete
// question for 20 and 21 entries, the password commands, the monitored folder's files, going to an
// entry's category, extracting, bookmarks, and the drags of marked entries and of bookmarks.
#include "EntryCommandsWorld.h"

#include "BTreeView.h"
#include "DBOwnerDrawnGrid.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dSearch.h"
#include "fBookmarkSetBrowser.h"
#include "fEditBookmarkSet.h"
#include "fSelectBookmarkSet.h"
#include "fSelectCategories.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {
// Adds readers to the shared world so a test can compare three things on their own: the codes the
// grid lists, the bookmarks the database holds, and the state of a menu item looked up by name.
class EntryCommandsTest : public EntryCommandsWorld
{
protected:
    // Walks a clone of the result set, which has its own position, so reading the codes leaves the
    // browser's current row alone. Tests that check the current entry after calling this depend on
    // that.
    QList<int> Rows() const
    {
        QList<int> codes;
        TClientDataSet walk;
        walk.CloneCursor(*Browser().GetResultSet(), false);
        for (walk.First(); !walk.Eof(); walk.Next())
            codes.append(walk.FieldByName(u"code")->AsInteger());
        return codes;
    }
    // Reads the table and not the grid, so it gives the stored order even while the browser shows
    // another list.
    QList<int> Bookmarks(int Set)
    {
        QList<int> entries;
        SqlStatement rows(Gateway.GetConnection(),
                          u"SELECT Entry FROM Bookmarks WHERE BookmarkSet = ?1 ORDER BY Ordering"_s);
        rows.Bind(1, Set);
        while (rows.Step())
            entries.append(rows.Value(0).toInt());
        return entries;
    }
    bool Visible(const QString& Name) const { return Action(Name)->isVisible(); }
    bool Enabled(const QString& Name) const { return Action(Name)->isEnabled(); }
    // Looks the item up by its object name. An unknown name records a failure but the test runs on
    // with a null pointer, so Visible and Enabled need names that exist.
    QAction* Action(const QString& Name) const
    {
        QAction* action = Browser().findChild<QAction*>(Name);
        EXPECT_NE(action, nullptr) << Name.toStdString();
        return action;
    }
};
} // namespace

// Pins the object names other parts look up, then triggers a few items to see that they reach
// their commands. The loop needs no check of its own, because Action records a failure for a name
// it can't find.
TEST_F(EntryCommandsTest, TheItemsTheToolbarAndTaskPaneClickAreFoundByNameAndRunTheirCommands)
{
    AddEntries(1, 3);
    TfrmEntryBrowser& browser = Listed();
    for (const QString& name : {u"miViewentry"_s,
                                u"miEditEntry"_s,
                                u"miExploreEntryFolder"_s,
                                u"miGoToCategory"_s,
                                u"miAddMonitoredFolderFiles"_s,
                                u"miSelectHighlightedEntry"_s,
                                u"miSelectAllEntries"_s,
                                u"miSelectNoneEntries"_s,
                                u"miInvertSelectionEntries"_s,
                                u"Extractselectedentries1"_s,
                                u"miMergeSelected"_s,
                                u"miDeleteSelected"_s,
                                u"miMoveToCategory"_s,
                                u"miMail"_s,
                                u"miHTMLExport"_s,
                                u"miAddToDefaultBookmarks"_s,
                                u"miAddToExistingBookmarkSet"_s,
                                u"miAddToNewBookmarkSet"_s,
                                u"miRemoveBookmarks"_s,
                                u"miSortByDate"_s,
                                u"miSortByCreationOrder"_s,
                                u"miSortByReverseCreationOrder"_s,
                                u"miSortByTitle"_s,
                                u"acEN_ExtractEntries"_s,
                                u"acEN_DeleteEntries"_s,
                                u"acEN_MergeEntries"_s})
        Action(name);
    // Marking all gives 3 marks; inverting then clears each of them, which also leaves the
    // unmarked state that the last part of this test starts from.
    Action(u"miSelectAllEntries"_s)->trigger();
    EXPECT_EQ(browser.GetMarkedCount(), 3);
    Action(u"miInvertSelectionEntries"_s)->trigger();
    EXPECT_EQ(browser.GetMarkedCount(), 0);
    Action(u"miSortByTitle"_s)->trigger();
    EXPECT_TRUE(browser.acEN_SortByTitle->isChecked());
    EXPECT_TRUE(browser.miSortByTitle->isChecked()) << "the item follows its action's check";
    EXPECT_FALSE(browser.miSortByCreationOrder->isChecked());

    // With nothing marked the commands on the marked entries do nothing.
    Ui.ClearMessages();
    // No answers are queued here: a command that asked or warned with nothing marked would show up
    // in the messages.
    for (QAction* item :
         {browser.Extractselectedentries1, browser.miDeleteSelected, browser.miMail, browser.miHTMLExport,
          browser.miAddToDefaultBookmarks, browser.miAddToNewBookmarkSet, browser.miAddToExistingBookmarkSet,
          browser.miRemoveBookmarks, browser.miMoveToCategory})
        item->trigger();
    EXPECT_TRUE(Ui.Messages().isEmpty());
}

// Opens the menu in different states and checks what it offers. The state is worked out when the
// menu opens, so popEntriesPopup has to be called again after each change of row or marks.
TEST_F(EntryCommandsTest, TheMenuFollowsTheRowTheMarksAndTheSideBrowser)
{
    TfrmEntryBrowser& browser = Browser();
    EXPECT_FALSE(browser.popEntriesPopup()) << "no menu before a search";
    AddEntries(1, 3);
    // Only entry 2, on row 1, is protected, so each of the two password items has one row where it
    // shows and one where it hides.
    Exec(u"UPDATE Entries SET PasswordProtected = 1 WHERE Code = 2"_s);
    Listed();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        browser.GoToRow(row);
        ASSERT_TRUE(browser.popEntriesPopup());
        EXPECT_EQ(Visible(u"miPasswordProtect"_s), row == 0);
        EXPECT_EQ(Visible(u"miRemovePassword"_s), row == 1);
    }
    // Each pass checks first and marks a row afterwards, so the pass numbered n sees exactly n
    // marked rows. Pass 0 marks row 0, pass 1 finds it marked and expects "Unselect", and only
    // pass 2, with rows 0 and 1 marked, allows merging.
    for (int marks = 0; marks <= 2; ++marks) {
        SCOPED_TRACE(marks);
        // The text of the select item depends on the highlighted row, so each pass returns to row
        // 0, the one marked first.
        browser.GoToRow(0);
        browser.popEntriesPopup();
        EXPECT_EQ(Enabled(u"miMergeSelected"_s), marks > 1);
        EXPECT_EQ(browser.miEN_MarkedEntries->menuAction()->isEnabled(), marks > 0);
        EXPECT_EQ(browser.miSelectHighlightedEntry->text(),
                  marks > 0 ? u"Unselect highlighted entry"_s : u"Select highlighted entry"_s);
        browser.SetRowMarked(marks, true);
    }
    const struct
    {
        int Kind;
        bool GoToCategory, RemoveBookmarks;
    } sides[] = {{sbCategories, false, false}, {sbBookmarkSets, true, true}, {sbCategories, false, false}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.Kind);
        Layout().ShowSideBrowser(side.Kind);
        Listed();
        // The action is checked ahead of the menu because it must already be right by then, not
        // only once the menu has refreshed it.
        EXPECT_EQ(browser.acEN_GoToCategory->isEnabled(), side.GoToCategory) << "before the menu opens";
        ASSERT_TRUE(browser.popEntriesPopup());
        EXPECT_EQ(Enabled(u"miGoToCategory"_s), side.GoToCategory);
        EXPECT_EQ(Visible(u"miRemoveBookmarks"_s), side.RemoveBookmarks);
        EXPECT_EQ(Visible(u"miSeparatorBookmark2"_s), side.RemoveBookmarks);
    }

    // The entry picker's switches: what they hide stays hidden through the menu's own rules.
    browser.SetViewActionsEnabled(false);
    browser.SetMarkingEnabled(false);
    // Both rows are tried because the menu's own rules would show a different password item on
    // each, and neither may come back.
    for (int row : {0, 1}) {
        browser.GoToRow(row);
        browser.popEntriesPopup();
        for (const QString& name : {u"miViewentry"_s, u"miPasswordProtect"_s, u"miRemovePassword"_s,
                                    u"miAddClipboardContents"_s, u"miAddMonitoredFolderFiles"_s})
            EXPECT_FALSE(Visible(name)) << name.toStdString();
    }
    EXPECT_FALSE(browser.miSelect->menuAction()->isVisible());
    EXPECT_FALSE(browser.miEN_MarkedEntries->menuAction()->isVisible());
    EXPECT_FALSE(Enabled(u"miSelectAllEntries"_s));
    EXPECT_FALSE(Enabled(u"miSelectAllFiles"_s));
}

// Checks both sides of the limit: 20 marked entries are named in the question, 21 are not. The
// first pass answers Yes and the second No, so the two passes also cover a delete that goes
// through and one that is declined.
TEST_F(EntryCommandsTest, DeletingAsksWithTheTitlesOfUpToTwentyEntriesInMarkingOrder)
{
    for (int marked : {20, 21}) {
        SCOPED_TRACE(marked);
        Exec(u"DELETE FROM Entries"_s);
        // One entry more than will be marked, so there is a row that must survive: code 21 in the
        // first pass.
        AddEntries(1, marked + 1);
        TfrmEntryBrowser& browser = Listed();
        // Marks from the bottom up, so marking order is the reverse of grid order and a question
        // built from the grid's order would fail.
        for (int row = marked - 1; row >= 0; --row)
            browser.SetRowMarked(row, true);
        QString listed;
        // Builds the lines from the highest code down, as they were marked: "[ 20. Entry 20 ]"
        // comes first and "[ 1. Entry 1 ]" last. The one arg call fills both places with the code.
        for (int code = marked; code >= 1; --code)
            listed += QStringLiteral("[ %1. Entry %1 ]\n").arg(code);
        Ui.ClearMessages();
        Ui.QueueAnswer(marked == 20 ? TMsgDlgBtn::mbYes : TMsgDlgBtn::mbNo);
        browser.miDeleteSelected->trigger();
        ASSERT_EQ(Ui.BoxTexts().size(), 1);
        EXPECT_EQ(Ui.BoxTexts()[0], marked == 20
                                        ? u"Are you sure you want to delete entries:\n\n"_s + listed +
                                              u"\n\n and their included files from the database?"_s
                                        : u"Are you sure you want to delete the selected entries?"_s);
        if (marked == 20) {
            EXPECT_EQ(Rows(), QList<int>{21});
            EXPECT_EQ(browser.GetMarkedCount(), 0);
            EXPECT_EQ(Balloons(), QStringList{StringResources::SEntriesDeleted()});
        } else {
            // After No, all 22 entries and the 21 marks are still there, and no balloon claims a
            // delete.
            EXPECT_EQ(browser.GetResultCount(), 22);
            EXPECT_EQ(browser.GetMarkedCount(), 21);
            EXPECT_TRUE(Balloons().isEmpty());
        }
    }
}

// Covers two ways a delete can fail: an open entry stops it before any question, and a database
// error stops it after the user has said Yes.
TEST_F(EntryCommandsTest, DeletingIsRefusedForOpenEntriesAndReportsAFailedDelete)
{
    const int open = StoreNew(u"Open"_s, {{u"a.txt"_s, "a"}});
    AddEntries(100, 101);
    TfrmEntryBrowser& browser = Listed();
    browser.MarkAll();
    Main->EntryManager()->EditEntry(open, false);
    ASSERT_TRUE(Main->EntryManager()->OpenEntries().AnyEntryOpen({open}));
    Ui.ClearMessages();
    // One box is expected, the warning. The delete question must not come up while a marked entry
    // is open.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_DeleteEntriesExecute();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntriesOpenCloseBeforeDeleting()});

    // The row is looked up from the code, so the test doesn't rely on where the open entry is
    // listed. Entries 100 and 101 stay marked.
    browser.SetRowMarked(Rows().indexOf(open), false);
    // The trigger aborts every delete on Entries, so the failure comes from the database itself
    // and not from a check made earlier.
    Exec(u"CREATE TRIGGER KeepEntries BEFORE DELETE ON Entries BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    Ui.ClearMessages();
    // Answers are used in the order the boxes appear: Yes to the question, then OK to the report
    // of the failure.
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_DeleteEntriesExecute();
    ASSERT_EQ(Ui.BoxTexts().size(), 2);
    EXPECT_EQ(Ui.BoxTexts()[1], StringResources::SEntriesNotDeleted());
    EXPECT_EQ(browser.GetMarkedCount(), 2) << "the list stays as it was";
    EXPECT_EQ(Count(u"SELECT count(*) FROM Entries"_s), 3);
}

// Takes one entry through a cancelled prompt, a refused save, a successful save and a refused
// removal. The steps build on each other: the removal needs the password that the third step sets.
TEST_F(EntryCommandsTest, PasswordCommandsReportWhatTheSaveReported)
{
    const int code = StoreNew(u"Secret"_s, {{u"a.txt"_s, "alpha"}});
    TfrmEntryBrowser& browser = Listed();
    // Reads the browser's own row and not the table, to show whether the list was brought up to
    // date without a search.
    const auto rowProtected = [&] {
        return browser.GetResultSet()->FieldByName(u"PasswordProtected")->AsInteger();
    };

    // Cancelled: nothing saved, the failure told.
    Ui.QueueText(std::nullopt);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.miPasswordProtect->trigger();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SPasswordNotAdded()});
    EXPECT_EQ(rowProtected(), 0);

    // A save the database refuses is no success.
    Exec(u"CREATE TRIGGER KeepRows BEFORE UPDATE ON Entries BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    Ui.ClearMessages();
    Ui.QueueText(u"pw"_s);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_AddPasswordExecute();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SPasswordNotAdded()});
    EXPECT_TRUE(Balloons().isEmpty());
    EXPECT_EQ(rowProtected(), 0);
    Exec(u"DROP TRIGGER KeepRows"_s);

    // Granted: the row shows the key at once, without a new search.
    Ui.ClearMessages();
    Ui.QueueText(u"pw"_s);
    browser.acEN_AddPasswordExecute();
    EXPECT_TRUE(Balloons().contains(StringResources::SPasswordAdded()));
    EXPECT_EQ(rowProtected(), 1);
    // The row could have been changed on its own, so the stored value is checked as well.
    EXPECT_EQ(Count(QStringLiteral("SELECT PasswordProtected FROM Entries WHERE Code = %1").arg(code)), 1);
    browser.popEntriesPopup();
    EXPECT_TRUE(browser.miRemovePassword->isVisible());

    // Refused while the entry is open in an editor, as the engine refuses it.
    Ui.QueueText(u"pw"_s);
    Main->EntryManager()->EditEntry(code, false);
    Ui.ClearMessages();
    // Two boxes follow each other, the reason and then the command's own failure message, and each
    // needs an answer.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_RemovePasswordExecute();
    EXPECT_EQ(Ui.BoxTexts(),
              (QStringList{StringResources::SEntryOpenCloseItFirst().arg(code).arg(u"Secret"_s),
                           StringResources::SPasswordNotRemoved()}));
    EXPECT_EQ(rowProtected(), 1);
}

// Covers no files, the limit of ten and one beyond it. All cases use the same entry, which starts
// with one file, so the stored counts depend on their order: the two No answers leave 1, and the
// last Yes adds ten to make 11.
TEST_F(EntryCommandsTest, MonitoredFilesAreNamedUpToTenAndCountedBeyond)
{
    const int code = StoreNew(u"Target"_s, {{u"kept.txt"_s, "k"}});
    const QString monitored = Main->MonitoredFolder();
    const struct
    {
        int Files;
        TMsgDlgBtn Answer;
        int Stored; // files of the entry afterwards
    } cases[] = {{0, TMsgDlgBtn::mbYes, 1},
                 {10, TMsgDlgBtn::mbNo, 1},
                 {11, TMsgDlgBtn::mbNo, 1},
                 {10, TMsgDlgBtn::mbYes, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Files);
        // The names become m00.txt, m02.txt and so on, with the odd one at position 1. If the
        // question were filled in by further arg calls after the names went in, the %1 and %2 in
        // that name would be replaced and the comparison would fail.
        QStringList names;
        for (int i = 0; i < c.Files; ++i) {
            // One name holds the markers that a question's own format has.
            names.append(i == 1 ? u"Plan%2Fdraft%1.html"_s
                                : QStringLiteral("m%1.txt").arg(i, 2, 10, QLatin1Char('0')));
            WriteFile(monitored + names.constLast(), "m");
        }
        names.sort();
        TfrmEntryBrowser& browser = Listed();
        browser.LocateEntry(code);
        Ui.ClearMessages();
        Ui.QueueAnswer(c.Answer);
        browser.miAddMonitoredFolderFiles->trigger();
        ASSERT_EQ(Ui.BoxTexts().size(), 1);
        const QString asked = Ui.BoxTexts()[0];
        if (c.Files > 10) {
            EXPECT_EQ(asked,
                      QStringLiteral("Are you sure you want to add the 11 files in the monitored folder to "
                                     "entry: \n[%1. Target]?")
                          .arg(code));
        } else {
            // Every name with its line break, in the folder's order.
            const QString head = u"Are you sure you want to add the following files:\n\n"_s;
            const QString tail = QStringLiteral(" \n\nto entry: \n\n[%1. Target]?").arg(code);
            ASSERT_TRUE(asked.startsWith(head) && asked.endsWith(tail)) << asked.toStdString();
            // Cuts the names out from between the fixed texts. The tail begins with a space, so
            // the line break after the last name stays in this part and ten files give ten breaks.
            const QString listed = asked.mid(head.size(), asked.size() - head.size() - tail.size());
            QStringList named = listed.split(u'\n', Qt::SkipEmptyParts);
            // Both lists are sorted because the order in which the folder gives its files is not
            // what is tested here.
            named.sort();
            EXPECT_EQ(named, names);
            EXPECT_EQ(listed.count(u'\n'), c.Files);
        }
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EntryFiles WHERE Entry = %1").arg(code)),
                  c.Stored);
        EXPECT_EQ(QDir(monitored).entryList(QDir::Files).size(), c.Answer == TMsgDlgBtn::mbYes ? 0 : c.Files)
            << "the files added leave the monitored folder";
        // Empties the folder after a No, so the next case counts only its own files.
        for (const QString& name : QDir(monitored).entryList(QDir::Files))
            QFile::remove(monitored + name);
    }
}

// Starts from the bookmark sets, where the command is enabled, and expects it to switch the side
// browser, select the category and list only that category's entries.
TEST_F(EntryCommandsTest, GoingToTheCategoryBrowsesItAndKeepsTheEntryCurrent)
{
    Exec(u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (1001, 'G', 'Recipes', 0)"_s);
    AddEntries(1, 3);
    Exec(u"UPDATE Entries SET Category = 1001 WHERE Code IN (2, 3)"_s);
    Layout().ShowSideBrowser(sbBookmarkSets);
    TfrmEntryBrowser& browser = Listed();
    // Entry 3 comes second in the category's list, so ending on it shows that it was located and
    // not merely that the list opened on its first row.
    browser.LocateEntry(3);
    browser.miGoToCategory->trigger();
    EXPECT_EQ(Layout().SideBrowser().VisibleBrowser, sbCategories);
    EXPECT_EQ(Layout().SideBrowser().Form(sbCategories)->CurrentCode(), 1001);
    EXPECT_EQ(Rows(), (QList<int>{2, 3}));
    EXPECT_EQ(browser.GetCurrentEntryCode(), 3);
}

// Uses one plain and one protected entry, both marked, so each command needs the password. It is
// given once, then withheld, then given again for a merge that is cancelled later on.
TEST_F(EntryCommandsTest, ExtractingAndMergingTellWhatHappened)
{
    const int open = StoreNew(u"Open"_s, {{u"o.txt"_s, "o"}});
    const int secret = StoreNew(u"Secret"_s, {{u"s.txt"_s, "s"}}, u"pw"_s);
    TfrmEntryBrowser& browser = Listed();
    browser.MarkAll();
    Ui.QueueText(u"pw"_s);
    browser.Extractselectedentries1->trigger();
    EXPECT_EQ(Balloons(), QStringList{StringResources::SEntriesExtracted()});
    // Each entry gets its own folder, named by its code, under the extract folder.
    EXPECT_TRUE(QFile::exists(Main->ExtractFolder() + QString::number(open) + u"/o.txt"_s));
    EXPECT_TRUE(QFile::exists(Main->ExtractFolder() + QString::number(secret) + u"/s.txt"_s));

    Ui.ClearMessages();
    Ui.QueueText(std::nullopt); // the password is not given
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_ExtractEntriesExecute();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntriesNotExtracted()});

    // A merge the user cancels is no merge: the marks and the list stay.
    Ui.ClearMessages();
    Ui.QueueText(u"pw"_s);
    Ui.QueueMerge(std::nullopt);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.miMergeSelected->trigger();
    // Only the last box is compared, so the test doesn't fix how many boxes come before the
    // command's own message.
    ASSERT_FALSE(Ui.BoxTexts().isEmpty());
    EXPECT_EQ(Ui.BoxTexts().constLast(), StringResources::SEntriesNotMerged());
    EXPECT_EQ(browser.GetMarkedCount(), 2);
    EXPECT_EQ(browser.GetResultCount(), 2);
}

// Adds, removes and then fails to add, comparing the stored bookmarks with the list shown for the
// set.
TEST_F(EntryCommandsTest, BookmarksAreAddedToTheDefaultSetAndRemovedFromTheOneShown)
{
    AddEntries(1, 4);
    TfrmEntryBrowser& browser = Listed();
    // Row 2 is marked before row 0, so the set must hold entry 3 and then entry 1: bookmarks
    // follow marking order.
    browser.SetRowMarked(2, true);
    browser.SetRowMarked(0, true);
    browser.miAddToDefaultBookmarks->trigger();
    EXPECT_EQ(Bookmarks(1), (QList<int>{3, 1}));
    EXPECT_EQ(Balloons(), QStringList{StringResources::SBookmarksAdded()});

    Layout().ShowSideBrowser(sbBookmarkSets);
    Layout().SideBrowser().Form(sbBookmarkSets)->SelectCode(1);
    ASSERT_EQ(Rows(), (QList<int>{3, 1}));
    // Rows now follow the set, so row 1 is entry 1, and removing it leaves entry 3.
    browser.SetRowMarked(1, true);
    Ui.ClearMessages();
    ASSERT_TRUE(browser.popEntriesPopup());
    ASSERT_TRUE(browser.miRemoveBookmarks->isVisible());
    browser.miRemoveBookmarks->trigger();
    EXPECT_EQ(Bookmarks(1), QList<int>{3});
    EXPECT_EQ(Balloons(), QStringList{StringResources::SBookmarksRemoved()});

    // A set that is gone: the routine's warning, then the command's.
    Exec(u"DELETE FROM Bookmarks"_s);
    Exec(u"DELETE FROM BookmarkSets WHERE Code = 1"_s);
    browser.SetRowMarked(0, true);
    Ui.ClearMessages();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.miAddToDefaultBookmarksClick();
    EXPECT_EQ(Ui.BoxTexts(),
              (QStringList{StringResources::SBookmarkSetNotFound(), StringResources::SBookmarksNotAdded()}));
}

// Drags are started with real mouse events on the grid, while OnExecDrag records what each drag
// carries.
TEST_F(EntryCommandsTest, OnlyMarkedEntriesAreDraggedToTheCategories)
{
    AddEntries(1, 3);
    Layout().ShowSideBrowser(sbCategories);
    TfrmEntryBrowser& browser = Listed();
    QList<QPair<QObject*, QByteArray>> drags;
    browser.OnExecDrag = [&](QDrag& Drag) {
        drags.append({Drag.source(), Drag.mimeData()->data(EntryDragMimeType)});
    };
    // A press and a move of the left button beyond the drag distance, as the user drags.
    const auto drag = [&](int Row) {
        QWidget* viewport = browser.gr->viewport();
        const QPoint from = browser.gr->CellRect(0, Row).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 2);
        // A move event names no button of its own; the held left button is passed separately, and
        // that is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        // Ends the press, so the next call starts from a clean state.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    drag(0);
    EXPECT_TRUE(drags.isEmpty()) << "nothing marked";
    browser.SetRowMarked(2, true);
    browser.SetRowMarked(1, true);
    // The press is on row 0, which is not marked. The data must be the marked entries in marking
    // order, "3,2", and not the entry under the pointer.
    drag(0);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags[0].first, browser.gr);
    EXPECT_EQ(drags[0].second, "3,2");

    // Over its own grid an entry drag is not taken while the categories show.
    QMimeData data;
    data.setData(EntryDragMimeType, "3,2");
    // Starts as true, so the refusal has to come from the handler.
    bool accept = true;
    browser.grDragOver(browser.gr, &data, 5, 5, accept);
    EXPECT_FALSE(accept);
}

// Reorders a bookmark set by dragging and checks the stored order, the list, the marks and the
// current row together.
TEST_F(EntryCommandsTest, ABookmarkDroppedOnAnotherRowMovesThereAndTheMarksKeepTheirEntries)
{
    AddEntries(1, 4);
    TfrmEntryBrowser& browser = Listed();
    browser.MarkAll();
    browser.miAddToDefaultBookmarks->trigger();
    Layout().ShowSideBrowser(sbBookmarkSets);
    Layout().SideBrowser().Form(sbBookmarkSets)->SelectCode(1);
    ASSERT_EQ(Rows(), (QList<int>{1, 2, 3, 4}));
    browser.UnmarkAll();
    browser.SetRowMarked(1, true); // entry 2
    QMimeData bookmark;
    bookmark.setData(EntryDragMimeType, "1");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/tmp/x.txt"_s)});

    int droppedOn = -1;
    const auto at = [&](int Row) { return browser.gr->CellRect(0, Row).center(); };
    // Plays the rest of the drag inside the hook: hover with foreign files, hover over row 3, then
    // drop. The drop gives its own position, so the bookmark must land on droppedOn and not on the
    // row hovered last.
    browser.OnExecDrag = [&](QDrag& Drag) {
        bool accept = true;
        browser.grDragOver(nullptr, &files, at(2).x(), at(2).y(), accept);
        EXPECT_FALSE(accept) << "files from elsewhere go to the window";
        // The call before set this to false, so it is raised again for the next one.
        accept = true;
        browser.grDragOver(Drag.source(), Drag.mimeData(), at(3).x(), at(3).y(), accept);
        EXPECT_TRUE(accept);
        EXPECT_EQ(browser.DropTargetRow(), 3);
        browser.grDragDrop(Drag.source(), Drag.mimeData(), at(droppedOn).x(), at(droppedOn).y());
    };
    // Both drags start on row 0. The first drops there and changes nothing, so the second still
    // picks up entry 1 and takes it to row 2.
    for (int target : {0, 2}) {
        SCOPED_TRACE(target);
        droppedOn = target;
        QTest::mousePress(browser.gr->viewport(), Qt::LeftButton, {}, at(0));
        const QPoint to = at(0) + QPoint(0, QApplication::startDragDistance() + 2);
        QMouseEvent move(QEvent::MouseMove, to, browser.gr->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(browser.gr->viewport(), &move);
        QTest::mouseRelease(browser.gr->viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(browser.DropTargetRow(), -1) << "cleared when the drag ends";
    }
    // Onto its own row nothing moved; onto row 2 entry 1 went there and the ones between moved up.
    EXPECT_EQ(Bookmarks(1), (QList<int>{2, 3, 1, 4}));
    EXPECT_EQ(Rows(), (QList<int>{2, 3, 1, 4}));
    // The mark was set on row 1, but entry 2 is on row 0 after the move: marks belong to entries,
    // not to rows.
    EXPECT_EQ(browser.GetMarkedEntryCodes(), QList<int>{2});
    EXPECT_EQ(browser.gr->Row(), 2);
    EXPECT_EQ(browser.GetCurrentEntryCode(), 1);
}

// Cancels the picker first, then picks a category, so the same marks show that a cancel changes
// nothing and keeps them for the next try.
TEST_F(EntryCommandsTest, MarkedEntriesMoveToTheCategoryPickedInThePicker)
{
    Exec(u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (1001, 'G', 'Recipes', 0)"_s);
    // The category was inserted straight into the table, so the loaded categories are read again
    // before the picker needs them.
    Main->Categories()->Clear();
    Main->Categories()->Load(0, nullptr);
    AddEntries(1, 3);
    TfrmEntryBrowser& browser = Listed();
    browser.SetRowMarked(0, true);
    browser.SetRowMarked(2, true);
    // Queued before the trigger, because the command waits in the dialog and the answer has to run
    // while it is open.
    QueueDialogAnswer<TfrmSelectCategories>([](TfrmSelectCategories* Picker) { Picker->btnCancel->click(); });
    browser.miMoveToCategory->trigger();
    EXPECT_EQ(Count(u"SELECT count(*) FROM Entries WHERE Category = 1001"_s), 0);
    EXPECT_TRUE(Ui.Messages().isEmpty());

    QueueDialogAnswer<TfrmSelectCategories>([](TfrmSelectCategories* Picker) {
        EXPECT_FALSE(Picker->MultiSelect());
        Picker->tv->AddToSelection(Picker->tv->FindNodeByData(1001));
        // A click does nothing on a disabled button, so its state is brought in line with the
        // selection first.
        Picker->UpdateSelectButton();
        Picker->btnSelect->click();
    });
    browser.miMoveToCategory->trigger();
    // The inner query sorts the codes before they are joined, so the text compares as "1,3".
    SqlStatement moved(
        Gateway.GetConnection(),
        u"SELECT group_concat(Code) FROM (SELECT Code FROM Entries WHERE Category = 1001 ORDER BY Code)"_s);
    ASSERT_TRUE(moved.Step());
    EXPECT_EQ(moved.Value(0).toString(), u"1,3"_s);
    EXPECT_EQ(Balloons(), QStringList{StringResources::SEntriesMovedToCategory()});
}

// Cancels and then accepts each of the two dialogs. The default set is checked at the end, since
// neither command may touch it.
TEST_F(EntryCommandsTest, MarkedEntriesGoToANewSetOrOneChosenInTheSelectDialog)
{
    AddEntries(1, 3);
    TfrmEntryBrowser& browser = Listed();
    browser.SetRowMarked(1, true);
    QueueDialogAnswer<TFrmEditBookmarkSet>([](TFrmEditBookmarkSet* Dialog) { Dialog->btnCancel->click(); });
    browser.miAddToNewBookmarkSet->trigger();
    EXPECT_EQ(Count(u"SELECT count(*) FROM BookmarkSets"_s), 1) << "none made";
    EXPECT_TRUE(Ui.Messages().isEmpty());

    QueueDialogAnswer<TFrmEditBookmarkSet>([](TFrmEditBookmarkSet* Dialog) {
        Dialog->edName->setText(u"Reading"_s);
        Dialog->btnOK->click();
    });
    browser.miAddToNewBookmarkSet->trigger();
    // The query gives a single number, here the new set's code. It must be above 1, the code of
    // the default set.
    const int reading = Count(u"SELECT Code FROM BookmarkSets WHERE Name = 'Reading'"_s);
    ASSERT_GT(reading, 1);
    EXPECT_EQ(Bookmarks(reading), QList<int>{2});
    EXPECT_EQ(Balloons(), QStringList{StringResources::SBookmarksAdded()});

    // Entry 2 is still marked and already in the set, so adding both marks must give 2 and 3, with
    // entry 2 not listed twice.
    browser.SetRowMarked(2, true);
    Ui.ClearMessages();
    QueueDialogAnswer<TFrmSelectBookmarkSet>(
        [](TFrmSelectBookmarkSet* Dialog) { Dialog->btnCancel->click(); });
    browser.miAddToExistingBookmarkSet->trigger();
    EXPECT_EQ(Bookmarks(reading), QList<int>{2});
    EXPECT_TRUE(Ui.Messages().isEmpty());
    QueueDialogAnswer<TFrmSelectBookmarkSet>([reading](TFrmSelectBookmarkSet* Dialog) {
        Dialog->Browser()->LocateSet(reading);
        Dialog->btnSelect->click();
    });
    browser.miAddToExistingBookmarkSet->trigger();
    EXPECT_EQ(Bookmarks(reading), (QList<int>{2, 3}));
    EXPECT_TRUE(Bookmarks(1).isEmpty());
    EXPECT_EQ(Balloons(), QStringList{StringResources::SBookmarksAdded()});
}
