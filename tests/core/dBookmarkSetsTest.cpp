// Bookmark sets and books over a real database: the three routines that change the bookmarks of one
// set (as one table), their apply in one transaction rolled back on failure, creating a set, and the
// books.
#include "dBookmarkSets.h"
#include "dBooks.h"

#include "FakeUiServices.h"
#include "GatewayFixture.h"
#include "StringResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Entries 3, 7, 9 and 11 (A, B, C, D), the default set 1 and the set 500.
class BookmarkSetsTest : public GatewayTest
{
protected:
    // The base class comes first, as it provides the database these rows go into. The entries must
    // exist before a bookmark can refer to them.
    void SetUp() override
    {
        GatewayTest::SetUp();
        for (const int code : {3, 7, 9, 11})
            AddEntry(code, u"Entry %1"_s.arg(code), 1);
        Exec(u"INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (500, 'G', 'Reading')"_s);
    }

    // The set holds Entries in this order, with orderings 1..n.
    void Fill(int Set, const QList<int>& Entries)
    {
        // Only this set is emptied, so each case starts from its own list whatever the case before
        // it left behind.
        Exec(u"DELETE FROM Bookmarks WHERE BookmarkSet = ?1"_s, {Set});
        int ordering = 0;
        for (const int entry : Entries)
            Exec(u"INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (?1, ?2, ?3)"_s,
                 {Set, entry, ++ordering});
    }
    // "entry:ordering" of the set's bookmarks in ascending ordering.
    QString Contents(int Set)
    {
        // The inner SELECT sorts before the rows are joined, so entries 3 and 7 read "3:1 7:2". A
        // set without bookmarks gives NULL, which becomes an empty text.
        return Scalar(u"SELECT group_concat(Entry || ':' || Ordering, ' ') FROM "
                      u"(SELECT Entry, Ordering FROM Bookmarks WHERE BookmarkSet = ?1 ORDER BY Ordering)"_s,
                      {Set})
            .toString();
    }

    // Takes the message boxes of the routines and lives through all cases of a test, so its list
    // of messages keeps growing.
    FakeUiServices Ui;
};
} // namespace

