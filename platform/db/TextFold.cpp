#include "db/TextFold.h"

namespace TextFold {
namespace {
constexpr char16_t Blank = u' ';

bool IsAscii(QStringView text)
{
    for (QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

bool IsAsciiUtf8(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

constexpr char16_t LowerAscii(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') ? char16_t(ch + 32) : ch;
}

qsizetype TrimmedLength(const QString& text, qsizetype length)
{
    while (length > 0 && text[length - 1].unicode() == Blank)
        --length;
    return length;
}

template <class Text> qsizetype TrimmedLength(const Text& text, qsizetype length)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

// Compares two ASCII texts as their folds compare, without building the folds.
template <class TextA, class TextB>
int CompareAscii(const TextA& a, qsizetype lengthA, const TextB& b, qsizetype lengthB)
{
    lengthA = TrimmedLength(a, lengthA);
    lengthB = TrimmedLength(b, lengthB);
    const qsizetype common = std::min(lengthA, lengthB);
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = LowerAscii(char16_t(static_cast<unsigned char>(a[i])));
        const char16_t cb = LowerAscii(char16_t(static_cast<unsigned char>(b[i])));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

struct Latin1View
{
    QStringView text;
    char operator[](qsizetype i) const { return char(text[i].unicode()); }
};
} // namespace

QString Fold(QStringView text, bool trimTrailingBlanks)
{
    QString folded;
    if (IsAscii(text)) {
        folded.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            folded[i] = QChar(LowerAscii(text[i].unicode()));
    } else {
        const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
        folded.reserve(decomposed.size());
        for (QChar ch : decomposed) {
            const QChar::Category category = ch.category();
            if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                category == QChar::Mark_Enclosing)
                continue;
            folded.append(ch);
        }
        folded = folded.toCaseFolded();
    }
    if (trimTrailingBlanks)
        folded.truncate(TrimmedLength(folded, folded.size()));
    return folded;
}

int Compare(QStringView a, QStringView b)
{
    if (IsAscii(a) && IsAscii(b))
        return CompareAscii(Latin1View{a}, a.size(), Latin1View{b}, b.size());
    const int result = Fold(a).compare(Fold(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CompareUtf8(const char* a, int lengthA, const char* b, int lengthB)
{
    if (IsAsciiUtf8(a, lengthA) && IsAsciiUtf8(b, lengthB))
        return CompareAscii(a, lengthA, b, lengthB);
    return Compare(QString::fromUtf8(a, lengthA), QString::fromUtf8(b, lengthB));
}

bool Like(QStringView pattern, QStringView value, QChar escape)
{
    return LikePattern(pattern, escape).Matches(value);
}

// --- LikePattern -------------------------------------------------------------------------------------

LikePattern::LikePattern(QStringView pattern, QChar escape) : FEscape(escape)
{
    const QString folded = Fold(pattern, false);
    const QString foldedEscape = escape.isNull() ? QString() : Fold(QStringView(&escape, 1), false);
    const char16_t esc = foldedEscape.isEmpty() ? 0 : foldedEscape.at(0).unicode();
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = folded[i].unicode();
        Token token;
        if (esc && ch == esc && i + 1 < n) {
            token.ch = folded[++i].unicode();
        } else if (ch == u'%') {
            if (!FTokens.empty() && FTokens.back().kind == Token::AnyRun)
                continue;
            token.kind = Token::AnyRun;
        } else if (ch == u'_') {
            token.kind = Token::AnyOne;
        } else if (ch == u'[') {
            // A set runs to the next ']'; without one the '[' is an ordinary character.
            qsizetype j = i + 1;
            Token set;
            set.kind = Token::Set;
            if (j < n && folded[j] == u'^') {
                set.negated = true;
                ++j;
            }
            bool closed = false;
            while (j < n) {
                char16_t first = folded[j].unicode();
                if (first == u']') {
                    closed = true;
                    break;
                }
                if (esc && first == esc && j + 1 < n)
                    first = folded[++j].unicode();
                char16_t last = first;
                if (j + 2 < n && folded[j + 1] == u'-' && folded[j + 2] != u']') {
                    last = folded[j + 2].unicode();
                    j += 2;
                }
                set.ranges.emplace_back(std::min(first, last), std::max(first, last));
                ++j;
            }
            if (closed) {
                FTokens.push_back(std::move(set));
                i = j;
                continue;
            }
            token.ch = ch;
        } else {
            token.ch = ch;
        }
        FTokens.push_back(std::move(token));
    }
}

bool LikePattern::TokenMatches(const Token& token, char16_t ch) const
{
    switch (token.kind) {
    case Token::Literal:
        return token.ch == ch;
    case Token::AnyOne:
        return true;
    case Token::Set: {
        bool inSet = false;
        for (const auto& [low, high] : token.ranges)
            if (ch >= low && ch <= high) {
                inSet = true;
                break;
            }
        return inSet != token.negated;
    }
    case Token::AnyRun:
        break;
    }
    return false;
}

// Wildcard matching with one backtracking point: every token but % takes exactly one character.
template <class Text> bool LikePattern::Match(const Text& text, qsizetype length) const
{
    const qsizetype tokens = qsizetype(FTokens.size());
    qsizetype t = 0, i = 0, starToken = -1, starText = 0;
    while (i < length) {
        if (t < tokens && FTokens[size_t(t)].kind == Token::AnyRun) {
            starToken = t++;
            starText = i;
        } else if (t < tokens && TokenMatches(FTokens[size_t(t)], text(i))) {
            ++t;
            ++i;
        } else if (starToken >= 0) {
            t = starToken + 1;
            i = ++starText;
        } else {
            return false;
        }
    }
    while (t < tokens && FTokens[size_t(t)].kind == Token::AnyRun)
        ++t;
    return t == tokens;
}

bool LikePattern::Matches(QStringView value) const
{
    const QString folded = Fold(value, false);
    return Match([&folded](qsizetype i) { return folded[i].unicode(); }, folded.size());
}

bool LikePattern::MatchesUtf8(const char* value, int length) const
{
    if (IsAsciiUtf8(value, length))
        return Match(
            [value](qsizetype i) { return LowerAscii(char16_t(static_cast<unsigned char>(value[i]))); },
            length);
    return Matches(QString::fromUtf8(value, length));
}
} // namespace TextFold
