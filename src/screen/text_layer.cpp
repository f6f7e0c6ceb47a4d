// Builds the text layer, a row of cells at a time.
#include <algorithm>
#include <array>
#include <type_traits>

#include "common/bytes.h"
#include "machine/font_memory.h"
#include "screen/expand.h"
#include "screen/layers.h"
#include "screen/screen.h"
#include "screen/text_scan.h"

namespace ovx {
namespace {

constexpr int glyph_lines = font_offset::glyph_size;

struct Glyph {
    uint32_t offset;
    bool stretched;       // has 8 lines, each shown twice
    bool joins_previous;  // is the right half of the character in the cell before
};

// Finds the glyphs of a row's cells, from left to right.
class GlyphReader {
public:
    Glyph next(uint16_t code, uint8_t attribute) {
        const bool blocks = (attribute & text_attribute::line_or_blocks) && (mode_ & mode1::simple_graphics);
        if (right_half_follows_) {
            right_half_follows_ = false;
            previous_ = {previous_.offset + font_offset::right_half, previous_.stretched, true};
        } else if (high_byte(code) & gdc.kanji_mask) {
            previous_ = two_byte_glyph(code, blocks);
        } else {
            user_half_ = 0;
            previous_ = {one_byte_offset(low_byte(code), blocks), stretch_, false};
        }
        return previous_;
    }

private:
    uint32_t one_byte_offset(uint8_t code, bool blocks) const {
        if (mode_ & mode1::font16) return blocks ? font_offset::block16(code) : font_offset::ank16(code);
        return font_offset::ank8(code) + (blocks ? font_offset::block8 : 0);
    }

    Glyph two_byte_glyph(uint16_t code, bool blocks) {
        const uint32_t row = code & 0x7F;
        Glyph glyph = {font_offset::kanji(code), blocks || stretch_, false};
        if (font_row::is_user_defined(row)) {
            // These fill one cell each, and neighbours take turns at showing the left and the right half.
            text_blink.has_user_glyphs = 1;
            glyph.joins_previous = user_half_ && glyph.offset == previous_.offset / glyph_lines * glyph_lines;
            glyph.offset += user_half_;
            user_half_ ^= font_offset::right_half;
        } else {
            user_half_ = 0;
            right_half_follows_ = !font_row::is_half_width(row);
        }
        if (blocks) glyph.offset += font_offset::block8;
        return glyph;
    }

    const uint8_t mode_ = gdc.mode1;
    const bool stretch_ = !(gdc.mode1 & mode1::font16) && !(gdc.monitor_flags & monitor_flag::short_glyphs);
    Glyph previous_{};
    uint32_t user_half_ = 0;
    bool right_half_follows_ = false;
};

// Eight lines of a glyph in a word, the first in the low byte; each line is a byte of pixels.
using GlyphWord = uint64_t;
constexpr int glyph_words = glyph_lines / sizeof(GlyphWord);

// Four lines, each shown twice.
constexpr GlyphWord doubled_lines(uint32_t four) {
    const auto doubled_pair = [](uint32_t two) {
        const uint32_t apart = (two | two << 8) & 0x00FF'00FF;
        return apart | apart << 8;
    };
    return doubled_pair(four & 0xFFFF) | GlyphWord{doubled_pair(four >> 16)} << 32;
}

struct Cell {
    // The glyph as it is shown, and after it a line for wherever the row has no glyph. The glyph is written a word at
    // a time.
    alignas(GlyphWord) std::array<uint8_t, glyph_lines + 1> lines;
    uint8_t attribute;
    bool joins_previous;

