/*
 * Checks the general helpers: lists of integers to and from comma text, GUID texts, the version
 * text and adding to a list without duplicates.
 */
#include "GenLib.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

TEST(GenLib, IntListsTravelAsCommaTextWithoutBlanks)
{
    EXPECT_EQ(IntListToCommaText({3, 10, 7}), QStringLiteral("3,10,7"));
    EXPECT_EQ(IntListToCommaText({-4}), QStringLiteral("-4"));
    EXPECT_EQ(IntListToCommaText({}), QString());

    // Blanks separate items just as commas do, unless quoted: "2 3" in quotes is one item and no
    // number, so it is dropped, while a quoted " 8" still reads as 8. 1.5 and a value beyond int
    // are dropped as well.
    const std::pair<QString, QList<int>> cases[] = {
        {QStringLiteral("3, x,7"), {3, 7}},
        {QStringLiteral("3,10,7"), {3, 10, 7}},
        {QStringLiteral("  4 5,6 "), {4, 5, 6}},
        {QStringLiteral("\"1\",\"2 3\",\" 8\""), {1, 8}},
        {QStringLiteral("1,,2,"), {1, 2}},
        {QStringLiteral("-2,+3,1.5,99999999999"), {-2, 3}},
        {QString(), {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        // Starts with 42 to show that old contents are replaced.
        QList<int> list{42};
        CommaTextToIntList(text, list);
        // Compared as vectors: QList's own == hands a null pointer to memcmp for an empty list.
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()),
                  std::vector<int>(expected.begin(), expected.end()));
    }
}

TEST(GenLib, GuidTextsAreBraceless36UpperCaseCharacters)
{
    const QString a = NewGuidText();
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_EQ(a.size(), 36);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, NewGuidText());
}

TEST(GenLib, VersionTextComesFromTheBuildVersion)
{
    const QStringList parts = QStringLiteral(LORVANE_VERSION).split(QLatin1Char('.'));
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(GetAppVersionText(true), parts[0] + QLatin1Char('.') + parts[1]);
    EXPECT_EQ(GetAppVersionText(false),
              QStringList({parts[0], parts[1], parts[2], parts.value(3, QStringLiteral("0"))})
                  .join(QLatin1Char('.')));
}

TEST(GenLib, AddUniqueToListAddsOnlyNewItems)
{
    int a = 1;
    int b = 2;
    QList<int*> list;
    AddUniqueToList(list, &a);
    AddUniqueToList(list, &b);
    AddUniqueToList(list, &a);
    EXPECT_EQ(list, (QList<int*>{&a, &b}));
}
