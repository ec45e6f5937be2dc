// The most-used categories over a real category tree and the real settings store: the recent list and
// the common list, the method the menu reads, deleted categories and the list kept across runs.
#include "EntryFixture.h"

#include "bClasses.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
struct CategoryRow
{
    int Code;
    int Parent;
    int Entries;
};

class MostUsedCategoriesTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        Exec(u"DELETE FROM Categories"_s); // the seeded default category has no entries
        Reload();
    }

    // Categories named after their codes, each with that many entries; then the tree and both lists
    // are loaded again, as the categories dialog does.
    void Seed(std::initializer_list<CategoryRow> Rows)
    {
        for (const CategoryRow& row : Rows) {
            AddCategory(row.Code, u"C%1"_s.arg(row.Code), row.Parent);
            for (int i = 0; i < row.Entries; ++i)
                AddEntry(FNextEntry++, u"E"_s, row.Code);
        }
        Reload();
    }

    void Reload()
    {
        Main->Categories()->Clear();
        Main->Categories()->Load(0, nullptr);
        MostUsed().Load();
    }

    TMostUsedCategories& MostUsed() { return *Main->MostUsedCategories(); }

    void UseAll(std::initializer_list<int> Codes)
    {
        for (int code : Codes)
            MostUsed().UseCategory(code);
    }

    // The codes the menu reads: Count and GetItem.
    QList<int> MenuCodes()
    {
        QList<int> codes;
        for (int i = 0; i < MostUsed().Count(); ++i)
            codes.append(MostUsed().GetItem(i)->Code());
        return codes;
    }

    QString StoredRecent()
    {
        QString text;
        InSettingsUpdate(*SettingsManager, [&] {
            SettingsManager->UseThisUserAllComputers();
            SettingsManager->OpenKey(u"Settings\\Most used categories"_s);
            text = SettingsManager->ReadString(u"Recent categories used"_s, u"<none>"_s, OpenedSettingsKey);
        });
        return text;
    }

    void StoreRecent(const QString& Text)
    {
        InSettingsUpdate(*SettingsManager, [&] {
            SettingsManager->UseThisUserAllComputers();
            SettingsManager->OpenKey(u"Settings\\Most used categories"_s);
            SettingsManager->WriteString(u"Recent categories used"_s, Text, OpenedSettingsKey);
        });
    }

    int FNextEntry = 1000;
};

TEST_F(MostUsedCategoriesTest, RecentListKeepsTheNewestFirstUpToTheLimitAndIsStoredInThatOrder)
{
    Main->FMostUsedCategoriesShown = 4;
    Seed({{11, 0, 0}, {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, 0, 0}});
    UseAll({11, 12, 13, 14, 15});
    EXPECT_EQ(MostUsed().RecentCodes(), (QList<int>{15, 14, 13, 12}));
    MostUsed().UseCategory(13);
    EXPECT_EQ(MostUsed().RecentCodes(), (QList<int>{13, 15, 14, 12}));
    MostUsed().UseCategory(99); // not in the tree: nothing
    EXPECT_EQ(MostUsed().RecentCodes(), (QList<int>{13, 15, 14, 12}));

    MostUsed().SaveRecent();
    EXPECT_EQ(StoredRecent(), u"13,15,14,12"_s);
    Reload();
    EXPECT_EQ(MostUsed().RecentCodes(), (QList<int>{13, 15, 14, 12}));
}

TEST_F(MostUsedCategoriesTest, StoredRecentListSkipsMissingCodesAndKeepsTheFirstOnesFound)
{
    Seed({{7, 0, 0}, {12, 0, 0}, {20, 0, 0}});
    const struct
    {
        QString Stored;
        int Limit;
        QList<int> Loaded;
    } cases[] = {
        {u"12,7,99"_s, 4, {12, 7}},
        {u"20,x,12,7"_s, 2, {20, 12}},
        {u"7,12,7"_s, 4, {7, 12}},
        {u""_s, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored.toStdString());
        Main->FMostUsedCategoriesShown = c.Limit;
        StoreRecent(c.Stored);
        MostUsed().LoadRecent();
        // As vectors: Qt 6.4 compares two empty lists of integers with memcmp on a null pointer.
        const QList<int>& loaded = MostUsed().RecentCodes();
        EXPECT_EQ(std::vector<int>(loaded.cbegin(), loaded.cend()),
                  std::vector<int>(c.Loaded.cbegin(), c.Loaded.cend()));
    }
}

