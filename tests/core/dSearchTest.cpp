// The search module: a result in two linked record sets, its orders and its failures.
#include "FakeUiServices.h"
#include "GatewayFixture.h"

#include "dMainVL.h"
#include "dSearch.h"

using namespace Qt::StringLiterals;

namespace {
// Runs searches through TdmSearch over three entries and five file rows, and checks the two record
// sets that come out of them. RunSearch fills cdsSearch; cdsEntryFiles then shows the files of
// whichever entry is current in cdsSearch, so a test first moves to an entry and then reads its
// files. Settings such as the sort order reach the search as functions, which later changes in the
// test can steer.
class dSearchTest : public GatewayTest
{
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        AddEntry(1001, u"Banana bread"_s, 1);
        AddEntry(1002, u"Apple pie"_s, 1);
        AddEntry(1003, u"Cherry cake"_s, 1);
        // The counter goes up before each insert, so the files get the codes 2001 to 2005. Entry
        // 1001 gets its four in neither type nor name order, which makes the sorting visible, and
        // 1003 gets none.
        int code = 2000;
        for (const auto& [entry, type, name] :
             {std::tuple{1001, 1, "z.txt"}, std::tuple{1001, 3, "https://a.example"},
              std::tuple{1001, 1, "a.txt"}, std::tuple{1001, 2, "folder"}, std::tuple{1002, 1, "pie.doc"}})
            Exec(u"INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (?1, ?2, ?3, ?4)"_s,
                 {++code, entry, type, QString::fromLatin1(name)});
    }

    // Empty keys find every entry, as the tests below rely on.
    static TVeltraneSearchOptions Keys(const QString& keys)
    {
        TVeltraneSearchOptions options;
        options.FKeys = keys;
        options.FSearchAllCategories = true;
        return options;
    }
    // Reads one field of each record in the set's current order and leaves the set past its last
    // record. A test that needs a certain current entry has to move there again afterwards.
    static QStringList Column(TClientDataSet& set, const char16_t* field)
    {
        QStringList values;
        for (set.First(); !set.Eof(); set.Next())
            values.append(set.FieldByName(field)->AsString());
        return values;
    }

    // Collects the message boxes a search shows, although it is not handed to Search. Declared
    // first, it outlives Search.
    FakeUiServices Ui;
    TdmSearch Search{Gateway};
};

TEST_F(dSearchTest, AResultShowsTheFilesOfTheCurrentEntryByTypeAndName)
{
    ASSERT_EQ(Search.RunSearch(Keys(QString())), TSearchOutcome::Found);
    // Without an order from its owner the default order: newest first.
    EXPECT_EQ(Column(Search.cdsSearch, u"Code"), (QStringList{u"1003"_s, u"1002"_s, u"1001"_s}));
    ASSERT_TRUE(Search.cdsSearch.Locate(u"Code"_s, 1001));
    // Type comes before name: both files of type 1, a.txt and z.txt, then the one of type 2, then
    // the one of type 3.
    EXPECT_EQ(Column(Search.cdsEntryFiles, u"Name"),
              (QStringList{u"a.txt"_s, u"z.txt"_s, u"folder"_s, u"https://a.example"_s}));
    ASSERT_TRUE(Search.cdsSearch.Locate(u"Code"_s, 1003));
    // An entry without files shows none, not those of the entry that was current before.
    EXPECT_TRUE(Search.cdsEntryFiles.IsEmpty());

    // Starting from the last record lets the check of RecNo prove that a new order moves to the
    // first one.
    Search.cdsSearch.Last();
    Search.SetResultOrder(u"title"_s);
    EXPECT_EQ(Search.cdsSearch.RecNo(), 1);
    EXPECT_EQ(Column(Search.cdsSearch, u"Title"),
              (QStringList{u"Apple pie"_s, u"Banana bread"_s, u"Cherry cake"_s}));
    Search.cdsSearch.First();
    // Apple pie, entry 1002, is now first, and the files have followed it.
    EXPECT_EQ(Column(Search.cdsEntryFiles, u"Name"), QStringList{u"pie.doc"_s});
}

