#include "db/TextFold.h"

#include "db/FoldTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
using Candidates = LikePattern::Candidates;

// --- sources of code points ----------------------------------------------------------------------------

// At a character that begins a run of ASCII literals: the run's length when the text holds it there in
// ASCII, -1 when an ASCII character (or the end) shows it does not, 0 when a character beyond ASCII
// leaves it to the folded comparison.
template <class Unit, class Token>
int AsciiRun(const Unit* p, const Unit* end, const Token* tokens, std::uint32_t count)
{
    for (std::uint32_t k = 0; k < count; ++k) {
        if (p + k == end)
            return -1;
        const auto c = p[k];
        if (c >= 0x80)
            return 0;
        if (LowerAscii[c] != tokens[k].ch)
            return -1;
    }
    return int(count);
}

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
    template <class Token> int QuickRun(const Token* tokens, std::uint32_t count) const
    {
        return AsciiRun(p, end, tokens, count);
    }
    // Moves to the next byte that may begin a character whose fold holds the literal, sixteen bytes at a
    // time where the processor allows.
    void SkipTo(const Candidates& c)
    {
#if defined(__SSE2__)
        const __m128i a = _mm_set1_epi8(char(c.Ascii[0]));
        const __m128i b = _mm_set1_epi8(char(c.Ascii[1]));
        const __m128i belowLead = _mm_set1_epi8(char(0xBF)); // signed: continuation bytes are below
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // The high bit of each byte: equal to either letter, or a byte that begins a character
            // beyond ASCII (0xC0 or more: above 0xBF when signed, and negative).
            const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(v, belowLead), v);
            unsigned bits = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)), lead)));
            while (bits) {
                const int k = std::countr_zero(bits);
                if (c.Has(p[k])) {
                    p += k;
                    return;
                }
                bits &= bits - 1;
            }
            p += 16;
        }
