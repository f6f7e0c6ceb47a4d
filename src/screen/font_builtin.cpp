/*
 * Hands out glyphs from one packed array, as spans into it or as copies in `font_memory`. The
 * array holds the 8x8 set, three blocks of narrow glyphs, three half-width rows and the
 * box-drawing cells, in that order, so each offset in `packed` builds on the one before.
 */
#include "screen/font_builtin.h"

#include <algorithm>

#include "machine/font_memory.h"

namespace ovx {

extern const std::span<const uint8_t> packed_glyphs;

namespace {

constexpr CodeRange box_cells{0x24, 0x6F};
constexpr uint32_t box_row = font_builtin_row_range.last;

// Where each set starts in `packed_glyphs`.
namespace packed {
constexpr uint32_t ank_block_size = 32 * glyph_lines;
constexpr uint32_t ank16 = 256 * 8;
constexpr uint32_t half_width_rows = ank16 + 3 * ank_block_size;
// A half-width row takes 94 x 16 = 1504 bytes, so the boxes start at 3584 + 3 x 1504 = 8096.
constexpr uint32_t boxes = half_width_rows + 3 * font_range::cells.count() * glyph_lines;
}  // namespace packed

void put(const AnkBlock& block) { font_put_ank16(block.glyphs, block.codes); }

}  // namespace

std::array<AnkBlock, 3> font_builtin_ank16() {
    const auto block = [](uint32_t index) {
        return packed_glyphs.subspan(packed::ank16 + index * packed::ank_block_size, packed::ank_block_size);
    };
    return {{{{0x00, 0x1F}, block(0)}, {{0x80, 0x9F}, block(1)}, {{0xE0, 0xFF}, block(2)}}};
}

std::span<const uint8_t> font_builtin_glyph(uint32_t row, uint32_t cell) {
    using font_range::cells;
    if (font_row::is_half_width(row) && cells.contains(cell)) {
        const uint32_t index = (row - font_builtin_row_range.first) * cells.count() + (cell - cells.first);
        return packed_glyphs.subspan(packed::half_width_rows + index * glyph_lines, glyph_lines);
    }
    if (row == box_row && box_cells.contains(cell)) {
        return packed_glyphs.subspan(packed::boxes + (cell - box_cells.first) * wide_glyph_size, wide_glyph_size);
    }
    return {};
}

void font_put_builtin_ank() {
    font_put_ank8(packed_glyphs, {0x00, 0xFF});
    for (uint32_t line = 0; line < 256 * glyph_lines; ++line) {
        font_memory[font_offset::ank16(0) + line] = packed_glyphs[line / 2];
    }
}

void font_copy_ank16_low() { put(font_builtin_ank16()[0]); }

void font_copy_ank16_high() {
    put(font_builtin_ank16()[1]);
    put(font_builtin_ank16()[2]);
}

void font_put_builtin_rows() {
    for (uint32_t row = font_builtin_row_range.first; row <= font_builtin_row_range.last; ++row) {
        for (uint32_t cell = font_range::cells.first; cell <= font_range::cells.last; ++cell) {
            const std::span<const uint8_t> glyph = font_builtin_glyph(row, cell);
            // The size tells the two kinds apart. Cells of the box row outside 0x24 to 0x6F give
            // an empty span, which copies nothing and leaves the memory as it was.
            if (glyph.size() == wide_glyph_size) {
                font_put_wide(glyph, row, cell);
            } else {
                std::ranges::copy(glyph, &font_memory[font_offset::kanji(row, cell)]);
            }
        }
    }
}

}  // namespace ovx