TEST_F(dSearchTest, AResultComesInTheOrderItsOwnerTellsAnUnknownOneAsTheDefault)
{
    int order = 3;
    // The function captures the variable by reference, so the 9 set below is seen by the next
    // search without registering again.
    Search.SetEntriesSortOrder([&order] { return order; });
    ASSERT_EQ(Search.RunSearch(Keys(QString())), TSearchOutcome::Found);
    EXPECT_EQ(Search.cdsSearch.IndexFieldNames(), TdmMain::SortFieldName(3));
    EXPECT_EQ(Column(Search.cdsSearch, u"Title"),
              (QStringList{u"Apple pie"_s, u"Banana bread"_s, u"Cherry cake"_s}));
    order = 9;
    ASSERT_EQ(Search.RunSearch(Keys(QString())), TSearchOutcome::Found);
    EXPECT_EQ(Search.cdsSearch.IndexFieldNames(), TdmMain::SortFieldName(TdmMain::DefaultEntriesSortOrder));
    EXPECT_EQ(Column(Search.cdsSearch, u"Code"), (QStringList{u"1003"_s, u"1002"_s, u"1001"_s}));
}

TEST_F(dSearchTest, FilesReadOnDemandAreThoseOfEachEntryAskedForAndThenAllOfThem)
{
    // Checks with EXPECT because an ASSERT can't be used in a function that returns a value.
    const auto filesOf = [this](int Code) {
        EXPECT_TRUE(Search.cdsSearch.Locate(u"Code"_s, Code));
        return Column(Search.cdsEntryFiles, u"Name");
    };
    const QStringList of1001{u"a.txt"_s, u"z.txt"_s, u"folder"_s, u"https://a.example"_s};
    const QStringList of1002{u"pie.doc"_s};
    ASSERT_EQ(Search.RunSearch(Keys(QString()), TFileReading::OnDemand), TSearchOutcome::Found);
    EXPECT_EQ(Search.cdsSearch.RecordCount(), 3);
    EXPECT_TRUE(Search.FilesPending());
    EXPECT_TRUE(filesOf(1001).isEmpty()) << "none read before they are asked for";

    Search.ReadFilesOf(1002);
    Search.ReadFilesOf(4711); // not in the result
    EXPECT_EQ(filesOf(1002), of1002);
    // Reading the files of 1002 brings in none of 1001.
    EXPECT_TRUE(filesOf(1001).isEmpty());
    Search.ReadFilesOf(1001);
    EXPECT_EQ(filesOf(1001), of1001);
    EXPECT_EQ(filesOf(1002), of1002) << "those asked for before stay";
    // All five files are there by now, yet 1003 was never asked for, so the reading still counts
    // as unfinished.
    EXPECT_TRUE(Search.FilesPending());

    Search.ReadAllFiles();
    EXPECT_FALSE(Search.FilesPending());
    // Still four names, so reading everything doesn't add the files already read a second time.
    EXPECT_EQ(filesOf(1001), of1001);
    EXPECT_EQ(filesOf(1002), of1002);
    EXPECT_TRUE(filesOf(1003).isEmpty());

    // A search that reads its files with it leaves nothing pending.
    ASSERT_EQ(Search.RunSearch(Keys(QString()), TFileReading::OnDemand), TSearchOutcome::Found);
    ASSERT_EQ(Search.RunSearch(Keys(QString())), TSearchOutcome::Found);
    EXPECT_FALSE(Search.FilesPending());
    EXPECT_EQ(filesOf(1001), of1001);
}

TEST_F(dSearchTest, NothingFoundLeavesAnEmptyLoadedResult)
{
    EXPECT_EQ(Search.RunSearch(Keys(u"nowhere"_s)), TSearchOutcome::NothingFound);
    EXPECT_TRUE(Search.cdsSearch.Active());
    EXPECT_TRUE(Search.cdsSearch.IsEmpty());
    // The fields exist even without records, so code that looks them up by name works on an empty
    // result.
    EXPECT_NE(Search.cdsSearch.FindField(u"ReverseDateModified"), nullptr);
    Search.SetResultOrder(u"code"_s); // nothing to move to
}