#endif
        while (p != end && !c.Has(*p))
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
    void SkipTo(const Candidates& c)
    {
        while (p != end && *p < 0x80 && !c.Has(*p))
            ++p;
    }
    template <class Token> int QuickRun(const Token* tokens, std::uint32_t count) const
    {
        return AsciiRun(p, end, tokens, count);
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
        char32_t x = 0, y = 0;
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

Candidates CandidatesOf(char32_t ch)
{
    Candidates c;
    if (ch >= 0x80) {
        for (size_t k = 4; k < 8; ++k)
            c.Mask[k] = ~0u; // every byte from 0x80 on
        return c;
    }
    for (size_t k = 0; k < 8; ++k)
        c.Mask[k] = AsciiLeadBytes[ch][k];
    int letters = 0;
    for (unsigned u = 0; u < 128; ++u)
        if (LowerAscii[u] == ch) {
            c.Mask[u >> 5] |= 1u << (u & 31);
            c.Ascii[letters++] = static_cast<unsigned char>(u);
        }
    if (letters == 1)
        c.Ascii[1] = c.Ascii[0];
    return c;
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

QByteArray FoldUtf8(const char* text, int length)
{
    QByteArray out;
    out.reserve(length);
    const Utf8Source source = SourceOf(text, length);
    // The ASCII start needs no table lookup beyond the letters.
    const unsigned char* p = source.p;
    while (p != source.end && *p < 0x80)
        out.append(char(LowerAscii[*p++]));
    if (p == source.end)
        return out;
    auto folder = FolderOf(Utf8Source{p, source.end});
    char32_t cp;
    bool starts;
    char buffer[4];
    while (folder.Next(cp, starts)) {
        if (cp < 0x80)
            out.append(char(cp));
        else
            out.append(buffer, PutUtf8(buffer, cp) - buffer);
    }
    return out;
}

void AppendKey(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    const char16_t* units = text.utf16();
    // Room for three bytes a unit, which every character takes at most unless it expands.
    qsizetype room = start + 3 * n + 16;
    out.resize(room);
    qsizetype at = start;
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = units[i];
        if (u < 0x80) {
            out.data()[at++] = char(LowerAscii[u]);
            ++i;
            continue;
        }
        const qsizetype from = i;
        char32_t cp = u;
        ++i;
        if (u >= 0xD800 && u <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
            cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i++]) - 0xDC00);
        const std::uint32_t entry = EntryOf(cp);
        const char32_t* folded;
        std::uint32_t length;
        char32_t single;
        if (!(entry & ExpansionFlag)) {
            single = char32_t(cp + entry - SingleBias);
            folded = &single;
            length = 1;
        } else {
            folded = Expansions + (entry & 0xFFFFFF);
            length = (entry >> 24) & 0x7F;
        }
        bool composes = false;
        for (std::uint32_t k = 0; k < length; ++k)
            composes = composes || IsLeadingJamo(folded[k]) || IsLvSyllable(folded[k]);
        if (composes) {
            // Hangul to compose: the rest through the folded stream.
            i = from;
            break;
        }
        const qsizetype need = at + 4 * qsizetype(length) + 3 * (n - i) + 16;
        if (need > room) {
            room = std::max(need, 2 * room);
            out.resize(room);
        }
        char* put = out.data() + at;
        for (std::uint32_t k = 0; k < length; ++k)
            put = PutUtf8(put, folded[k]);
        at = put - out.data();
    }
    out.resize(at);
    if (i < n) {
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

void AppendKeyUtf8(QByteArray& out, const char* text, int length)
{
    const qsizetype start = out.size();
    const Utf8Source source = SourceOf(text, length);
    const unsigned char* p = source.p;
    // Room for the whole text at once; a fold outgrows it only by expanding letters, which go below.
    out.resize(start + qsizetype(source.end - p) + 16);
    char* const base = out.data();
    char* put = base + start;
    while (p != source.end && *p < 0x80)
        *put++ = char(LowerAscii[*p++]);
    qsizetype at = put - base;
    if (p != source.end) {
        out.resize(at);
        char buffer[256];
        char* next = buffer;
        auto folder = FolderOf(Utf8Source{p, source.end});
        char32_t cp;
        bool starts;
        while (folder.Next(cp, starts)) {
            if (next + 4 > buffer + sizeof buffer) {
                out.append(buffer, next - buffer);
                next = buffer;
            }
            next = PutUtf8(next, cp);
        }
        out.append(buffer, next - buffer);
        at = out.size();
    }
    const char* data = out.constData();
    while (at > start && data[at - 1] == ' ')
        --at;
    out.resize(at);
}

int KeyPrefixUtf8(const char* text, int length, char* out, int capacity)
{
    // The key is the fold without its trailing blanks: the first capacity bytes of the fold are the
    // key's once a byte that is no blank follows at capacity - 1 or later.
    int produced = 0;  // bytes of the fold so far
    int keyLength = 0; // the fold's length up to its last byte that is no blank
    const Utf8Source source = SourceOf(text, length);
    const unsigned char* p = source.p;
    const auto put = [&](const char* bytes, int n) {
        for (int k = 0; k < n; ++k) {
            if (produced < capacity)
                out[produced] = bytes[k];
            ++produced;
            if (bytes[k] != ' ')
                keyLength = produced;
        }
        return keyLength >= capacity;
    };
    while (p != source.end && *p < 0x80) {
        const char c = char(LowerAscii[*p++]);
        if (put(&c, 1))
            return capacity;
    }
    if (p != source.end) {
        auto folder = FolderOf(Utf8Source{p, source.end});
        char32_t cp;
        bool starts;
        char buffer[4];
        while (folder.Next(cp, starts))
            if (put(buffer, int(PutUtf8(buffer, cp) - buffer)))
                return capacity;
    }
    return std::min(keyLength, capacity);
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
    // Where a literal that follows a % may begin in a value: the search for it skips the rest.
    for (size_t t = 1; t < FTokens.size(); ++t)
        if (FTokens[t].kind == Token::Literal && FTokens[t - 1].kind == Token::AnyRun) {
            FTokens[t].first = std::uint32_t(FCandidates.size());
            FCandidates.push_back(CandidatesOf(FTokens[t].ch));
            for (size_t k = t;
                 k < FTokens.size() && FTokens[k].kind == Token::Literal && FTokens[k].ch < 0x80; ++k)
                ++FTokens[t].run;
        }
}

std::vector<std::u32string> LikePattern::LiteralRuns() const
{
    std::vector<std::u32string> runs;
    bool inRun = false;
    for (const Token& token : FTokens) {
        if (token.kind != Token::Literal) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.emplace_back();
        runs.back().push_back(token.ch);
        inRun = true;
    }
    return runs;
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
    const Candidates* candidates = nullptr;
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
        const Token& first = FTokens[runToken];
        const char32_t literal = first.ch;
        for (;;) {
            if (folder.AtBoundary()) {
                auto& raw = folder.Raw();
                raw.SkipTo(*candidates);
                // Most starts are told on the raw ASCII text, without folding.
                const int quick = (first.run > 1 && !raw.AtEnd()) ? raw.QuickRun(&first, first.run) : 0;
                if (quick > 0)
                    return true;
                if (quick < 0) {
                    ++raw.p;
                    continue;
                }
            }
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
                    candidates = &FCandidates[FTokens[t].first];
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
