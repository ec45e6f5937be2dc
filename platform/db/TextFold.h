#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// The comparison of every name and text of the database: letter case and accents ignored
// (Unicode canonical decomposition, combining marks dropped, case folded), trailing blanks ignored.
// The collation LV_CI_AI and like() are built on it, and so are in-memory comparisons.
namespace TextFold {
// The folded form of a text; trailing blanks are removed when trimTrailingBlanks is set.
QString Fold(QStringView text, bool trimTrailingBlanks = true);
// <0, 0, >0 as the folded texts compare; no allocation when both are ASCII.
int Compare(QStringView a, QStringView b);
int CompareUtf8(const char* a, int lengthA, const char* b, int lengthB);
inline bool Same(QStringView a, QStringView b)
{
    return Compare(a, b) == 0;
}

// T-SQL LIKE: % any run, _ one character, [abc], [a-c], [^x]; escape makes the next character literal.
// Case and accents are ignored as in Compare.
bool Like(QStringView pattern, QStringView value, QChar escape = QChar());

// A LIKE pattern compiled once and matched against many values (like() keeps one per statement).
class LikePattern final
{
public:
    LikePattern(QStringView pattern, QChar escape = QChar());
    bool Matches(QStringView value) const;
    bool MatchesUtf8(const char* value, int length) const; // no allocation for ASCII values
    QChar Escape() const noexcept { return FEscape; }

    struct Token
    {
        enum Kind : unsigned char
        {
            Literal,
            AnyOne,
            AnyRun,
            Set
        } kind = Literal;
        bool negated = false;
        char16_t ch = 0;
        std::vector<std::pair<char16_t, char16_t>> ranges; // of a set
    };

private:
    template <class Text> bool Match(const Text& text, qsizetype length) const;
    bool TokenMatches(const Token& token, char16_t ch) const;

    std::vector<Token> FTokens;
    QChar FEscape;
};
} // namespace TextFold
