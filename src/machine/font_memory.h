// The character generator's glyphs. A glyph is a column of 16 bytes, one for each line from the top, with bit 7 the
// leftmost pixel and 1 for ink.
//
//   00000h  16x16 glyphs: second byte x 1000h + row x 10h is the left half, and 800h further the right half
//   80000h  one-byte characters, 8x16
//   81000h  block graphics, 8x16
//   82000h  one-byte characters, 8x8, each followed by the 8 lines of its block graphic
#pragma once

#include <cstdint>
#include <span>

#include "cpu/memory.h"

namespace ovx {

// A row is the first byte of a JIS code less 20h.
namespace font_row {
constexpr bool is_half_width(uint32_t row) { return row >= 0x09 && row <= 0x0B; }
inline constexpr uint32_t first_user_defined = 0x56;
constexpr bool is_user_defined(uint32_t row) { return row == first_user_defined || row == first_user_defined + 1; }
}  // namespace font_row

namespace font_offset {
inline constexpr uint32_t glyph_size = 16;
inline constexpr uint32_t right_half = 0x800;
inline constexpr uint32_t block8 = 8;  // from a character's 8x8 glyph to its block graphic
inline constexpr uint32_t end = 0x83000;

// Two glyphs that are never filled.
inline constexpr uint32_t blank = 0;
inline constexpr uint32_t last_blank = 0x7FFF0;

constexpr uint32_t ank16(uint8_t code) { return 0x80000 + glyph_size * code; }
constexpr uint32_t block16(uint8_t code) { return 0x81000 + glyph_size * code; }
constexpr uint32_t ank8(uint8_t code) { return 0x82000 + glyph_size * code; }

// The left half. Text VRAM and the ports hold a code as one word, with the row in the low byte.
constexpr uint32_t kanji(uint32_t code) { return (code & 0x7F7F) * glyph_size; }
constexpr uint32_t kanji(uint32_t row, uint32_t second_byte) { return kanji((row & 0xFF) | second_byte << 8); }
}  // namespace font_offset

using FontMemory = std::span<uint8_t, font_offset::end>;
inline constexpr FontMemory font_memory{guest_memory.data() + address::font, font_offset::end};

}  // namespace ovx
