/*
 * Copies glyphs into `font_memory`, narrow ones as they are and wide ones split into the two
 * halves that the character generator keeps apart.
 */
#include "screen/font_parts.h"

#include <algorithm>

#include "machine/font_memory.h"

namespace ovx {
namespace {

// `glyphs` must hold `lines` bytes for each code of the range, and its first glyph belongs to
// `codes.first`, not to code 0. Codes must stay below 0x100, as `offset_of` takes a byte.
void put_narrow(std::span<const uint8_t> glyphs, CodeRange codes, uint32_t lines, uint32_t (*offset_of)(uint8_t)) {
    for (uint32_t i = 0; i < codes.count(); ++i) {
        std::ranges::copy(glyphs.subspan(i * lines, lines), &font_memory[offset_of(codes.first + i)]);
    }
}

}  // namespace

void font_put_ank8(std::span<const uint8_t> glyphs, CodeRange codes) {
    put_narrow(glyphs, codes, 8, font_offset::ank8);
}

void font_put_ank16(std::span<const uint8_t> glyphs, CodeRange codes) {
    put_narrow(glyphs, codes, glyph_lines, font_offset::ank16);
}

void font_put_wide(std::span<const uint8_t> glyph, uint32_t row, uint32_t cell) {
    const uint32_t left = font_offset::kanji(row, cell);
    for (uint32_t line = 0; line < glyph_lines; ++line) {
        font_memory[left + line] = glyph[2 * line];
        font_memory[left + font_offset::right_half + line] = glyph[2 * line + 1];
    }
}

}  // namespace ovx
