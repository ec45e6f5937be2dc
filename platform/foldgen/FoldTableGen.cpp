// Writes the per-code-point table of the text fold (platform/db/TextFold) as C++ source.
//
// The fold of a character is what a comparison at primary strength sees of it: the root collation of
// ICU tells, for every character, the sequence of its primary weights (letter case, accents, width and
// the like are weights of lower strength, so they vanish). Each primary weight is written as one
// representative character, the plain lower-case letter where there is one; a character whose weights
// are all ignorable at primary strength (a combining accent, a soft hyphen) folds to nothing. So "Ł"
// folds to "l", "Æ" to "ae", "ß" to "ss", "Ａ" to "a" and "ﬁ" to "fi".
//
// Exceptions: ASCII folds to its lower case (as the fast paths of the fold do), and Hangul syllables
// stay whole, so that a pattern character matches one syllable (the fold composes conjoining jamo).
//
// Usage: lorvane_foldgen OUTPUT.cpp
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
constexpr char32_t MaxCodePoint = 0x10FFFF;
constexpr int BlockShift = 6;
constexpr int BlockSize = 1 << BlockShift;
constexpr uint32_t SingleBias = 0x200000; // an entry below 2^31 is the folded code point minus cp plus this
constexpr uint32_t ExpansionFlag = 0x80000000u;

[[noreturn]] void Fail(const char* what, UErrorCode status)
{
    std::fprintf(stderr, "lorvane_foldgen: %s: %s\n", what, u_errorName(status));
    std::exit(1);
}

bool IsHangulSyllable(char32_t cp)
{
    return cp >= 0xAC00 && cp <= 0xD7A3;
}

bool Skipped(char32_t cp)
{
    return (cp >= 0xD800 && cp <= 0xDFFF) || u_charType(UChar32(cp)) == U_UNASSIGNED;
}

class Primaries
{
public:
    Primaries()
    {
        UErrorCode status = U_ZERO_ERROR;
        FCollator = ucol_open("", &status);
        if (U_FAILURE(status))
            Fail("ucol_open", status);
        ucol_setStrength(FCollator, UCOL_PRIMARY);
        FElements = ucol_openElements(FCollator, FText, 0, &status);
        if (U_FAILURE(status))
            Fail("ucol_openElements", status);
    }
    ~Primaries()
    {
        ucol_closeElements(FElements);
        ucol_close(FCollator);
    }

    // The primary weights of one character, in order; a weight of 32 bits comes as an old-style
    // collation element and a continuation that holds its lower half.
    std::vector<uint32_t> Of(char32_t cp)
    {
        int32_t length = 0;
        U16_APPEND_UNSAFE(FText, length, UChar32(cp));
        UErrorCode status = U_ZERO_ERROR;
        ucol_setText(FElements, FText, length, &status);
        if (U_FAILURE(status))
            Fail("ucol_setText", status);
        std::vector<uint32_t> out;
        bool lastHadPrimary = false;
        for (;;) {
            const int32_t element = ucol_next(FElements, &status);
            if (U_FAILURE(status))
                Fail("ucol_next", status);
            if (element == UCOL_NULLORDER)
                break;
            const uint32_t ce = uint32_t(element);
            if ((ce & 0xC0) == 0xC0) { // continuation
                if (lastHadPrimary)
                    out.back() |= ce >> 16;
                continue;
            }
            const uint32_t primary = ce & 0xFFFF0000u;
            lastHadPrimary = primary != 0;
            if (lastHadPrimary)
                out.push_back(primary);
        }
        return out;
    }

private:
    UCollator* FCollator = nullptr;
    UCollationElements* FElements = nullptr;
    UChar FText[4] = {};
};

