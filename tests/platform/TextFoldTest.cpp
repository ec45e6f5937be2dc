// The text fold through SQL (the collation LV_CI_AI, ORDER BY, like()) and in memory (TextFold, sort
// keys): they must agree on every case.
#include "db/TextFold.h"
#include "db/SqlDatabase.h"

#include "TestEnv.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <random>

namespace {
QString S(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Test messages are built from std::string, so the text is passed on in UTF-8.
std::string Shown(const QString& text)
{
    return text.toStdString();
}

// Comparison functions promise only the sign of their result, so values are brought to -1, 0 or 1
// before they are compared with each other.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Orders two texts by their sort keys alone, as plain bytes: the common length decides first, and
// if it is equal the shorter key comes first. Keys of 3 and 5 bytes with the same first three give
// Sign(-2), which is -1.
int KeyOrder(const QString& a, const QString& b)
{
    const QByteArray x = TextFold::Key(a), y = TextFold::Key(b);
    const int common = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    return common != 0 ? Sign(common) : Sign(int(x.size() - y.size()));
}

class TextFoldTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Db.Open(Env.Root() + QStringLiteral("/fold.db"), SqlDatabase::OpenMode::Create);
        // The collation belongs to the column, so ORDER BY name uses it without naming it.
        Db.Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE LV_CI_AI)"));
    }

    int SqlOrder(const QString& a, const QString& b)
    {
        // Each comparison yields 0 or 1, so the difference is 1 for a greater first text, -1 for a
        // smaller one and 0 for equal ones.
        SqlStatement st(Db, QStringLiteral("SELECT (?1 > ?2 COLLATE LV_CI_AI) - (?1 < ?2 COLLATE LV_CI_AI)"));
        st.Bind(1, a).Bind(2, b);
        EXPECT_TRUE(st.Step());
        return int(st.Int64(0));
    }

    bool SqlLike(const QString& value, const QString& pattern, const QString& escape)
    {
        // An empty escape stands for a LIKE without an ESCAPE clause. That statement has only two
        // parameters, so the third is bound only when the clause is there.
        SqlStatement st(Db, escape.isEmpty() ? QStringLiteral("SELECT ?1 LIKE ?2")
                                             : QStringLiteral("SELECT ?1 LIKE ?2 ESCAPE ?3"));
        st.Bind(1, value).Bind(2, pattern);
        if (!escape.isEmpty())
            st.Bind(3, escape);
        EXPECT_TRUE(st.Step());
        return st.Int64(0) == 1;
    }

    SqlDatabase Db;
};

TEST_F(TextFoldTest, EqualityIgnoresWhatAPrimaryComparisonIgnores)
{
    // Pairs with their expected equality. Blanks count as nothing only at the end: "ab" followed
    // by a blank equals "ab", but a blank in front makes a difference, and so does a control
    // character at the end. Emoji stay distinct from each other.
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    } cases[] = {
        {u"Café", u"CAFE", true},
        {u"Crème brûlée", u"creme brulee", true},
        {u"Straße", u"STRASSE", true},
        {u"Æble", u"aeble", true},
        {u"Œuvre", u"oeuvre", true},
        {u"Łódź", u"Lodz", true},
        {u"Øre", u"ore", true},
        {u"Đakovo", u"Dakovo", true},
        {u"Ａ", u"A", true},
        {u"ﬁle", u"file", true},
        {u"Ελλάδα", u"ΕΛΛΑΔΑ", true},
        {u"e\u0301te\u0301", u"été", true},           // decomposed accents
        {u"a\U0001D167b", u"ab", true},               // a mark outside the basic plane
        {u"co\u00ADoperation", u"cooperation", true}, // soft hyphen
        {u"\u1100\u1161", u"가", true},               // conjoining jamo
        {u"한국어", u"한국어", true},
        {u"😀", u"😃", false},
        {u"abc", u"abd", false},
        {u" abc", u"abc", false},
        {u"Straße ", u"strasse", true}, // trailing blanks
        {u"", u"   ", true},
        {u"ab", u"ab\u0001", false},
        {u"ab ", u"ab\u0001", false},
    };
    for (const auto& c : cases) {
        // Each pair goes through SQL, the in-memory comparison, the sort keys and the UTF-8
        // comparison. An index or a sort built on one of them would contradict the others if a
        // single pair differed.
        const QString a = S(c.a), b = S(c.b);
        SCOPED_TRACE(Shown(a) + " / " + Shown(b));
        EXPECT_EQ(SqlOrder(a, b) == 0, c.equal);
        EXPECT_EQ(TextFold::Same(a, b), c.equal);
        EXPECT_EQ(TextFold::Key(a) == TextFold::Key(b), c.equal);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(TextFold::CompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size())) == 0,
                  c.equal);
        // Whatever the answer, the four ways agree on the order too.
        const int order = Sign(TextFold::Compare(a, b));
        EXPECT_EQ(SqlOrder(a, b), order);
        EXPECT_EQ(KeyOrder(a, b), order);
        // Exchanging the two texts must turn the sign round; a sort relies on this.
        EXPECT_EQ(Sign(TextFold::Compare(b, a)), -order);
    }
}

