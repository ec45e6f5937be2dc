#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The comparison of every name and text of the database, as a comparison at primary strength sees
// it: letter case, accents and other marks, width and ligatures are ignored ("Straße" = "STRASSE",
// "Æble" = "aeble", "Łódź" = "Lodz", "Ａ" = "A", "ﬁle" = "file"), and trailing blanks are too.
//
// Every character folds through one table, derived from ICU's root collation when the program is
// built: to the plain lower-case letters of its primary weights, to nothing when it has none (a
// combining accent, a soft hyphen). Hangul syllables stay whole, and conjoining jamo are composed into
// syllables. Folded texts compare by code point, so letters with accents sort with their base letters.
// The collation LV_CI_AI, like(), the in-memory record sets and every other comparison use this fold.
//
// Texts are read directly: UTF-16 (QStringView) or UTF-8 (the database's own), with no allocation on
// the way; ASCII takes a fast path. A byte that is not part of valid UTF-8 stands for itself, so two
// different texts never compare equal by accident.
namespace TextFold {
// The folded form of a text; trailing blanks are removed when trimTrailingBlanks is set.
QString Fold(QStringView text, bool trimTrailingBlanks = true);

// The sort key of a text: its fold in UTF-8 without trailing blanks. Keys compare bytewise (memcmp,
// the shorter first when one is the start of the other) exactly as Compare compares the texts.
QByteArray Key(QStringView text);
void AppendKey(QByteArray& out, QStringView text); // appends the key, allocating only to grow out
// The key of a text given in UTF-8, appended to out: the same bytes as Key of the text it decodes to.
void AppendKeyUtf8(QByteArray& out, const char* text, int length);
// The first bytes of the key of a text given in UTF-8, at most capacity of them, into out; answers
// how many (fewer than capacity only when the whole key is shorter). Folds only as far as it needs.
int KeyPrefixUtf8(const char* text, int length, char* out, int capacity);

// The folded stream of a text given in UTF-8, in UTF-8, trailing blanks kept: the very code points like()
// compares a pattern's literals with, so a value matches a pattern only when this fold of it holds each run
// of the pattern's literals (LikePattern::LiteralRuns). A byte that is not part of valid UTF-8 comes out as
// the code point it stands for (U+DC00 plus the byte), encoded as UTF-8 encodes it.
QByteArray FoldUtf8(const char* text, int length);

// <0, 0, >0 as the folded texts compare.
int Compare(QStringView a, QStringView b);
int CompareUtf8(const char* a, int lengthA, const char* b, int lengthB);
inline bool Same(QStringView a, QStringView b)
{
    return Compare(a, b) == 0;
}

// T-SQL LIKE: % any run, _ one character, [abc], [a-c], [^x]; the escape character makes the next one
// literal. Literals compare folded; _ and a set take one character of the value (a character that folds
// to several, as ß to "ss", is taken whole). The escape character is compared as given, not folded.
bool Like(QStringView pattern, QStringView value, QChar escape = QChar());

// A LIKE pattern compiled once and matched against many values (like() keeps one per statement).
class LikePattern final
{
public:
    explicit LikePattern(QStringView pattern, QChar escape = QChar());
    LikePattern(QStringView pattern, char32_t escape);
    // A pattern given in UTF-8, as the database passes it.
    static LikePattern FromUtf8(const char* pattern, int length, char32_t escape);

    bool Matches(QStringView value) const;
    bool MatchesUtf8(const char* value, int length) const;
    char32_t Escape() const noexcept { return FEscape; }
    // The runs of literals between the wildcards and sets, in pattern order, as folded code points: every
    // value the pattern matches holds each of them in its fold (FoldUtf8), uninterrupted.
    std::vector<std::u32string> LiteralRuns() const;

    // Where a literal that follows a % may begin in a value: the ASCII letters Ascii[0] and Ascii[1]
    // and the bytes (or UTF-16 units) from 0x80 on that Mask marks; the matcher skips to them.
    struct Candidates
    {
        std::array<std::uint32_t, 8> Mask{};
        unsigned char Ascii[2] = {0x80, 0x80};

        bool Has(unsigned c) const { return (Mask[c >> 5] >> (c & 31)) & 1u; }
    };

private:
    struct Token
    {
        enum Kind : std::uint8_t
        {
            Literal,
            AnyOne,
            AnyRun,
            Set
        } kind = Literal;
        bool negated = false;
        char32_t ch = 0;         // a literal, folded
        std::uint32_t run = 0;   // a literal after a %: how many ASCII literals begin here
        std::uint32_t first = 0; // a set: its ranges FRanges[first, first + count); a literal after a %:
        std::uint32_t count = 0; // the bytes where it may begin, FCandidates[first]
    };
    struct Range
    {
        char32_t low, high;
    };

    LikePattern() = default;
    template <class Source> void Compile(Source pattern);
    template <class Folder> bool Match(Folder text) const;
    bool InSet(const Token& token, char32_t ch) const;

    std::vector<Token> FTokens;
    std::vector<Range> FRanges;
    std::vector<Candidates> FCandidates;
    char32_t FEscape = 0;
};
} // namespace TextFold