bool IsPlain(char32_t cp, const UNormalizer2* nfkd)
{
    if (u_foldCase(UChar32(cp), U_FOLD_CASE_DEFAULT) != UChar32(cp))
        return false;
    UChar text[4];
    int32_t length = 0;
    U16_APPEND_UNSAFE(text, length, UChar32(cp));
    UErrorCode status = U_ZERO_ERROR;
    const UBool normal = unorm2_isNormalized(nfkd, text, length, &status);
    return U_SUCCESS(status) && normal;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lorvane_foldgen OUTPUT.cpp\n");
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
    if (U_FAILURE(status))
        Fail("unorm2_getNFKDInstance", status);

    Primaries primaries;
    std::vector<std::vector<uint32_t>> weights(MaxCodePoint + 1);
    // The representative of each primary weight: the lowest plain character (its own case fold and
    // compatibility decomposition) whose only primary weight it is; failing that, the lowest such
    // character at all.
    std::unordered_map<uint32_t, char32_t> plain, any;
    for (char32_t cp = 0; cp <= MaxCodePoint; ++cp) {
        if (Skipped(cp))
            continue;
        weights[cp] = primaries.Of(cp);
        if (weights[cp].size() != 1)
            continue;
        const uint32_t w = weights[cp][0];
        any.emplace(w, cp);
        if (IsPlain(cp, nfkd))
            plain.emplace(w, cp);
    }

    std::vector<uint32_t> entries(MaxCodePoint + 1);
    std::vector<char32_t> expansions;
    std::map<std::u32string, uint32_t> expansionOffsets;
    size_t unrepresented = 0, dropped = 0, expanded = 0, maxLength = 0;
    const auto single = [](char32_t cp, char32_t folded) {
        return uint32_t(int64_t(folded) - cp + SingleBias);
    };
    for (char32_t cp = 0; cp <= MaxCodePoint; ++cp) {
        if (cp < 0x80) {
            entries[cp] = single(cp, (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp);
            continue;
        }
        if (Skipped(cp) || IsHangulSyllable(cp)) {
            entries[cp] = single(cp, cp);
            continue;
        }
        std::u32string folded;
        bool complete = true;
        for (uint32_t w : weights[cp]) {
            auto it = plain.find(w);
            if (it == plain.end())
                it = any.find(w);
            if (it == any.end()) {
                complete = false;
                break;
            }
            folded.push_back(it->second);
        }
        if (!complete) {
            ++unrepresented;
            folded = std::u32string(1, char32_t(u_foldCase(UChar32(cp), U_FOLD_CASE_DEFAULT)));
        }
        if (folded.size() == 1) {
            entries[cp] = single(cp, folded[0]);
            continue;
        }
        if (folded.empty())
            ++dropped;
        else
            ++expanded;
        maxLength = std::max(maxLength, folded.size());
        auto [it, added] = expansionOffsets.emplace(folded, uint32_t(expansions.size()));
        if (added)
            expansions.insert(expansions.end(), folded.begin(), folded.end());
        entries[cp] = ExpansionFlag | (uint32_t(folded.size()) << 24) | it->second;
    }
    if (maxLength > 127 || expansions.size() >= (1u << 24)) {
        std::fprintf(stderr, "lorvane_foldgen: expansions do not fit the entry format\n");
        return 1;
    }

    // Two stages: blocks of 64 entries, identical blocks shared.
    std::vector<uint16_t> stage1;
    std::vector<uint32_t> stage2;
    std::map<std::vector<uint32_t>, uint16_t> blocks;
    for (char32_t start = 0; start <= MaxCodePoint; start += BlockSize) {
        std::vector<uint32_t> block(entries.begin() + start, entries.begin() + start + BlockSize);
        auto [it, added] = blocks.emplace(block, uint16_t(blocks.size()));
        if (added)
            stage2.insert(stage2.end(), block.begin(), block.end());
        stage1.push_back(it->second);
    }

    // For each ASCII character, the UTF-8 lead bytes of the characters whose fold holds it.
    const auto foldOf = [&](char32_t cp) {
        const uint32_t e = entries[cp];
        if (e & ExpansionFlag)
            return std::u32string(expansions.begin() + (e & 0xFFFFFF),
                                  expansions.begin() + (e & 0xFFFFFF) + ((e >> 24) & 0x7F));
        return std::u32string(1, char32_t(int64_t(cp) + int64_t(e) - SingleBias));
    };
    std::vector<uint32_t> leads(128 * 8, 0);
    for (char32_t cp = 0x80; cp <= MaxCodePoint; ++cp) {
        uint8_t bytes[4];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, UChar32(cp));
        for (char32_t member : foldOf(cp))
            if (member < 0x80)
                leads[member * 8 + bytes[0] / 32] |= 1u << (bytes[0] % 32);
    }
    // The fold of a fold is itself: every character a fold gives folds to itself.
    for (char32_t cp = 0; cp <= MaxCodePoint; ++cp)
        for (char32_t member : foldOf(cp))
            if (foldOf(member) != std::u32string(1, member)) {
                std::fprintf(stderr, "lorvane_foldgen: U+%04X folds to U+%04X, which folds on\n",
                             unsigned(cp), unsigned(member));
                return 1;
            }

    std::ofstream out(argv[1]);
    out << "// Generated by lorvane_foldgen from ICU " U_ICU_VERSION " (Unicode " U_UNICODE_VERSION
           "); do not edit.\n"
           "#include \"db/FoldTable.h\"\n\nnamespace TextFold::Table {\n";
    out << "const std::uint16_t Stage1[" << stage1.size() << "] = {";
    for (size_t i = 0; i < stage1.size(); ++i)
        out << (i % 16 ? " " : "\n    ") << stage1[i] << ',';
    out << "\n};\nconst std::uint32_t Stage2[" << stage2.size() << "] = {";
    for (size_t i = 0; i < stage2.size(); ++i)
        out << (i % 8 ? " " : "\n    ") << stage2[i] << "u,";
    out << "\n};\nconst char32_t Expansions[" << std::max<size_t>(expansions.size(), 1) << "] = {";
    for (size_t i = 0; i < expansions.size(); ++i)
        out << (i % 12 ? " " : "\n    ") << uint32_t(expansions[i]) << ',';
    out << "\n};\nconst std::uint32_t AsciiLeadBytes[128][8] = {";
    for (size_t c = 0; c < 128; ++c) {
        out << "\n    {";
        for (size_t k = 0; k < 8; ++k)
            out << leads[c * 8 + k] << "u,";
        out << "},";
    }
    out << "\n};\n} // namespace TextFold::Table\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "lorvane_foldgen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(
        stderr,
        "lorvane_foldgen: %zu blocks, %zu expansion code points; %zu characters dropped, %zu expanded, "
        "%zu without representative\n",
        blocks.size(), expansions.size(), dropped, expanded, unrepresented);
    return 0;
}
