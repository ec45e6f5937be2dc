/*
 * Checks the conversions between 32-bit integers and their text in hexadecimal and other bases
 * against tables of inputs and expected results.
 */
#include "MathLib.h"

#include <gtest/gtest.h>

#include <limits>

TEST(MathLib, HexTextsReadWithNonDigitsAsZeroAndWrapAt32Bits)
{
    // A non-digit still takes up a place: 1G is 1 * 16 + 0 = 16. Eight F digits set all 32 bits,
    // which is -1 as a signed number, and the ninth digit of 100000001 falls off the top.
    const std::pair<QString, qint32> cases[] = {
        {QStringLiteral("ff8000"), 16744448},
        {QStringLiteral("FF8000"), 16744448},
        {QStringLiteral("1G"), 16},
        {QStringLiteral("AB916F"), 0xAB916F},
        {QString(), 0},
        {QStringLiteral("FFFFFFFF"), -1},
        {QStringLiteral("100000001"), 1},
        {QStringLiteral("#10"), 16},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(HexToInt(text), value);
    }
    EXPECT_EQ(HexDigitValue(QLatin1Char('F')), 15);
    // HexToInt reads ff8000 like FF8000, yet the function for a single digit gives 0 for a
    // lower-case f.
    EXPECT_EQ(HexDigitValue(QLatin1Char('f')), 0);
    EXPECT_EQ(HexDigitValue(QLatin1Char('9')), 9);
}

TEST(MathLib, IntToBaseWritesDigitsAndSign)
{
    struct Case
    {
        qint32 Value;
        int Base;
        const char* Text;
    };
    // Bases 1 and 37 give an empty text. The smallest qint32 has no positive counterpart in 32
    // bits, so plain negation can't supply its digits.
    const Case cases[] = {
        {255, 2, "11111111"},
        {-35, 36, "-Z"},
        {0, 10, "0"},
        {0, 2, "0"},
        {255, 16, "FF"},
        {7, 37, ""},
        {7, 1, ""},
        {std::numeric_limits<qint32>::min(), 16, "-80000000"},
        {std::numeric_limits<qint32>::max(), 36, "ZIK0ZJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + " base " + std::to_string(c.Base));
        EXPECT_EQ(IntToBase(c.Value, c.Base), QLatin1String(c.Text));
    }
    EXPECT_EQ(IntToHexText(0xAB916F), QStringLiteral("AB916F"));
}
