#include "db/TextFold.h"

#include "db/FoldTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace TextFold {
namespace {
using namespace Table;

constexpr char32_t Blank = U' ';

constexpr std::array<unsigned char, 128> MakeLowerAscii()
{
    std::array<unsigned char, 128> table{};
    for (unsigned c = 0; c < 128; ++c)
        table[c] = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    return table;
}
constexpr std::array<unsigned char, 128> LowerAscii = MakeLowerAscii();

// --- sources of code points ----------------------------------------------------------------------------

// UTF-8 as SQLite keeps it. A byte that does not begin a valid sequence reads as U+DC00 plus the byte.
struct Utf8Source
{
    const unsigned char* p;
    const unsigned char* end;

    bool AtEnd() const { return p == end; }
    char32_t Next()
    {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            return b;
        }
        return NextMultiByte();
    }
    char32_t NextMultiByte()
    {
        const unsigned char b = *p;
        int more;
        char32_t cp, lowest;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, cp = b & 0x1F, lowest = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, cp = b & 0x0F, lowest = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, cp = b & 0x07, lowest = 0x10000;
        } else {
            ++p;
            return 0xDC00 + b;
        }
        if (end - p <= more) {
            ++p;
            return 0xDC00 + b;
        }
        for (int i = 1; i <= more; ++i) {
            const unsigned char c = p[i];
            if ((c & 0xC0) != 0x80) {
                ++p;
                return 0xDC00 + b;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++p;
            return 0xDC00 + b;
        }
        p += more + 1;
        return cp;
    }
    // Moves to the next byte that may begin a character whose fold holds the character of the mask.
    void SkipTo(const std::array<std::uint32_t, 8>& mask)
    {
        while (p != end && !((mask[*p >> 5] >> (*p & 31)) & 1u))
            ++p;
    }
};

// UTF-16 as QString keeps it; a lone surrogate reads as itself.
struct Utf16Source
{
    const char16_t* p;
    const char16_t* end;

    bool AtEnd() const { return p == end; }
    char32_t Next()
    {
        const char16_t u = *p++;
        if (u < 0xD800 || u > 0xDFFF)
            return u;
        if (u <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF)
            return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        return u;
    }
    void SkipTo(const std::array<std::uint32_t, 8>& mask)
    {
        while (p != end && *p < 0x80 && !((mask[*p >> 5] >> (*p & 31)) & 1u))
            ++p;
    }
};

struct Utf32Source
{
    const char32_t* p;
    const char32_t* end;

    bool AtEnd() const { return p == end; }
    char32_t Next() { return *p++; }
};

Utf8Source SourceOf(const char* text, int length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    return Utf8Source{p, p + std::max(length, 0)};
}

Utf16Source SourceOf(QStringView text)
{
    return Utf16Source{text.utf16(), text.utf16() + text.size()};
}

// --- the folded stream --------------------------------------------------------------------------------

constexpr bool IsLeadingJamo(char32_t cp)
{
    return cp >= 0x1100 && cp <= 0x1112;
}
constexpr bool IsVowelJamo(char32_t cp)
{
    return cp >= 0x1161 && cp <= 0x1175;
}
constexpr bool IsTrailingJamo(char32_t cp)
{
    return cp >= 0x11A8 && cp <= 0x11C2;
}
constexpr bool IsLvSyllable(char32_t cp)
{
    return cp >= 0xAC00 && cp <= 0xD7A3 && (cp - 0xAC00) % 28 == 0;
}

