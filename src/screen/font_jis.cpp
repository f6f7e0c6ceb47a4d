/*
 * Answers two questions about a JIS code from fixed tables: whether the machine has a character
 * there, and which code a host font has it under. Ask the first of the machine's own code, not of
 * the revised one: 0x3646 is valid, but its partner 0x7421 lies outside `characters`.
 */
#include "screen/font_jis.h"

#include <algorithm>
#include <span>
#include <utility>

#include "screen/font_parts.h"

namespace ovx {
namespace {

using CodePair = std::pair<uint16_t, uint16_t>;

// clang-format off
constexpr CodeRange characters[] = {
    {0x2121, 0x222E},                                      // symbols
    {0x2330, 0x2339}, {0x2341, 0x235A}, {0x2361, 0x237A},  // digits, Latin
    {0x2421, 0x2473}, {0x2521, 0x2576},                    // kana
    {0x2621, 0x2638}, {0x2641, 0x2658},                    // Greek
    {0x2721, 0x2741}, {0x2751, 0x2771},                    // Cyrillic
    {0x2D21, 0x2D3E}, {0x2D40, 0x2D56}, {0x2D5F, 0x2D7C},  // numerals, units, signs
    {0x3021, 0x4F53}, {0x5021, 0x737E},                    // kanji of levels 1 and 2
    {0x7921, 0x7C6E}, {0x7C71, 0x7C7E},                    // extension
};

constexpr CodePair moved_to_last_row[] = {{0x3646, 0x7421}, {0x4B6A, 0x7422}, {0x4D5A, 0x7423}, {0x596A, 0x7424}};

constexpr CodePair exchanged[] = {
    {0x724D, 0x3033}, {0x7274, 0x3229}, {0x695A, 0x3342}, {0x5978, 0x3349}, {0x635E, 0x3376}, {0x5E75, 0x3443},
    {0x6B5D, 0x3452}, {0x7074, 0x375B}, {0x6268, 0x395C}, {0x6922, 0x3C49}, {0x7057, 0x3F59}, {0x6C4D, 0x4128},
    {0x5464, 0x445B}, {0x626A, 0x4557}, {0x5B6D, 0x456E}, {0x5E39, 0x4573}, {0x6D6E, 0x4676}, {0x6A24, 0x4768},
    {0x5B58, 0x4930}, {0x5056, 0x4B79}, {0x692E, 0x4C79}, {0x6446, 0x4F36},
};
// clang-format on

// The code's partner in either column, or else the code itself.
uint16_t font_swap_code(uint16_t code, std::span<const CodePair> pairs) {
    for (const auto& [one, other] : pairs) {
        if (code == one) return other;
        if (code == other) return one;
    }
    return code;
}

}  // namespace

bool font_is_valid_cell(uint16_t code) {
    // The ranges run across whole rows, so the second byte needs its own check: 0x3100 lies
    // between 0x3021 and 0x4F53, but its cell 0x00 does not exist.
    return font_range::cells.contains(code & 0xFF) &&
           std::ranges::any_of(characters, [code](CodeRange range) { return range.contains(code); });
}

// No code is in both tables, so at most one swap acts and a second call gives the first code back:
// 0x3033 becomes 0x724D, and 0x724D becomes 0x3033. A new pair must keep the codes distinct.
uint16_t font_revised_code(uint16_t code) { return font_swap_code(font_swap_code(code, moved_to_last_row), exchanged); }

}  // namespace ovx
