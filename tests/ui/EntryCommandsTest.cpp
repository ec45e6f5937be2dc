// The entry browser's commands in the main window over a real database: the menu's rules, the delete
// question for 20 and 21 entries, the password commands, the monitored folder's files, going to an
// entry's category, extracting, bookmarks, and the drags of marked entries and of bookmarks.
#include "EntryCommandsWorld.h"

#include "DBOwnerDrawnGrid.h"
#include "StringResources.h"
#include "dSearch.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {
class EntryCommandsTest : public EntryCommandsWorld
{
protected:
    QList<int> Rows() const
    {
        QList<int> codes;
        TClientDataSet walk;
        walk.CloneCursor(*Browser().GetResultSet(), false);
        for (walk.First(); !walk.Eof(); walk.Next())
            codes.append(walk.FieldByName(u"code")->AsInteger());
        return codes;
    }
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
    QAction* Action(const QString& Name) const
    {
        QAction* action = Browser().findChild<QAction*>(Name);
        EXPECT_NE(action, nullptr) << Name.toStdString();
        return action;
    }
};
} // namespace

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
    Action(u"miSelectAllEntries"_s)->trigger();
    EXPECT_EQ(browser.GetMarkedCount(), 3);
    Action(u"miInvertSelectionEntries"_s)->trigger();
    EXPECT_EQ(browser.GetMarkedCount(), 0);
    Action(u"miSortByTitle"_s)->trigger();
    EXPECT_TRUE(browser.acEN_SortByTitle->isChecked());
    EXPECT_TRUE(browser.miSortByTitle->isChecked()) << "the item follows its action's check";
    EXPECT_FALSE(browser.miSortByCreationOrder->isChecked());
}

TEST_F(EntryCommandsTest, TheMenuFollowsTheRowTheMarksAndTheSideBrowser)
{
    TfrmEntryBrowser& browser = Browser();
    EXPECT_FALSE(browser.popEntriesPopup()) << "no menu before a search";
    AddEntries(1, 3);
    Exec(u"UPDATE Entries SET PasswordProtected = 1 WHERE Code = 2"_s);
    Listed();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        browser.GoToRow(row);
        ASSERT_TRUE(browser.popEntriesPopup());
        EXPECT_EQ(Visible(u"miPasswordProtect"_s), row == 0);
        EXPECT_EQ(Visible(u"miRemovePassword"_s), row == 1);
    }
    for (int marks = 0; marks <= 2; ++marks) {
        SCOPED_TRACE(marks);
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
        ASSERT_TRUE(browser.popEntriesPopup());
        EXPECT_EQ(Enabled(u"miGoToCategory"_s), side.GoToCategory);
        EXPECT_EQ(Visible(u"miRemoveBookmarks"_s), side.RemoveBookmarks);
        EXPECT_EQ(Visible(u"miSeparatorBookmark2"_s), side.RemoveBookmarks);
    }

    // The entry picker's switches: what they hide stays hidden through the menu's own rules.
    browser.SetViewActionsEnabled(false);
    browser.SetMarkingEnabled(false);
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

TEST_F(EntryCommandsTest, DeletingAsksWithTheTitlesOfUpToTwentyEntriesInMarkingOrder)
{
    for (int marked : {20, 21}) {
        SCOPED_TRACE(marked);
        Exec(u"DELETE FROM Entries"_s);
        AddEntries(1, marked + 1);
        TfrmEntryBrowser& browser = Listed();
        for (int row = marked - 1; row >= 0; --row)
            browser.SetRowMarked(row, true);
        QString listed;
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
            EXPECT_EQ(browser.GetResultCount(), 22);
            EXPECT_EQ(browser.GetMarkedCount(), 21);
            EXPECT_TRUE(Balloons().isEmpty());
        }
    }
}

TEST_F(EntryCommandsTest, DeletingIsRefusedForOpenEntriesAndReportsAFailedDelete)
{
    const int open = StoreNew(u"Open"_s, {{u"a.txt"_s, "a"}});
    AddEntries(100, 101);
    TfrmEntryBrowser& browser = Listed();
    browser.MarkAll();
    Main->EntryManager()->EditEntry(open, false);
    ASSERT_TRUE(Main->EntryManager()->OpenEntries().AnyEntryOpen({open}));
    Ui.ClearMessages();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_DeleteEntriesExecute();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntriesOpenCloseBeforeDeleting()});

    browser.SetRowMarked(Rows().indexOf(open), false);
    Exec(u"CREATE TRIGGER KeepEntries BEFORE DELETE ON Entries BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    Ui.ClearMessages();
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_DeleteEntriesExecute();
    ASSERT_EQ(Ui.BoxTexts().size(), 2);
    EXPECT_EQ(Ui.BoxTexts()[1], StringResources::SEntriesNotDeleted());
    EXPECT_EQ(browser.GetMarkedCount(), 2) << "the list stays as it was";
    EXPECT_EQ(Count(u"SELECT count(*) FROM Entries"_s), 3);
}

TEST_F(EntryCommandsTest, PasswordCommandsReportWhatTheSaveReported)
{
    const int code = StoreNew(u"Secret"_s, {{u"a.txt"_s, "alpha"}});
    TfrmEntryBrowser& browser = Listed();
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
    EXPECT_EQ(Count(QStringLiteral("SELECT PasswordProtected FROM Entries WHERE Code = %1").arg(code)), 1);
    browser.popEntriesPopup();
    EXPECT_TRUE(browser.miRemovePassword->isVisible());

    // Refused while the entry is open in an editor, as the engine refuses it.
    Ui.QueueText(u"pw"_s);
    Main->EntryManager()->EditEntry(code, false);
    Ui.ClearMessages();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.acEN_RemovePasswordExecute();
    EXPECT_EQ(Ui.BoxTexts(),
              (QStringList{StringResources::SEntryOpenCloseItFirst().arg(code).arg(u"Secret"_s),
                           StringResources::SPasswordNotRemoved()}));
    EXPECT_EQ(rowProtected(), 1);
}