// The folded code points of a text, one at a time. A copy remembers its position, so matching can
// come back to it. Starts tells whether a code point begins a character of the text (the second "s"
// of "ß" does not).
template <class Source> class Folder
{
public:
    explicit Folder(Source source) : FSource(source) {}

    bool Next(char32_t& cp, bool& starts)
    {
        if (!Raw(cp, starts))
            return false;
        if (IsLeadingJamo(cp) || IsLvSyllable(cp)) [[unlikely]]
            Compose(cp);
        return true;
    }
    bool AtEnd() const
    {
        Folder copy = *this;
        char32_t cp;
        bool starts;
        return !copy.Next(cp, starts);
    }
    // Whether the next code point begins a character of the text (nothing is half read).
    bool AtBoundary() const { return !FHeld && FPending == FPendingEnd; }
    Source& Raw() { return FSource; }

private:
    bool Raw(char32_t& cp, bool& starts)
    {
        if (FHeld) [[unlikely]] {
            FHeld = false;
            cp = FHeldCp;
            starts = FHeldStarts;
            return true;
        }
        if (FPending != FPendingEnd) {
            cp = *FPending++;
            starts = false;
            return true;
        }
        for (;;) {
            if (FSource.AtEnd())
                return false;
            const char32_t raw = FSource.Next();
            starts = true;
            if (raw < 0x80) {
                cp = LowerAscii[raw];
                return true;
            }
            const std::uint32_t entry = EntryOf(raw);
            if (!(entry & ExpansionFlag)) {
                cp = char32_t(raw + entry - SingleBias);
                return true;
            }
            const std::uint32_t length = (entry >> 24) & 0x7F;
            if (length == 0)
                continue; // folds to nothing
            const char32_t* expansion = Expansions + (entry & 0xFFFFFF);
            cp = expansion[0];
            FPending = expansion + 1;
            FPendingEnd = expansion + length;
            return true;
        }
    }
    // Leading consonant + vowel (+ trailing consonant) make one syllable.
    void Compose(char32_t& cp)
    {
        char32_t next;
        bool nextStarts;
        if (IsLeadingJamo(cp)) {
            if (!Raw(next, nextStarts))
                return;
            if (!IsVowelJamo(next)) {
                Hold(next, nextStarts);
                return;
            }
            cp = 0xAC00 + ((cp - 0x1100) * 21 + (next - 0x1161)) * 28;
        }
        if (!Raw(next, nextStarts))
            return;
        if (IsTrailingJamo(next))
            cp += next - 0x11A7;
        else
            Hold(next, nextStarts);
    }
    void Hold(char32_t cp, bool starts)
    {
        FHeld = true;
        FHeldCp = cp;
        FHeldStarts = starts;
    }

    Source FSource;
    const char32_t* FPending = nullptr;
    const char32_t* FPendingEnd = nullptr;
    char32_t FHeldCp = 0;
    bool FHeld = false;
    bool FHeldStarts = false;
};

template <class Source> Folder<Source> FolderOf(Source source)
{
    return Folder<Source>(source);
}

template <class F> bool RestIsBlank(F folder)
{
    char32_t cp;
    bool starts;
    while (folder.Next(cp, starts))
        if (cp != Blank)
            return false;
    return true;
}

// Compares two folded streams, trailing blanks left out.
template <class A, class B> int CompareFolded(A a, B b)
{
    for (;;) {
        char32_t x, y;
        bool sx, sy;
        const bool hasX = a.Next(x, sx);
        const bool hasY = b.Next(y, sy);
        if (hasX && hasY) {
            if (x == y)
                continue;
            if (x == Blank && RestIsBlank(a))
                return -1;
            if (y == Blank && RestIsBlank(b))
                return 1;
            return x < y ? -1 : 1;
        }
        if (!hasX && !hasY)
            return 0;
        if (!hasX)
            return (y == Blank && RestIsBlank(b)) ? 0 : -1;
        return (x == Blank && RestIsBlank(a)) ? 0 : 1;
    }
}

char* PutUtf8(char* out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// The bytes (UTF-8) or units (UTF-16) that may begin a character whose fold holds ch.
std::array<std::uint32_t, 8> CandidatesOf(char32_t ch)
{
    std::array<std::uint32_t, 8> mask{};
    if (ch >= 0x80) {
        for (int k = 4; k < 8; ++k)
            mask[size_t(k)] = ~0u; // every byte from 0x80 on
        return mask;
    }
    for (size_t k = 0; k < 8; ++k)
        mask[k] = AsciiLeadBytes[ch][k];
    const auto mark = [&mask](unsigned c) { mask[c >> 5] |= 1u << (c & 31); };
    for (unsigned c = 0; c < 128; ++c)
        if (LowerAscii[c] == ch)
            mark(c);
    return mask;
}

// The first folded code point of one character; false when it folds to nothing.
bool FoldOne(char32_t raw, char32_t& folded)
{
    const char32_t text[1] = {raw};
    bool starts;
    return FolderOf(Utf32Source{text, text + 1}).Next(folded, starts);
}
} // namespace

// --- folds and keys ------------------------------------------------------------------------------------