    // Returns whether the cell has no pixels of its own on any line, though the cursor may give it some. Within the
    // loop over a row, what it needs of the font and the mode stays in registers.
    [[gnu::always_inline]] bool load(const Glyph& glyph, uint8_t attribute_byte, bool blinking_visible) {
        attribute = attribute_byte;
        joins_previous = glyph.joins_previous;

        const bool blinks = attribute & text_attribute::blink;
        const bool shown = (attribute & text_attribute::visible) && (!blinks || blinking_visible);

        // Glyphs lie on boundaries of 8 bytes in the font. One that starts at its block graphic may run a little past
        // the end of the font, into unused memory.
        const uint8_t* font_lines = &guest_memory[address::font + (shown ? glyph.offset : font_offset::blank)];
        std::array<GlyphWord, glyph_words> words;
        if (glyph.stretched) {
            words[0] = doubled_lines(load_aligned_le<uint32_t>(font_lines));
            words[1] = doubled_lines(load_aligned_le<uint32_t>(font_lines + 4));
        } else {
            words[0] = load_aligned_le<GlyphWord>(font_lines);
            words[1] = load_aligned_le<GlyphWord>(font_lines + 8);
        }

        const bool reversed = attribute & text_attribute::reverse;
        const GlyphWord paper = reversed ? ~GlyphWord{0} : 0;
        for (int i = 0; i < glyph_words; ++i)
            store_aligned_le<GlyphWord>(&lines[sizeof(GlyphWord) * i], words[i] ^ paper);
        lines.back() = low_byte(paper);
        const bool lines_drawn = attribute & (text_attribute::underline | text_attribute::line_or_blocks);
        return !(words[0] | words[1]) && !reversed && !lines_drawn;
    }
};

// `inked_expand` makes the pixels of a cell in each colour, and so sets its width.
template <const auto& inked_expand>
class TextRow {
public:
    // Out of line, fetching a row and drawing a line each have the registers to themselves.
    [[gnu::noinline]] void fetch(uint32_t first_cell) {
        const uint32_t cursor_cell = text_blink.cursor_visible ? uint32_t{gdc.master.cursor} : text_cells;
        const bool blinking_visible = text_blink.blinking_visible;
        GlyphReader reader;
        int cursor_column = columns;
        uint8_t attributes = 0;
        BlockSet inked = 0;
        for (int column = 0; column < columns; ++column) {
            const uint32_t cell = (first_cell + column * groups) % text_cells;
            const uint8_t attribute = cell_attribute(cell);
            const bool is_blank =
                cells_[column].load(reader.next(cell_code(cell), attribute), attribute, blinking_visible);
            expansions_[column] = &inked_expand[text_attribute::colour(attribute)];
            attributes |= attribute;
            if (cell == cursor_cell) cursor_column = column;
            if (!is_blank) inked |= cell_blocks[column];
        }
        if (cursor_column < columns) inked |= cell_blocks[cursor_column] | cell_blocks[cursor_column + 1];
        if (attributes & text_attribute::blink) text_blink.has_blinking_cells = 1;
        cursor_column_ = cursor_column;
        attributes_ = attributes;
        inked_ = inked;
    }

    // Outside these blocks every line of the row is blank.
    BlockSet inked_blocks() const { return inked_; }

    [[gnu::noinline]] void draw(LayerLine& pixels, int line) const {
        draw_glyphs(pixels, line >= 0 && line < std::min<int>(crtc.cl, glyph_lines) ? line : glyph_lines);
        const GdcCursorForm& form = gdc.master.cursor_form;
        if (cursor_column_ < columns && line >= form.cursor_top() && line <= form.cursor_bottom()) draw_cursor(pixels);
        if ((attributes_ & text_attribute::underline) && line + 1 == crtc_row_lines().bottom) draw_underlines(pixels);
        if ((attributes_ & text_attribute::line_or_blocks) && !(gdc.mode1 & mode1::simple_graphics)) {
            draw_vertical_lines(pixels);
        }
    }

private:
    using Expansion = std::remove_cvref_t<decltype(inked_expand[0])>;
    static constexpr int groups = sizeof inked_expand[0][0] / sizeof(PixelGroup);
    static constexpr int cell_width = groups * group_width;
    static constexpr int columns = layer_width / cell_width;