TEST_F(TextFoldTest, LettersSortWithTheirBaseLetters)
{
    // No two entries are equal under the fold, so there is exactly one right order and the
    // stability of a sort plays no part. Æble counts as "aeble": after Aebi, since i comes before
    // l, and before the full-width Alpha, since e comes before l. Łódź counts as "lodz" and so
    // stands between Lodge and lofty.
    const QStringList expected{
        S(u"Aebi"),  S(u"Æble"),  S(u"Ａlpha"), S(u"apple"), S(u"Đakovo"), S(u"Eagle"), S(u"Éclair"),
        S(u"ﬁle"),   S(u"Lodge"), S(u"Łódź"),   S(u"lofty"), S(u"Œuvre"),  S(u"Øre"),   S(u"Straße"),
        S(u"zebra"), S(u"가"),    S(u"나"),     S(u"한"),    S(u"😀"),
    };
    QStringList shuffled = expected;
    // The fixed seed gives the same shuffle on every run, so a failure can be repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    SqlStatement insert(Db, QStringLiteral("INSERT INTO t (name) VALUES (?1)"));
    for (const QString& name : std::as_const(shuffled)) {
        // One prepared statement serves all rows, so Exec has to leave it ready for the next Bind.
        insert.Bind(1, name);
        insert.Exec();
    }
    SqlStatement select(Db, QStringLiteral("SELECT name FROM t ORDER BY name"));
    QStringList bySql;
    while (select.Step())
        bySql << select.Text(0);
    EXPECT_EQ(bySql, expected);

    // Both in-memory sorts start from the shuffled list and not from an earlier result, so neither
    // can pass by leaving its input alone.
    QStringList byCompare = shuffled;
    std::sort(byCompare.begin(), byCompare.end(),
              [](const QString& a, const QString& b) { return TextFold::Compare(a, b) < 0; });
    EXPECT_EQ(byCompare, expected);
    QStringList byKey = shuffled;
    std::sort(byKey.begin(), byKey.end(),
              [](const QString& a, const QString& b) { return KeyOrder(a, b) < 0; });
    EXPECT_EQ(byKey, expected);
}