TEST_F(BookmarkSetsTest, TheRoutinesAddRemoveAndMoveTheBookmarksOfOneSet)
{
    using TRoutine = std::function<bool(TdmConnection&)>;
    // The moves count positions from 0, the orderings from 1. Moving 0 to 2 takes entry 3 from
    // ordering 1 to 3, while 7 and 9 each go up by one.
    const QList<int> abcd{3, 7, 9, 11};
    // Set is the set that is filled and compared, which need not be the number the routine is
    // given: -1 is checked through set 1, and the unknown set 4711 by seeing that set 500 stays as
    // it was.
    struct Case
    {
        const char* Name;
        int Set;
        QList<int> Before;
        TRoutine Routine;
        bool Answer;
        QString After;
    } cases[] = {
        {"add skips the entries the set holds",
         500,
         {3, 7},
         [](TdmConnection& c) {
             // Entry 7 keeps ordering 2, and only 9 is appended, at 3.
             return AddEntriesToBookmarkSet(c, {7, 9}, 500);
         },
         true,
         u"3:1 7:2 9:3"_s},
        {"add to an empty set, an entry twice in the request",
         500,
         {},
         [](TdmConnection& c) {
             // The request's order decides and not the codes: 11 gets 1, 3 gets 2, and the second
             // 11 is skipped.
             return AddEntriesToBookmarkSet(c, {11, 3, 11}, 500);
         },
         true,
         u"11:1 3:2"_s},
        {"add to set -1 is add to the default set",
         1,
         {9},
         [](TdmConnection& c) { return AddEntriesToBookmarkSet(c, {3}, -1); },
         true,
         u"9:1 3:2"_s},
        {"remove renumbers the rest",
         500,
         {3, 7, 9},
         [](TdmConnection& c) { return RemoveEntriesFromBookmarkSet(c, {3}, 500); },
         true,
         u"7:1 9:2"_s},
        {"remove from set -1, and an entry the set lacks",
         1,
         {3, 7, 9},
         [](TdmConnection& c) {
             // Entry 7 goes and 9 closes the gap, from ordering 3 to 2. That the set lacks 11 is
             // no error.
             return RemoveEntriesFromBookmarkSet(c, {7, 11}, -1);
         },
         true,
         u"3:1 9:2"_s},
        {"move down: the ones between move up", 500, abcd,
         [](TdmConnection& c) { return MoveBookmark(c, 500, 0, 2); }, true, u"7:1 9:2 3:3 11:4"_s},
        {"move up: the ones between move down", 500, abcd,
         [](TdmConnection& c) { return MoveBookmark(c, 500, 3, 1); }, true, u"3:1 11:2 7:3 9:4"_s},
        {"move to the neighbour", 500, abcd, [](TdmConnection& c) { return MoveBookmark(c, 500, 2, 3); },
         true, u"3:1 7:2 11:3 9:4"_s},
        {"move onto itself", 500, abcd, [](TdmConnection& c) { return MoveBookmark(c, 500, 1, 1); }, true,
         u"3:1 7:2 9:3 11:4"_s},
        {"add to a set that does not exist",
         500,
         {3},
         [](TdmConnection& c) { return AddEntriesToBookmarkSet(c, {7}, 4711); },
         false,
         u"3:1"_s},
        {"remove from a set that does not exist",
         500,
         {3},
         [](TdmConnection& c) { return RemoveEntriesFromBookmarkSet(c, {3}, 4711); },
         false,
         u"3:1"_s},
        {"move in a set that does not exist",
         500,
         {3},
         [](TdmConnection& c) { return MoveBookmark(c, 4711, 0, 0); },
         false,
         u"3:1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fill(c.Set, c.Before);
        // Only a failing case shows a box. The fake fails the test for a box without an answer as
        // well as for an answer left over, so one is queued exactly here.
        if (!c.Answer)
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        const int shownBefore = int(Ui.Messages().size());
        // Made after Fill, so that the writes which prepare the set are not taken for those of the
        // routine.
        StatementTrace trace(Gateway.GetConnection());
        EXPECT_EQ(c.Routine(Gateway), c.Answer);
        EXPECT_EQ(Contents(c.Set), c.After);
        if (c.Answer) {
            EXPECT_EQ(Ui.Messages().size(), shownBefore);
        } else {
            // The ASSERT guards the calls of last() below.
            ASSERT_EQ(Ui.Messages().size(), shownBefore + 1);
            EXPECT_EQ(Ui.Messages().last().Text, StringResources::SBookmarkSetNotFound());
            EXPECT_EQ(Ui.Messages().last().Type, TMsgDlgType::mtWarning);
            EXPECT_EQ(Ui.Messages().last().Buttons, TMsgDlgButtons(TMsgDlgBtn::mbOK));
            // An unknown set has to be noticed before anything is written.
            EXPECT_TRUE(trace.Writes().isEmpty());
        }
        // Every change of a set is one transaction.
        if (!trace.Writes().isEmpty()) {
            // IMMEDIATE takes the write lock at the start, before the changes. A second pair of
            // steps would mean that others could see the set half changed, for instance with two
            // bookmarks at one ordering. A case that writes nothing is not held to this.
            EXPECT_EQ(trace.TransactionSteps(), (QStringList{u"BEGIN IMMEDIATE"_s, u"COMMIT"_s}));
        }
    }
}

TEST_F(BookmarkSetsTest, AFailingApplyLeavesTheSetAsItWas)
{
    Fill(500, {3, 7});
    // Entry 4711 does not exist: its bookmark is refused after the one of entry 9 was written.
    EXPECT_THROW(AddEntriesToBookmarkSet(Gateway, {9, 4711}, 500), EDatabaseError);
    // The bookmark of entry 9 was already written and must be gone again.
    EXPECT_EQ(Contents(500), u"3:1 7:2"_s);
    // A transaction left open would keep the database locked for other writers.
    EXPECT_FALSE(Gateway.GetConnection().InTransaction());

    // A bookmark moved by another user since the set was read fails the move as a whole.
    TdmBookmarkSets stale(Gateway);
    // This copy holds 3:1 and 7:2 and does not learn of the UPDATE that follows.
    stale.LoadBookmarkSet(500);
    Exec(u"UPDATE Bookmarks SET Ordering = 5 WHERE Entry = 7"_s);
    // The change of entry 3 fits the table, while that of entry 7 starts from ordering 2, which is
    // now 5. Entry 3 still at 1 afterwards shows that the valid change was not kept on its own.
    for (const auto& [entry, ordering] : {std::pair{3, 9}, std::pair{7, 1}}) {
        // Edit works on the current row, so a failed Locate must stop the test before the wrong
        // bookmark is changed.
        ASSERT_TRUE(stale.cdsBookmarks.Locate(u"entry"_s, entry));
        stale.cdsBookmarks.Edit();
        stale.cdsBookmarks.FieldByName(u"ordering")->SetAsInteger(ordering);
        stale.cdsBookmarks.Post();
    }
    EXPECT_THROW(stale.ApplyBookmarkSet(), EDataSetError);
    EXPECT_EQ(Contents(500), u"3:1 7:5"_s);

    // A position outside the set writes nothing.
    EXPECT_THROW(MoveBookmark(Gateway, 500, 0, 2), Exception);
    // The set holds two bookmarks, at positions 0 and 1, so the target 2 is just past the end.
    EXPECT_EQ(Contents(500), u"3:1 7:5"_s);
}

TEST_F(BookmarkSetsTest, CreateBookmarkSetStoresANewSetOrAnswersMinusOne)
{
    TdmBookmarkSets sets(Gateway);
    const int code = sets.CreateBookmarkSet(u"Later"_s, u"to read"_s);
    EXPECT_EQ(code, 1001); // the next code of the counter
    // The GUID is made by CreateBookmarkSet, as the caller passes none. Its value differs each
    // time, so only the length is compared: 32 digits and 4 hyphens, without braces.
    EXPECT_EQ(
        Scalar(
            u"SELECT Name || '/' || Description || '/' || length(GUID) FROM BookmarkSets WHERE Code = ?1"_s,
            {code})
            .toString(),
        u"Later/to read/36"_s);
    // No change may stay pending after the save, or the next apply would send the same new set
    // again.
    EXPECT_EQ(sets.cdsBookMarksets.ChangeCount(), 0);

    // A name longer than the table allows is refused; nothing is stored.
    const int count = Scalar(u"SELECT count(*) FROM BookmarkSets"_s).toInt();
    // The refusal is told by -1 and not by an exception. No answer is queued either, so a message
    // box here would fail the test.
    EXPECT_EQ(sets.CreateBookmarkSet(QString(101, u'n'), QString()), -1);
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM BookmarkSets"_s).toInt(), count);

    // The sets are listed by name.
    sets.LoadBookmarkSets();
    QStringList names;
    for (sets.cdsBookMarksets.First(); !sets.cdsBookMarksets.Eof(); sets.cdsBookMarksets.Next())
        names << sets.cdsBookMarksets.FieldByName(u"name")->AsString();
    // Reading has the lower code, 500 against 1001, yet comes after Later, so the order is not
    // that of the codes. In plain byte order "[" would follow the capital letters, so the names
    // are not simply compared by bytes either.
    EXPECT_EQ(names, (QStringList{u"[Default]"_s, u"Later"_s, u"Reading"_s}));
}

TEST_F(BookmarkSetsTest, TheBooksAreEveryRowOfTheBooksTable)
{
    // Only the names are given; the Description column must be in the loaded data all the same.
    Exec(u"INSERT INTO Books (Name) VALUES ('First'), ('Second')"_s);
    TdmBooks books(Gateway);
    books.LoadBooks();
    EXPECT_EQ(books.cdsBooks.RecordCount(), 2);
    EXPECT_NE(books.cdsBooks.FindField(u"Description"), nullptr);
    // LoadBooks opens the books alone and leaves the data set of their entries closed.
    EXPECT_FALSE(books.cdsBookEntries.Active());
}
