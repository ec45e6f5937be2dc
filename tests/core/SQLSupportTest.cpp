// The SQL dialects and the splitting of search keys.
#include "SQLSupport.h"
#include "uSearchEngineVL.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// The results in cases are compared with expected by position, so a new form needs a row at the
// same place in both arrays. The name shown in a failure comes from cases.
TEST(SQLSupportTest, EachDialectWritesItsOwnForms)
{
    const TSQLAssistant base;
    const TSQLServerSQLAssistant server;
    const TSQLiteSQLAssistant lite;
    const QDate date(2024, 3, 5);
    // The ten milliseconds tell the dialects apart: the server form keeps them as .010, the other
    // two drop them.
    const QDateTime moment(date, QTime(7, 8, 9, 10));
    struct Case
    {
        const char* name;
        QString base, server, lite;
    } cases[] = {
        {"date", base.DateToSQL(date), server.DateToSQL(date), lite.DateToSQL(date)},
        {"date and time", base.DateTimeToSQL(moment), server.DateTimeToSQL(moment),
         lite.DateTimeToSQL(moment)},
        {"lower", base.LowerExpression(u"Title"_s), server.LowerExpression(u"Title"_s),
         lite.LowerExpression(u"Title"_s)},
        {"qualified", base.QualifyName(u"Entries.Code"_s), server.QualifyName(u"Entries.Code"_s),
         lite.QualifyName(u"Entries.Code"_s)},
        {"plain name", base.QualifyName(u"Code"_s), server.QualifyName(u"Code"_s),
         lite.QualifyName(u"Co\"de"_s)},
        {"join", base.JoinClause(u"Entries"_s, u"Entries"_s, u"Category"_s, u"Categories"_s, u"Code"_s, 0),
         server.JoinClause(u"Entries"_s, u"Entries"_s, u"Category"_s, u"Categories"_s, u"Code"_s, 4),
         lite.JoinClause(u"Entries"_s, u"Entries"_s, u"Category"_s, u"Categories"_s, u"Code"_s, 3)},
        {"days of a date", base.DateTimeToNumber(u"d"_s), server.DateTimeToNumber(u"d"_s),
         lite.DateTimeToNumber(u"d"_s)},
    };
    // The last argument of JoinClause picks the kind of join: 4 gives an inner join and 3 a right
    // outer join, while 0 gives an empty text. In the plain name row the third dialect gets a name
    // with a quote in it, which comes back doubled inside the outer quotes. Only the base dialect
    // wraps a name in lower(), with a blank after it.
    const Case expected[] = {
        {"date", u"3/5/2024"_s, u"3/5/2024"_s, u"2024-03-05"_s},
        {"date and time", u"03/05/2024 07:08:09"_s, u"2024/03/05 07:08:09.010"_s, u"2024-03-05 07:08:09"_s},
        {"lower", u"lower(Title) "_s, u"Title"_s, u"Title"_s},
        {"qualified", u"Entries.Code"_s, u"[Entries].[Code]"_s, u"\"Entries\".\"Code\""_s},
        {"plain name", u"Code"_s, u"[Code]"_s, u"\"Co\"\"de\""_s},
        {"join", QString(), u"Entries inner join Categories on [Entries].[Category] = [Categories].[Code]"_s,
         u"Entries right outer join Categories on \"Entries\".\"Category\" = \"Categories\".\"Code\""_s},
        {"days of a date", u"cast(d as float)"_s, u"cast(d as float)"_s, u"julianday(d)"_s},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].base, expected[i].base);
        EXPECT_EQ(cases[i].server, expected[i].server);
        EXPECT_EQ(cases[i].lite, expected[i].lite);
    }
    // What every dialect shares.
    for (const ISQLAssistant* dialect : std::initializer_list<const ISQLAssistant*>{&base, &server, &lite}) {
        EXPECT_EQ(dialect->QuoteString(u"O'Brien"_s), u"'O''Brien'"_s);
        // The last argument is the number of decimals, and the value is rounded, not cut:
        // 1234.5678 becomes 1234.57.
        EXPECT_EQ(dialect->FloatToSQL(1234.5678, 15, 2), u"1234.57"_s);
        // The format has a place marker for the key, filled in by arg. A number outside the table,
        // such as 99, gives a test for null that takes no key.
        EXPECT_EQ(dialect->ComparisonFormat(10).arg(u"x"_s), u" like '%x%'"_s);
        EXPECT_EQ(dialect->ComparisonFormat(99), u" is not null "_s);
        QString pattern = u"a*b?c"_s;
        // The text is changed in place: a star becomes a percent sign and a question mark an
        // underscore.
        dialect->ConvertWildcards(pattern);
        EXPECT_EQ(pattern, u"a%b_c"_s);
    }
    EXPECT_EQ(ComparisonNames().size(), 14);
    EXPECT_EQ(ConnectiveNames(), (QStringList{u"and"_s, u"or"_s}));
}

// A comma divides keys even when nothing stands between two of them, so a,,b has an empty key in
// the middle, while a run of blanks divides only once. The end is special: "a," ends in an empty
// key, but "a, " with a blank after the comma does not.
TEST(SQLSupportTest, KeysSplitAtBlanksAndCommasAndKeepQuotedTexts)
{
    // Inside quotes blanks and commas belong to the key, a doubled quote stands for one, and the
    // blanks at both ends are cut off. A missing closing quote lets the key run to the end. Two
    // quotes alone give one empty key, whereas an empty text gives none.
    const struct
    {
        QString text;
        QStringList keys;
    } cases[] = {
        {u""_s, {}},
        {u" \t\n "_s, {}},
        {u"a b,c"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a ,  b"_s, {u"a"_s, u"b"_s}},
        {u"a,"_s, {u"a"_s, u""_s}},
        {u"a, "_s, {u"a"_s}},
        {u"a,,b"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"a, ,b"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"\"two words\" c"_s, {u"two words"_s, u"c"_s}},
        {u"\"say \"\"hi\"\", x\""_s, {u"say \"hi\", x"_s}},
        {u"\" padded \""_s, {u"padded"_s}},
        {u"\"never closed"_s, {u"never closed"_s}},
        {u"\"\""_s, {u""_s}},
        {u"a\u0001b"_s, {u"a"_s, u"b"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TSearchKeyParser::SplitKeys(c.text), c.keys);
    }
}
} // namespace