TEST_F(MostUsedCategoriesTest, CommonListHoldsTheMostUsedLeavesOfTheWholeTree)
{
    const struct
    {
        const char* Name;
        std::initializer_list<CategoryRow> Rows;
        int Limit;
        QList<int> Expected;
    } cases[] = {
        {"met as 5, 3, 9", {{10, 0, 5}, {11, 0, 3}, {12, 0, 9}}, 2, {12, 10}},
        {"met in rising order", {{21, 0, 1}, {22, 0, 2}, {23, 0, 3}, {24, 0, 4}, {25, 0, 5}}, 2, {25, 24}},
        {"met in falling order", {{31, 0, 5}, {32, 0, 4}, {33, 0, 3}}, 2, {31, 32}},
        // A parent counts its own entries only and is never listed; its children are.
        {"parents left out", {{40, 0, 50}, {41, 40, 2}, {42, 40, 1}, {43, 0, 0}}, 3, {41, 42, 43}},
        // Of those met equally often, the first ones in the tree's order stay.
        {"ties beyond the limit",
         {{54, 0, 2}, {51, 0, 2}, {52, 0, 3}, {55, 0, 1}, {53, 0, 2}},
         3,
         {52, 51, 53}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(u"DELETE FROM Entries"_s);
        Exec(u"DELETE FROM Categories"_s);
        Main->FMostUsedCategoriesShown = c.Limit;
        Seed(c.Rows);
        EXPECT_EQ(MostUsed().MostUsedCodes(), c.Expected);
    }
}

TEST_F(MostUsedCategoriesTest, UsingACategoryCountsItAndSortsTheCommonListAgainWithoutDuplicates)
{
    Main->FMostUsedCategoriesShown = 2;
    Seed({{10, 0, 5}, {11, 0, 4}, {12, 0, 1}});
    ASSERT_EQ(MostUsed().MostUsedCodes(), (QList<int>{10, 11}));
    UseAll({11, 11});
    EXPECT_EQ(Main->Categories()->FindByCode(11)->Occurences(), 6);
    EXPECT_EQ(MostUsed().MostUsedCodes(), (QList<int>{11, 10}));
    // One used more than the last of the list takes its place.
    UseAll({12, 12, 12, 12, 12});
    EXPECT_EQ(MostUsed().MostUsedCodes(), (QList<int>{11, 12}));
}

TEST_F(MostUsedCategoriesTest, TheMenuReadsTheListOfTheMethod)
{
    Main->FMostUsedCategoriesShown = 3;
    Seed({{10, 0, 1}, {11, 0, 9}, {12, 0, 5}});
    UseAll({10, 12});
    Main->FMostUsedCategoriesMethod = 0;
    EXPECT_EQ(MenuCodes(), (QList<int>{12, 10}));
    Main->FMostUsedCategoriesMethod = 1;
    EXPECT_EQ(MenuCodes(), (QList<int>{11, 12, 10}));
    EXPECT_EQ(MostUsed().GetItem(3), nullptr);
    EXPECT_EQ(MostUsed().GetItem(-1), nullptr);
}

TEST_F(MostUsedCategoriesTest, ADeletedCategoryLeavesBothLists)
{
    Main->FMostUsedCategoriesShown = 3;
    Seed({{10, 0, 2}, {11, 0, 1}});
    UseAll({10, 11});
    TCategories& tree = *Main->Categories();
    tree.DeleteCategory(tree.FindByCode(10));
    EXPECT_EQ(MostUsed().RecentCodes(), (QList<int>{11}));
    EXPECT_EQ(MostUsed().MostUsedCodes(), (QList<int>{11}));
    Main->FMostUsedCategoriesMethod = 1;
    EXPECT_EQ(MenuCodes(), (QList<int>{11}));
}

TEST_F(MostUsedCategoriesTest, TheRecentListOutlivesTheRun)
{
    Seed({{10, 0, 0}, {11, 0, 0}});
    UseAll({11, 10});
    Main.reset(); // stores the recent list and uploads the settings
    Main.Make(Gateway);
    ASSERT_TRUE(Main->IsInitialized());
    EXPECT_EQ(MostUsed().RecentCodes(), (QList<int>{10, 11}));
}
} // namespace