TEST_F(TextFoldTest, LikeMatchesFoldedCharactersWithTransactSqlPatterns)
{
    // An underscore takes one character of the value as it is written, not one of its fold:
    // "Stra_e" matches Straße, where it takes the ß, but not Strasse, where two letters stand in
    // that place. The escape character is compared exactly: with the escape "A", the "a" in "a%"
    // is an ordinary letter and the percent sign stays a wildcard, while "aA%c" asks for a real
    // percent sign.
    struct Case
    {
        const char16_t* value;
        const char16_t* pattern;
        const char16_t* escape;
        bool matches;
    } cases[] = {
        {u"Café au lait", u"%caf%", u"", true},
        {u"CAFE", u"café", u"", true},
        {u"hello", u"[h-i]%", u"", true},
        {u"Iceland", u"[h-i]%", u"", true},
        {u"jelly", u"[h-i]%", u"", false},
        {u"apple", u"[^a]%", u"", false},
        {u"Banana", u"[^a]%", u"", true},
        {u"Ábaco", u"[^a]%", u"", false},
        {u"x[y", u"x[y", u"", true},
        {u"x", u"[abcx]", u"", true},
        {u"abc", u"a_c", u"", true},
        {u"ac", u"a_c", u"", false},
        {u"abc", u"%", u"", true},
        {u"", u"%", u"", true},
        {u"", u"_", u"", false},
        {u"mississippi", u"%iss%ppi", u"", true},
        {u"O'Brien", u"o'b%", u"", true},
        // Escapes, compared as given
        {u"50% off", u"50!%%", u"!", true},
        {u"500 off", u"50!%%", u"!", false},
        {u"a_b", u"a!_b", u"!", true},
        {u"axb", u"a!_b", u"!", false},
        {u"abc", u"a%", u"A", true},
        {u"a%c", u"aA%c", u"A", true},
        {u"abc", u"aA%c", u"A", false},
        {u"a%", u"a😀%", u"😀", true},
        // Characters, not UTF-16 units or jamo
        {u"가", u"_", u"", true},
        {u"\u1100\u1161", u"_", u"", true},
        {u"한국어", u"___", u"", true},
        {u"한국어", u"__", u"", false},
        {u"😀", u"_", u"", true},
        {u"😀x", u"__", u"", true},
        {u"한", u"[가-힣]", u"", true},
        {u"a", u"[가-힣]", u"", false},
        {u"😃", u"[😀-😆]", u"", true},
        {u"😃", u"[^😀-😆]", u"", false},
        {u"e\u0301", u"_", u"", true},
        {u"a\U0001D167b", u"ab", u"", true},
        // The equivalences of the comparison
        {u"Straße", u"strasse", u"", true},
        {u"Straße", u"Stra_e", u"", true},
        {u"Strasse", u"Stra_e", u"", false},
        {u"Straße", u"%sse", u"", true},
        {u"Łódź", u"%odz", u"", true},
        {u"ﬁle", u"fi%", u"", true},
        {u"Æble", u"ae%", u"", true},
        {u"Œuvre complète", u"%OEUVRE%COMPLETE", u"", true},
        {u"Ａｂｃ", u"abc", u"", true},
        // Starts told on plain ASCII and those that need the fold, in one value
        {u"abcabd", u"%abd", u"", true},
        {u"Un été à Paris", u"%ETE A P%", u"", true},
        {u"cafe\u0301 noir", u"%café n%", u"", true},
        {u"caféx café noir", u"%cafe n%", u"", true},
        {u"a long text without the word", u"%missing%", u"", false},
    };
    for (const auto& c : cases) {
        const QString value = S(c.value), pattern = S(c.pattern), escape = S(c.escape);
        SCOPED_TRACE(Shown(value + QStringLiteral(" LIKE ") + pattern + QStringLiteral(" ESCAPE ") + escape));
        EXPECT_EQ(SqlLike(value, pattern, escape), c.matches);
        // An emoji is two UTF-16 units but one UCS-4 character, so the escape is taken from the
        // UCS-4 form. Zero stands for no escape.
        const char32_t esc = escape.isEmpty() ? 0 : char32_t(escape.toUcs4().first());
        // Compiled once and then used for both the UTF-16 and the UTF-8 form of the value, which
        // must give the answer SQL gave.
        const TextFold::LikePattern compiled(pattern, esc);
        EXPECT_EQ(compiled.Matches(value), c.matches);
        const QByteArray utf8 = value.toUtf8();
        EXPECT_EQ(compiled.MatchesUtf8(utf8.constData(), int(utf8.size())), c.matches);
    }
}

