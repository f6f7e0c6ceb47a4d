// What the font readers share: the parts of a font, and the ways to put glyphs into the character generator.
#pragma once

#include <cstdint>
#include <span>

#include "machine/font_memory.h"

namespace ovx {

using FontParts = uint8_t;

namespace font_part {
inline constexpr FontParts ank8 = 0x01;
inline constexpr FontParts ank16_low = 0x02;   // codes 00h-7Fh
inline constexpr FontParts ank16_high = 0x04;  // codes 80h-FFh
inline constexpr FontParts level1 = 0x08;      // with the rows that are not kanji
inline constexpr FontParts level2 = 0x10;
inline constexpr FontParts extension = 0x20;

inline constexpr FontParts ank16 = ank16_low | ank16_high;
inline constexpr FontParts ank = ank8 | ank16;
inline constexpr FontParts all = ank | level1 | level2 | extension;
}  // namespace font_part

// Takes the parts that are missing, and returns those that still are.
using FontReader = FontParts (*)(const char* path, FontParts missing);

// Strikes `part` off, and returns whether it was missing.
inline bool claim(FontParts& missing, FontParts part) {
    const bool was_missing = missing & part;
    missing &= ~part;
    return was_missing;
}

struct CodeRange {
    uint32_t first, last;

    constexpr uint32_t count() const { return last - first + 1; }
    constexpr bool contains(uint32_t code) const { return code >= first && code <= last; }
};

namespace font_range {
inline constexpr CodeRange ank_low{0x00, 0x7F}, ank_high{0x80, 0xFF};
inline constexpr CodeRange level1_rows{0x01, 0x2F}, level2_rows{0x30, 0x55}, extension_rows{0x58, 0x5F};
inline constexpr CodeRange cells{0x21, 0x7E};  // the second bytes of a row
}  // namespace font_range

constexpr uint16_t jis_code(uint32_t row, uint32_t cell) { return static_cast<uint16_t>((row + 0x20) << 8 | cell); }

inline constexpr uint32_t glyph_lines = font_offset::glyph_size;
inline constexpr uint32_t wide_glyph_size = 2 * glyph_lines;

// The glyphs lie one after the other, from the range's first code on.
void font_put_ank8(std::span<const uint8_t> glyphs, CodeRange codes);
void font_put_ank16(std::span<const uint8_t> glyphs, CodeRange codes);

// Sixteen lines, each a left and a right byte.
void font_put_wide(std::span<const uint8_t> glyph, uint32_t row, uint32_t cell);

}  // namespace ovx