QString Fold(QStringView text, bool trimTrailingBlanks)
{
    QString folded;
    folded.reserve(text.size());
    auto folder = FolderOf(SourceOf(text));
    char32_t cp;
    bool starts;
    while (folder.Next(cp, starts)) {
        if (QChar::requiresSurrogates(cp)) {
            folded.append(QChar(QChar::highSurrogate(cp)));
            folded.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            folded.append(QChar(char16_t(cp)));
        }
    }
    if (trimTrailingBlanks) {
        qsizetype length = folded.size();
        while (length > 0 && folded.at(length - 1).unicode() == Blank)
            --length;
        folded.truncate(length);
    }
    return folded;
}

void AppendKey(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    out.reserve(start + n + 8);
    out.resize(start + n);
    char* ascii = out.data() + start;
    const char16_t* units = text.utf16();
    qsizetype i = 0;
    for (; i < n && units[i] < 0x80; ++i)
        ascii[i] = char(LowerAscii[units[i]]);
    out.resize(start + i);
    if (i < n) {
        // The rest through the table, a buffer at a time.
        char buffer[256];
        char* put = buffer;
        auto folder = FolderOf(Utf16Source{units + i, units + n});
        char32_t cp;
        bool starts;
        while (folder.Next(cp, starts)) {
            if (put + 4 > buffer + sizeof buffer) {
                out.append(buffer, put - buffer);
                put = buffer;
            }
            put = PutUtf8(put, cp);
        }
        out.append(buffer, put - buffer);
    }
    qsizetype length = out.size();
    while (length > start && out.at(length - 1) == ' ')
        --length;
    out.truncate(length);
}

QByteArray Key(QStringView text)
{
    QByteArray key;
    AppendKey(key, text);
    return key;
}

// --- comparison ----------------------------------------------------------------------------------------

int Compare(QStringView a, QStringView b)
{
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    // The equal ASCII start needs no table; the rest (and any difference) goes through the streams.
    for (; i < common; ++i) {
        const char16_t x = pa[i], y = pb[i];
        if ((x | y) >= 0x80 || LowerAscii[x] != LowerAscii[y])
            break;
    }
    return CompareFolded(FolderOf(Utf16Source{pa + i, pa + a.size()}),
                         FolderOf(Utf16Source{pb + i, pb + b.size()}));
}

int CompareUtf8(const char* a, int lengthA, const char* b, int lengthB)
{
    const Utf8Source sa = SourceOf(a, lengthA);
    const Utf8Source sb = SourceOf(b, lengthB);
    const qsizetype common = std::min(sa.end - sa.p, sb.end - sb.p);
    qsizetype i = 0;
    for (; i < common; ++i) {
        const unsigned char x = sa.p[i], y = sb.p[i];
        if ((x | y) >= 0x80 || LowerAscii[x] != LowerAscii[y])
            break;
    }
    return CompareFolded(FolderOf(Utf8Source{sa.p + i, sa.end}), FolderOf(Utf8Source{sb.p + i, sb.end}));
}

// --- LIKE ----------------------------------------------------------------------------------------------

bool Like(QStringView pattern, QStringView value, QChar escape)
{
    return LikePattern(pattern, escape).Matches(value);
}

LikePattern::LikePattern(QStringView pattern, QChar escape) : LikePattern(pattern, char32_t(escape.unicode()))
{
}

LikePattern::LikePattern(QStringView pattern, char32_t escape) : FEscape(escape)
{
    Compile(SourceOf(pattern));
}

LikePattern LikePattern::FromUtf8(const char* pattern, int length, char32_t escape)
{
    LikePattern compiled;
    compiled.FEscape = escape;
    compiled.Compile(SourceOf(pattern, length));
    return compiled;
}

