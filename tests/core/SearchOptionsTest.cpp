// The search options: a new record and a never-saved user's defaults, the search-in flags, the category
// lists (as chosen, and as searched with sub-categories), the 18 values of a request, copies, and the
// stored options.
#include "dMainVL.h"

#include "EngineVL.h"
#include "GatewayFixture.h"
#include "SettingMgrDatabaseVL.h"
#include "UserMgrVL.h"

#include "system/Exceptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SearchOptionsTest, ANewRecordAndItsSearchInFlags)
{
    TVeltraneSearchOptions options;
    // The value 7 is the three lowest bits: titles, keywords and comments.
    EXPECT_EQ(options.FSearchIn, 7);
    EXPECT_FALSE(options.FSearchAllCategories);
    EXPECT_FALSE(options.FIncludeSubcategories);
    EXPECT_FALSE(options.FSearchInDateRange);
    EXPECT_TRUE(options.FCategories.isEmpty());
    EXPECT_EQ(options.FKeysOperator, 0);

    // The rows build on each other, so their order matters: 0x07 gains 0x10 for the source, loses
    // 0x01 for the titles and gains 0x20 for the category names. Fields outside the six leave the
    // flags at 0x36.
    const struct
    {
        int Field;
        bool Value;
        int SearchIn; // FSearchIn after the change
    } sets[] = {{TVeltraneSearchOptions::siSource, true, 0x17},
                {TVeltraneSearchOptions::siTitles, false, 0x16},
                {TVeltraneSearchOptions::siCategoryNames, true, 0x36},
                {6, false, 0x36},
                {-1, false, 0x36}};
    for (const auto& s : sets) {
        options.SetSearchIn(s.Field, s.Value);
        EXPECT_EQ(options.FSearchIn, s.SearchIn) << s.Field;
    }
    options.SetSearchIn(TVeltraneSearchOptions::siCategoryNames, false);
    EXPECT_FALSE(options.GetSearchIn(9)) << "any other field reads the category-names bit";
    options.SetSearchIn(TVeltraneSearchOptions::siCategoryNames, true);
    EXPECT_TRUE(options.GetSearchIn(9));
    EXPECT_TRUE(options.GetSearchIn(-4));
    EXPECT_FALSE(options.GetSearchIn(TVeltraneSearchOptions::siTitles));

    // A part that is no number is dropped, so the text read back can be shorter than the one set.
    options.SetCategoryListText(u"3,x,4"_s);
    EXPECT_EQ(options.FCategories, (QList<int>{3, 4}));
    EXPECT_EQ(options.GetCategoryListText(), u"3,4"_s);
    options.SetCategoryListText(QString());
    EXPECT_EQ(options.GetCategoryListText(), QString());

    TVeltraneSearchOptions copy;
    options.FCategories = {1, 2};
    options.FKeys = u"alpha"_s;
    copy.Assign(options);
    // The append comes after Assign, so a list shared between the two records would show the 3 in
    // the first one too.
    copy.FCategories.append(3);
    EXPECT_EQ(options.FCategories, (QList<int>{1, 2})) << "the copy has a list of its own";
    EXPECT_EQ(copy.FKeys, u"alpha"_s);
}

namespace {
class SearchOptionsTreeTest : public GatewayTest
{
protected:
    // 5 A (7 B (8 D), 6 C), 9 E.
    void SetUp() override
    {
        // The base fixture has to come first, because the rows are written through it, and the
        // tree is loaded last, because it reads those rows. The names run against the codes: B has
        // code 7 and C has code 6, so an order by code would give other results than the ones
        // expected below.
        GatewayTest::SetUp();
        AddCategory(5, u"A"_s, 0);
        AddCategory(6, u"C"_s, 5);
        AddCategory(7, u"B"_s, 5);
        AddCategory(8, u"D"_s, 7);
        AddCategory(9, u"E"_s, 0);
        Tree.Load(0, nullptr);
    }
    // It holds a pointer to the gateway of the base class, which is constructed before this member
    // and destroyed after it.
    TCategories Tree{&Gateway};
};
} // namespace

TEST_F(SearchOptionsTreeTest, SubCategoriesAreAddedOnceInPreOrder)
{
    TVeltraneSearchOptions options;
    // For 5,7 the first code brings in its whole branch, 5,7,8,6, and the 7 that follows is
    // already there. For 7,5 the branch 7,8 comes first, then 5 adds itself and only the 6 still
    // missing. Code 99 is not in the tree and is passed on unchanged.
    const struct
    {
        QString Chosen;
        bool Include;
        QString Searched;
    } cases[] = {
        {u"5,7"_s, true, u"5,7,8,6"_s},
        {u"7,5"_s, true, u"7,8,5,6"_s},
        {u"5,99,9"_s, true, u"5,7,8,6,99,9"_s},
        {u"8"_s, true, u"8"_s},
        {u"5,7"_s, false, u"5,7"_s},
        {QString(), true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen.toStdString());
        options.SetCategoryListText(c.Chosen);
        options.FIncludeSubcategories = c.Include;
        EXPECT_EQ(options.GetSearchCategoryListText(&Tree), c.Searched);
        // Expanding must not touch the chosen list, since that is what the user sees and what is
        // stored.
        EXPECT_EQ(options.GetCategoryListText(), c.Chosen);
    }
    options.SetCategoryListText(u"5"_s);
    options.FIncludeSubcategories = true;
    EXPECT_EQ(options.GetSearchCategoryListText(nullptr), u"5"_s)
        << "without a tree the codes stay as chosen";
}

