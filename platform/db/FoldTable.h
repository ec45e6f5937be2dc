#pragma once

#include <cstdint>

// The per-code-point table of the text fold, generated at build time (platform/foldgen).
// An entry below ExpansionFlag is a single folded code point, stored as its distance from the code point
// plus SingleBias; an entry with ExpansionFlag holds a length (bits 24-30, 0 when the character folds
// to nothing) and an offset into Expansions (bits 0-23).
namespace TextFold::Table {
constexpr int BlockShift = 6;
constexpr std::uint32_t BlockMask = (1u << BlockShift) - 1;
constexpr std::uint32_t SingleBias = 0x200000;
constexpr std::uint32_t ExpansionFlag = 0x80000000u;

extern const std::uint16_t Stage1[];
extern const std::uint32_t Stage2[];
extern const char32_t Expansions[];
// For each ASCII character, a bit per UTF-8 lead byte of the characters whose fold holds it.
extern const std::uint32_t AsciiLeadBytes[128][8];

inline std::uint32_t EntryOf(char32_t cp) // cp <= 0x10FFFF
{
    return Stage2[(std::uint32_t(Stage1[cp >> BlockShift]) << BlockShift) | (cp & BlockMask)];
}
} // namespace TextFold::Table
