// The shell sort: its calls on the edge cases, and the exact order it leaves equal keys in.
#include "Sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {
// One recorded call: its letter and both indexes ("C12"). Appended piece by piece: GCC 12 at -O3 warns a
// false -Wrestrict on "literal" + std::string (GCC bugs 105329 and 105651).
std::string Call(char Kind, int I, int J)
{
    std::string call(1, Kind);
    call += std::to_string(I);
    call += std::to_string(J);
    return call;
}

// Items "2a" = key 2, tag a; records every call.
class TRecordingList final : public ISortableList
{
public:
    TRecordingList(const std::string& Items, int LowIndex = 0) : FLow(LowIndex)
    {
        FItems.assign(size_t(LowIndex), std::string("--"));
        for (size_t i = 0; i < Items.size(); i += 3)
            FItems.push_back(Items.substr(i, 2));
    }
    int Compare(int I, int J) override
    {
        Calls.push_back(Call('C', I, J));
        return Key(I) - Key(J);
    }
    void Exchange(int I, int J) override
    {
        Calls.push_back(Call('X', I, J));
        std::swap(FItems[size_t(I)], FItems[size_t(J)]);
    }
    int Low() override { return FLow; }
    int High() override { return int(FItems.size()) - 1; }

    std::string Text() const
    {
        std::string text;
        for (size_t i = size_t(FLow); i < FItems.size(); ++i)
            text += (text.empty() ? "" : " ") + FItems[i];
        return text;
    }
    std::vector<std::string> Calls;
    std::vector<std::string> FItems;

private:
    int Key(int I) const { return FItems[size_t(I)][0] - '0'; }
    int FLow;
};
} // namespace

TEST(ShellSortList, EmptyAndSingleListsMakeNoCall)
{
    TRecordingList empty("");
    ShellSortList(empty);
    EXPECT_TRUE(empty.Calls.empty());
    TRecordingList one("5a");
    ShellSortList(one);
    EXPECT_TRUE(one.Calls.empty());
}

TEST(ShellSortList, TwoItemsOutOfOrderTakeOneCompareAndOneExchange)
{
    TRecordingList list("2a 1b");
    ShellSortList(list);
    EXPECT_EQ(list.Text(), "1b 2a");
    // The only exchange is at index 0, which ends the gap: nothing is compared again.
    EXPECT_EQ(list.Calls, (std::vector<std::string>{"C01", "X01"}));
}

TEST(ShellSortList, OrderOfEqualKeysOnATableOfInputs)
{
    struct Case
    {
        std::string Input;
        std::string Sorted;
    };
    // Worked through by hand pass by pass; the sort is not stable and callers rely on this order.
    const Case cases[] = {
        {"2a 1b 1c 0d", "0d 1c 1b 2a"},
        {"1a 0b 1c 0d", "0b 0d 1a 1c"},
        {"1a 1b 0c 1d 0e", "0c 0e 1b 1d 1a"},
        {"3a 3b 1c 2d 1e 3f 2g 1h 2i", "1e 1h 1c 2d 2i 2g 3b 3f 3a"},
        {"1a 1b 1c", "1a 1b 1c"},
        {"1a 2b 3c 4d 5e", "1a 2b 3c 4d 5e"},
        {"5a 4b 3c 2d 1e", "1e 2d 3c 4b 5a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input);
        TRecordingList list(c.Input);
        ShellSortList(list);
        EXPECT_EQ(list.Text(), c.Sorted);
    }
}

TEST(ShellSortList, SortedInputMakesNoExchangeAndEqualKeysNeverMove)
{
    TRecordingList list("1a 1b 2c 2d 3e 3f 3g");
    ShellSortList(list);
    EXPECT_EQ(list.Text(), "1a 1b 2c 2d 3e 3f 3g");
    EXPECT_TRUE(
        std::none_of(list.Calls.begin(), list.Calls.end(), [](const std::string& C) { return C[0] == 'X'; }));
}

TEST(ShellSortList, ListsNotStartingAtZeroAreSortedBetweenLowAndHigh)
{
    TRecordingList list("3a 1b 2c 0d", 2);
    ShellSortList(list);
    EXPECT_EQ(list.Text(), "0d 1b 2c 3a");
    EXPECT_EQ(list.FItems[0], "--");
    EXPECT_EQ(list.FItems[1], "--");
}

TEST(ShellSortList, ManyInputsEndSortedAndKeepEveryItem)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + int(random() % 40);
        std::string input;
        for (int i = 0; i < count; ++i) {
            if (i)
                input += ' ';
            input += char('0' + random() % 5);
            input += char('A' + i % 26);
        }
        SCOPED_TRACE(input);
        TRecordingList list(input);
        std::vector<std::string> before = list.FItems;
        ShellSortList(list);
        EXPECT_TRUE(std::is_sorted(list.FItems.begin(), list.FItems.end(),
                                   [](const std::string& A, const std::string& B) { return A[0] < B[0]; }));
        std::vector<std::string> after = list.FItems;
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
    }
}