TEST_F(SearchOptionsTreeTest, TheRequestHoldsItsNineteenValuesInOrder)
{
    TVeltraneSearchOptions options;
    options.FCustomSelect = u"s"_s;
    options.FCustomFrom = u"f"_s;
    options.FCustomWhere = u"w"_s;
    options.FCustomTail = u"t"_s;
    options.FCustomParameters = {7, u"x"_s};
    options.FKeys = u"alpha beta"_s;
    options.FKeysOperator = 1;
    options.SetCategoryListText(u"5"_s);
    options.FIncludeSubcategories = true;
    options.FSearchAllCategories = false;
    // In binary this is 101010, so the six flags in the request alternate, beginning with false
    // for the titles. Two neighbouring flags that changed places would be noticed.
    options.FSearchIn = 0x2A; // keywords, file names, category names
    options.FSearchInDateRange = true;
    options.FFromDate = QDate(2006, 3, 7);
    options.FToDate = QDate(2007, 12, 31);

    // The sequence is the four custom texts, keys, operator, category list, sub-categories, all
    // categories, the six search-in flags, the date range switch, both dates and the custom
    // parameters. Chosen category 5 goes out already expanded as 5,7,8,6.
    const QVariantList request = options.BuildSearchRequest(&Tree);
    const QVariantList expected{u"s"_s,
                                u"f"_s,
                                u"w"_s,
                                u"t"_s,
                                u"alpha beta"_s,
                                1,
                                u"5,7,8,6"_s,
                                true,
                                false,
                                false,
                                true,
                                false,
                                true,
                                false,
                                true,
                                true,
                                QDateTime(QDate(2006, 3, 7), QTime(0, 0)),
                                QDateTime(QDate(2007, 12, 31), QTime(0, 0)),
                                QVariant(QVariantList{7, u"x"_s})};
    // This has to be an assertion that stops the test, because the loop below indexes both lists
    // up to RequestSize.
    ASSERT_EQ(request.size(), TVeltraneSearchOptions::RequestSize);
    for (int i = 0; i < TVeltraneSearchOptions::RequestSize; ++i) {
        EXPECT_EQ(request[i], expected[i]) << "element " << i;
        // QVariant compares numbers of different types by value, so an integer 1 would pass for
        // true. The types are therefore compared on their own.
        EXPECT_EQ(request[i].metaType(), expected[i].metaType()) << "element " << i;
    }
}

TEST_F(SearchOptionsTreeTest, ANeverSavedUserGetsTheStoredDefaultsAndTheChosenListIsStored)
{
    const TUser user;
    {
        // The first store lives in a block of its own, so the second one below has to read what
        // was really written and not what this one still holds.
        TDatabaseSettingsManager store(user, Gateway);
        store.BeginUpdate();
        store.UseThisUserAllComputers();
        TVeltraneSearchOptions options;
        // Loading replaces the values of a new record even when nothing is stored: FSearchIn goes
        // from 7 to 0x2F, and both category switches turn from false to true.
        options.LoadFromSettings(store);
        EXPECT_TRUE(options.FSearchAllCategories);
        EXPECT_TRUE(options.FIncludeSubcategories);
        EXPECT_EQ(options.FSearchIn, 0x2F) << "titles, keywords, comments, file names, category names";
        EXPECT_FALSE(options.FSearchInDateRange);
        EXPECT_EQ(options.FFromDate, QDate(1950, 1, 1));
        EXPECT_EQ(options.FToDate, QDate(2078, 12, 31));
        EXPECT_TRUE(options.FCategories.isEmpty());

        options.SetCategoryListText(u"5,9"_s);
        options.FSearchIn = 0x10;
        // The keys and the custom condition are set so that their absence after the reload proves
        // they belong to one search and are not kept.
        options.FKeys = u"never stored"_s;
        options.FCustomWhere = u"never stored"_s;
        options.FToDate = QDate(2001, 2, 3);
        options.SaveToSettings(store);
        store.EndUpdate();
        store.FlushSettings();
    }
    TDatabaseSettingsManager store(user, Gateway);
    store.BeginUpdate();
    store.UseThisUserAllComputers();
    TVeltraneSearchOptions read;
    read.LoadFromSettings(store);
    EXPECT_EQ(read.GetCategoryListText(), u"5,9"_s) << "as chosen, not expanded";
    EXPECT_EQ(read.FSearchIn, 0x10);
    EXPECT_EQ(read.FToDate, QDate(2001, 2, 3));
    EXPECT_EQ(read.FKeys, QString());
    EXPECT_EQ(read.FCustomWhere, QString());

    store.OpenKey(u"Settings\\Search options"_s);
    // Month 13 and day 45 make this no date at all. Loading then throws instead of falling back to
    // the default date.
    store.WriteString(u"Search from date"_s, u"13/45/2000"_s, u"*"_s);
    EXPECT_THROW(read.LoadFromSettings(store), EConvertError);
    store.EndUpdate();
}