TEST_F(TextFoldTest, LikeOverColumnsNullAndBadEscape)
{
    SqlStatement insert(Db, QStringLiteral("INSERT INTO t (name) VALUES (?1)"));
    for (const QVariant& name :
         {QVariant(S(u"Café")), QVariant(S(u"cafeteria")), QVariant(S(u"Tea")), QVariant()}) {
        // The last name is an invalid QVariant, which is bound as NULL.
        insert.Bind(1, name);
        insert.Exec();
    }
    SqlStatement count(Db, QStringLiteral("SELECT count(*) FROM t WHERE name LIKE ?1"));
    count.Bind(1, QStringLiteral("CAF%"));
    ASSERT_TRUE(count.Step());
    // "CAF%" finds Café and cafeteria through the fold; Tea does not begin with it.
    EXPECT_EQ(count.Int64(0), 2); // the NULL name matches nothing

    // The escape must be exactly one character: two are refused here and none in the next line.
    EXPECT_THROW(Db.QueryValue(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'xy'")), EDatabaseError);
    EXPECT_THROW(Db.QueryValue(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE ''")), EDatabaseError);
}

TEST_F(TextFoldTest, InvalidUtf8StaysDistinct)
{
    // Bytes that are not UTF-8 stand for themselves: different texts never become equal.
    const char a[] = "ab\xFF", b[] = "ab\xFE", c[] = "AB\xFF";
    // Neither 0xFF nor 0xFE can occur in UTF-8. Mapping both to one replacement character would
    // make these texts equal.
    EXPECT_NE(TextFold::CompareUtf8(a, 3, b, 3), 0);
    // The letters before the invalid byte are still folded.
    EXPECT_EQ(TextFold::CompareUtf8(a, 3, c, 3), 0);
    // 0xC3 alone is the first half of é; cut off like this it must not pass for the whole letter.
    EXPECT_NE(TextFold::CompareUtf8("\xC3", 1, "\xC3\xA9", 2), 0);
}

// The key of a text given in UTF-8, whole or its first bytes, is the key of the text it decodes to.
TEST_F(TextFoldTest, KeysOfUtf8TextsAreTheKeysOfTheirTexts)
{
    // The list mixes empty and blank texts, blanks inside and at the end, letters that fold to
    // two, and combining marks. The last text has its only letter outside ASCII after 200 plain
    // ones.
    const QStringList texts = {QString(),
                               S(u"   "),
                               S(u"Straße  "),
                               S(u"ab  c "),
                               S(u"abcdefg  "),
                               S(u"ＡＢＣ ﬁle"),
                               S(u"Æble, Øre"),
                               S(u"\u1100\u1161\u11A8 가"),
                               S(u"é\u0301e\u0301"),
                               S(u"😀 smile"),
                               S(u"Łódź Kraków"),
                               QString(200, QLatin1Char('x')) + S(u"é")};
    for (const QString& text : texts) {
        SCOPED_TRACE(Shown(text));
        const QByteArray utf8 = text.toUtf8();
        const QByteArray key = TextFold::Key(text);
        // The buffer starts with other bytes to show that the key is added behind them and does
        // not replace them.
        QByteArray appended("before");
        TextFold::AppendKeyUtf8(appended, utf8.constData(), int(utf8.size()));
        EXPECT_EQ(appended, QByteArray("before") + key);
        for (int capacity : {1, 3, 7, 8, 300}) {
            char prefix[300];
            // The result is the number of bytes written, at most the capacity. The prefix is taken
            // with that length and not as a string with an end mark. If the key is shorter than
            // the capacity, left() yields all of it and n must be the key's full length. The
            // buffer is as large as the greatest capacity tried.
            const int n = TextFold::KeyPrefixUtf8(utf8.constData(), int(utf8.size()), prefix, capacity);
            EXPECT_EQ(QByteArray(prefix, n), key.left(capacity)) << capacity;
        }
    }
}

// The search index holds lv_fold of each text and looks for the runs of a pattern's literals in it: a
// value like() matches must hold every run, in every case the fold treats specially.
TEST_F(TextFoldTest, EveryValueLikeMatchesHoldsThePatternsLiteralRunsInItsFold)
{
    const QString values[] = {
        S(u"Straße"), S(u"STRASSE"),       S(u"Æble grød"),   S(u"ﬁle ﬂow"),     S(u"Ｆｕｌｌ width"),
        S(u"Łódź "),  S(u"trailing  "),    S(u"soft­hyphen"), S(u"été"),         S(u"각 jamo"),
        S(u"한국어"), S(u"[bracket] 50%"), S(u"O'Brien's"),   S(u"plain ascii"),
    };
    const QString patterns[] = {
        S(u"%strasse%"), S(u"%ss%"),           S(u"%aeble%"),  S(u"%file%"),    S(u"%full%"),
        S(u"%lodz %"),   S(u"%ing  %"),        S(u"%softhy%"), S(u"%ete%"),     S(u"%각 ja%"),
        S(u"%한국%"),    S(u"%[[]br%"),        S(u"%50[%]%"),  S(u"%o'b_ien%"), S(u"%pl[a-c]in as%"),
        S(u"%gr_d%"),    S(u"%\u1100\u1161%"),
    };
    int matches = 0;
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        const QByteArray folded = TextFold::FoldUtf8(utf8.constData(), int(utf8.size()));
        // Folding the UTF-8 bytes must give the same text as folding the decoded string, since the
        // runs are looked for in this form.
        EXPECT_EQ(QString::fromUtf8(folded), TextFold::Fold(value, false)) << Shown(value);
        for (const QString& pattern : patterns) {
            const QByteArray p = pattern.toUtf8();
            const TextFold::LikePattern compiled =
                TextFold::LikePattern::FromUtf8(p.constData(), int(p.size()), 0);
            // A pattern that does not match says nothing about its runs, so the pair is passed
            // over.
            if (!compiled.MatchesUtf8(utf8.constData(), int(utf8.size())))
                continue;
            ++matches;
            // If a matching value lacked one of these runs, a search that looks for the runs first
            // would lose it.
            for (const std::u32string& run : compiled.LiteralRuns())
                EXPECT_TRUE(
                    QString::fromUtf8(folded).contains(QString::fromUcs4(run.data(), qsizetype(run.size()))))
                    << Shown(pattern) << " over " << Shown(value);
        }
    }
    // There are 14 values and 17 patterns, 238 pairs in all. Without this count the loops would
    // also pass if nothing matched and no run were ever checked.
    EXPECT_GE(matches, 14); // most patterns find their value

    // Runs end at wildcards and sets; an unclosed bracket is a literal.
    const auto runs = [](const char16_t* pattern) {
        QStringList out;
        for (const std::u32string& run : TextFold::LikePattern(S(pattern)).LiteralRuns())
            out.append(QString::fromUcs4(run.data(), qsizetype(run.size())));
        return out;
    };
    // The underscore ends "ab", the set ends "cd", and the rest gives "ef". The runs come back
    // folded, in the order of the pattern.
    EXPECT_EQ(runs(u"%Ab_Cd[x-y]ÉF%"), (QStringList{S(u"ab"), S(u"cd"), S(u"ef")}));
    // ß becomes "ss", and the bracket without an end does not split the run, so everything between
    // the percent signs is one piece.
    EXPECT_EQ(runs(u"%ß[ab%"), QStringList{S(u"ss[ab")});
    // Wildcards alone leave no run at all, not an empty one.
    EXPECT_EQ(runs(u"%_%"), QStringList{});
    // A null pointer with length 0 is accepted as an empty text.
    EXPECT_TRUE(TextFold::FoldUtf8(nullptr, 0).isEmpty());
}
} // namespace