    // Both kinds of line are drawn this far to the right of their cell.
    static constexpr int line_offset = 4;

    // A lit pixel of the cell's colour, as a line of ink shows it.
    uint8_t ink_at(int x) const { return low_byte((*expansions_[x / cell_width])[0xFF][0]); }

    // Where the cell in each column may draw, its lines included.
    static constexpr std::array<BlockSet, columns + 1> cell_blocks = [] {
        std::array<BlockSet, columns + 1> blocks{};
        for (int column = 0; column < columns; ++column) {
            const int x = column * cell_width, end = std::min(x + cell_width + line_offset, layer_width);
            blocks[column] = block_of(x) | block_of(end - 1);
        }
        return blocks;
    }();

    void draw_glyphs(LayerLine& pixels, size_t line) const {
        PixelGroup* group = pixels.groups.data();
#pragma GCC unroll 16
        for (int column = 0; column < columns; ++column) {
            for (const PixelGroup inked : (*expansions_[column])[cells_[column].lines[line]]) *group++ = inked;
        }
    }

    // On the left half of a wide character, the cursor covers both.
    void draw_cursor(LayerLine& pixels) const {
        const int next = cursor_column_ + 1;
        const int end = next < columns && cells_[next].joins_previous ? next + 1 : next;
        for (int x = cursor_column_ * cell_width; x < end * cell_width; ++x) pixels[x] ^= ink_at(x);
    }

    void draw_underlines(LayerLine& pixels) const {
        for (int x = line_offset; x < layer_width; ++x) {
            if (cells_[(x - line_offset) / cell_width].attribute & text_attribute::underline) pixels[x] = ink_at(x);
        }
    }

    void draw_vertical_lines(LayerLine& pixels) const {
        for (int x = line_offset; x < layer_width; x += group_width) {
            if (cells_[x / cell_width].attribute & text_attribute::line_or_blocks) pixels[x] = ink_at(x);
        }
    }

    std::array<Cell, columns> cells_;
    std::array<const Expansion*, columns> expansions_;  // in the colour of each cell
    int cursor_column_ = columns;                       // `columns` when the cursor is elsewhere
    uint8_t attributes_ = 0;                            // of all cells together
    BlockSet inked_ = 0;
};

// Returns the blocks in which the line differs from the one drawn before.
BlockSet replace_line(LayerLine& line, const LayerLine& drawn) {
    BlockSet changed = 0;
    for (int block = 0; block < line_blocks; ++block) {
        PixelGroup difference = 0;
#pragma GCC unroll 4
        for (int i = block * block_groups; i < (block + 1) * block_groups; ++i) {
            difference |= line.groups[i] ^ drawn.groups[i];
            line.groups[i] = drawn.groups[i];
        }
        if (difference) changed |= BlockSet{1} << block;
    }
    return changed;
}

// A line that is only partly changed is drawn aside, so that the blocks that differ can be told.
template <const auto& inked_expand>
void build_text(bool rebuild_all) {
    if (rebuild_all) text_blink.has_user_glyphs = 0;

    TextRow<inked_expand> row;
    LayerLine drawn;
    bool row_changed = false;
    scan_text(
        screen_geometry.text.bottom,
        [&](uint32_t first_cell) {
            row_changed = rebuild_all || is_row_marked(first_cell);
            if (row_changed) row.fetch(first_cell);
        },
        [&](int y, int line) {
            if (!row_changed) return;
            row.draw(rebuild_all ? text_layer[y] : drawn, line);
            text_ink[y] = row.inked_blocks();
            mark_blocks(line_mark::text, y, rebuild_all ? whole_line : replace_line(text_layer[y], drawn));
        });
    vram_dirty.text = {};
}

}  // namespace

void screen_draw_text(bool rebuild_all) { build_text<text_expand_inked>(rebuild_all); }
void screen_draw_text_wide(bool rebuild_all) { build_text<text_expand_wide_inked>(rebuild_all); }

}  // namespace ovx