TEST_F(dSearchTest, KeysThatDoNotParseAreReportedAndTheResultStays)
{
    ASSERT_EQ(Search.RunSearch(Keys(u"pie"_s)), TSearchOutcome::Found);
    // Has to be queued before the search, which shows its box while it runs.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_EQ(Search.RunSearch(Keys(u"pie,"_s)), TSearchOutcome::KeysRejected);
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].Text,
              u"An error occurred while parsing the search keys. Please check the keywords and retry."_s);
    EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Ui.Messages()[0].Buttons, TMsgDlgButtons(TMsgDlgBtn::mbOK));
    // Entry 1002 is what the first search found; the rejected one has not emptied the set.
    EXPECT_EQ(Column(Search.cdsSearch, u"Code"), QStringList{u"1002"_s});
}

TEST_F(dSearchTest, ABookmarkSetComesInItsOrderWhileTheBookmarkSetsAreShown)
{
    Exec(u"INSERT INTO BookmarkSets (Code, GUID, Name) VALUES (1001, 'G', 'Cakes')"_s);
    // 1001 is in the set twice.
    for (const auto& [entry, ordering] :
         {std::pair{1001, 2}, std::pair{1003, 3}, std::pair{1002, 1}, std::pair{1001, 4}})
        Exec(u"INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (1001, ?1, ?2)"_s,
             {entry, ordering});
    Exec(u"INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (1, 1001, 1)"_s); // another set
    bool shown = true;
    Search.SetBookmarkSetsShown([&] { return shown; });

    const TVeltraneSearchOptions browse = TdmSearch::BookmarkSetBrowse(1001);
    // The set's code travels as a bound value, not as text of the statement.
    EXPECT_EQ(browse.FCustomWhere, u"WHERE Bookmarks.BookmarkSet = ?1"_s);
    EXPECT_EQ(browse.FCustomParameters, QVariantList{1001});
    TVeltraneSearchOptions hostile = browse;
    // As part of the statement this text would select every bookmark. Bound, it is compared as one
    // value and equals no set's code.
    hostile.FCustomParameters = {u"1001 OR 1 = 1"_s};
    EXPECT_EQ(Search.RunSearch(hostile), TSearchOutcome::NothingFound) << "a value is only ever a value";
    ASSERT_EQ(Search.RunSearch(browse), TSearchOutcome::Found);
    // The orderings 1, 2, 3 and 4 belong to 1002, 1001, 1003 and 1001, so the entry bookmarked
    // twice appears twice.
    EXPECT_EQ(Column(Search.cdsSearch, u"Code"), (QStringList{u"1002"_s, u"1001"_s, u"1003"_s, u"1001"_s}));
    EXPECT_EQ(Search.cdsSearch.IndexFieldNames(), u"Ordering"_s);
    // Four files of 1001, one of 1002 and none of 1003. Counting 1001 once per bookmark would give
    // nine.
    EXPECT_EQ(Search.cdsEntryFiles.Data().RowCount(), 5); // the files of the three entries, each once

    // A key search while the bookmark sets are shown has no Ordering: the user's order applies.
    ASSERT_EQ(Search.RunSearch(Keys(u"a"_s)), TSearchOutcome::Found);
    EXPECT_EQ(Search.cdsSearch.IndexFieldNames(), u"ReverseCreationOrder"_s);
    // The set again, with the bookmark sets no longer shown.
    shown = false;
    ASSERT_EQ(Search.RunSearch(browse), TSearchOutcome::Found);
    EXPECT_EQ(Column(Search.cdsSearch, u"Code"), (QStringList{u"1003"_s, u"1002"_s, u"1001"_s, u"1001"_s}));
    EXPECT_EQ(Search.cdsSearch.IndexFieldNames(), u"ReverseCreationOrder"_s);
    // The field is still in the result, so this order can be chosen by hand; ordering 1 is entry
    // 1002.
    Search.SetResultOrder(u"ordering"_s);
    EXPECT_EQ(Search.cdsSearch.FieldByName(u"Code")->AsInteger(), 1002);
}
} // namespace