template <class Source> void LikePattern::Compile(Source pattern)
{
    std::u32string raw;
    while (!pattern.AtEnd())
        raw.push_back(pattern.Next());
    const size_t n = raw.size();
    const auto isEscape = [this, &raw, n](size_t i) {
        return FEscape != 0 && raw[i] == FEscape && i + 1 < n;
    };

    // A run of literal characters is folded as a whole, so that conjoining jamo compose as in the value.
    std::u32string literal;
    const auto flush = [&]() {
        auto folder = FolderOf(Utf32Source{literal.data(), literal.data() + literal.size()});
        char32_t cp;
        bool starts;
        while (folder.Next(cp, starts)) {
            Token token;
            token.ch = cp;
            FTokens.push_back(token);
        }
        literal.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        const char32_t ch = raw[i];
        if (isEscape(i)) {
            literal.push_back(raw[++i]);
        } else if (ch == U'%') {
            flush();
            if (FTokens.empty() || FTokens.back().kind != Token::AnyRun) {
                Token token;
                token.kind = Token::AnyRun;
                FTokens.push_back(token);
            }
        } else if (ch == U'_') {
            flush();
            Token token;
            token.kind = Token::AnyOne;
            FTokens.push_back(token);
        } else if (ch == U'[') {
            // A set runs to the next ']'; without one the '[' is an ordinary character.
            Token set;
            set.kind = Token::Set;
            set.first = std::uint32_t(FRanges.size());
            size_t j = i + 1;
            if (j < n && raw[j] == U'^') {
                set.negated = true;
                ++j;
            }
            bool closed = false;
            for (; j < n; ++j) {
                char32_t first = raw[j];
                if (first == U']') {
                    closed = true;
                    break;
                }
                if (isEscape(j))
                    first = raw[++j];
                char32_t last = first;
                if (j + 2 < n && raw[j + 1] == U'-' && raw[j + 2] != U']') {
                    last = raw[j + 2];
                    j += 2;
                }
                char32_t low, high;
                if (FoldOne(first, low) && FoldOne(last, high))
                    FRanges.push_back(Range{std::min(low, high), std::max(low, high)});
            }
            if (!closed) {
                FRanges.resize(set.first);
                literal.push_back(ch);
                continue;
            }
            flush();
            set.count = std::uint32_t(FRanges.size()) - set.first;
            FTokens.push_back(set);
            i = j;
        } else {
            literal.push_back(ch);
        }
    }
    flush();
}

bool LikePattern::InSet(const Token& token, char32_t ch) const
{
    bool in = false;
    for (std::uint32_t k = token.first; k < token.first + token.count; ++k)
        if (ch >= FRanges[k].low && ch <= FRanges[k].high) {
            in = true;
            break;
        }
    return in != token.negated;
}

// Matching with one point to come back to, the last %: every other token takes a determined part of the
// value (a literal one folded code point, _ and a set the rest of one character), so the leftmost match of
// each part between two % is the best one.
template <class F> bool LikePattern::Match(F text) const
{
    const size_t n = FTokens.size();
    size_t t = 0;
    bool hasRun = false;
    size_t runToken = 0;
    F runText = text;
    std::array<std::uint32_t, 8> candidates{};
    bool seekLiteral = false;

    // The rest of a character of the value (the code points that do not begin one).
    const auto skipRest = [](F& folder) {
        for (;;) {
            F copy = folder;
            char32_t cp;
            bool starts;
            if (!copy.Next(cp, starts) || starts)
                return;
            folder = copy;
        }
    };
    // After a %, moves ahead to where the literal that follows it can match; false when it cannot.
    const auto seek = [&](F& folder) {
        if (!seekLiteral)
            return true;
        const char32_t literal = FTokens[runToken].ch;
        for (;;) {
            if (folder.AtBoundary())
                folder.Raw().SkipTo(candidates);
            F copy = folder;
            char32_t cp;
            bool starts;
            if (!copy.Next(cp, starts))
                return false;
            if (cp == literal)
                return true;
            folder = copy;
        }
    };

    for (;;) {
        if (t < n) {
            const Token& token = FTokens[t];
            if (token.kind == Token::AnyRun) {
                runToken = ++t;
                if (t == n)
                    return true; // a % at the end takes whatever is left
                hasRun = true;
                seekLiteral = FTokens[t].kind == Token::Literal;
                if (seekLiteral)
                    candidates = CandidatesOf(FTokens[t].ch);
                if (!seek(text))
                    return false;
                runText = text;
                continue;
            }
            char32_t cp;
            bool starts;
            if (text.Next(cp, starts)) {
                bool matched = true;
                if (token.kind == Token::Literal) {
                    matched = cp == token.ch;
                } else {
                    matched = token.kind == Token::AnyOne || InSet(token, cp);
                    if (matched)
                        skipRest(text);
                }
                if (matched) {
                    ++t;
                    continue;
                }
            }
        } else if (text.AtEnd()) {
            return true;
        }
        // No match here: the last % takes one more code point.
        if (!hasRun)
            return false;
        char32_t cp;
        bool starts;
        if (!runText.Next(cp, starts) || !seek(runText))
            return false;
        text = runText;
        t = runToken;
    }
}

bool LikePattern::Matches(QStringView value) const
{
    return Match(FolderOf(SourceOf(value)));
}

bool LikePattern::MatchesUtf8(const char* value, int length) const
{
    return Match(FolderOf(SourceOf(value, length)));
}
} // namespace TextFold
