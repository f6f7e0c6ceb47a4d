// Builds the text layer, a row of cells at a time.
#include <algorithm>
#include <array>
#include <type_traits>

#include "common/bytes.h"
#include "machine/devices/display.h"
#include "machine/font_memory.h"
#include "screen/expand.h"
#include "screen/layers.h"
#include "screen/screen.h"
#include "screen/text_scan.h"

namespace ovx {
namespace {

constexpr int glyph_lines = font_offset::glyph_size;

// Finds the glyphs of a row's cells, from left to right.
class GlyphReader {
public:
    // Moves on to the next cell's glyph.
    void next(uint16_t code, uint8_t attribute) {
        const bool blocks = attribute & blocks_attribute_;
        if (right_half_follows_) {
            right_half_follows_ = false;
            offset_ += font_offset::right_half;
            joins_previous_ = true;
        } else if (high_byte(code) & kanji_mask_) {
            next_two_byte(code, blocks);
        } else {
            offset_ = (blocks ? one_byte_blocks_ : one_byte_text_) + glyph_lines * low_byte(code);
            stretched_ = stretch_;
            joins_previous_ = false;
        }
    }

    uint32_t offset() const { return offset_; }
    bool stretched() const { return stretched_; }            // has 8 lines, each shown twice
    bool joins_previous() const { return joins_previous_; }  // is the right half of the character in the cell before

private:
    void next_two_byte(uint16_t code, bool blocks) {
        const uint32_t row = code & 0x7F, left_half = font_offset::kanji(code);
        stretched_ = blocks || stretch_;
        if (font_row::is_user_defined(row)) {
            // These fill one cell each, and neighbours take turns at showing the left and the right half.
            text_blink.has_user_glyphs = 1;
            const bool right = is_user_left_half(offset_);
            joins_previous_ = right && left_half == offset_ / glyph_lines * glyph_lines;
            offset_ = left_half + (right ? font_offset::right_half : 0);
        } else {
            joins_previous_ = false;
            offset_ = left_half;
            right_half_follows_ = !font_row::is_half_width(row);
        }
        if (blocks) offset_ += font_offset::block8;
    }

    // Whether a glyph is the left half of a user-defined character; two-byte glyphs lie below the one-byte ones.
    static bool is_user_left_half(uint32_t offset) {
        return offset < font_offset::ank16(0) && font_row::is_user_defined(offset / glyph_lines & 0x7F) &&
               !(offset & font_offset::right_half);
    }

    const bool font16_ = gdc.mode1 & mode1::font16;
    // Of one-byte character 0, as text and as a block graphic.
    const uint32_t one_byte_text_ = font16_ ? font_offset::ank16(0) : font_offset::ank8(0);
    const uint32_t one_byte_blocks_ = font16_ ? font_offset::block16(0) : font_offset::ank8(0) + font_offset::block8;
    const uint8_t blocks_attribute_ = gdc.mode1 & mode1::simple_graphics ? text_attribute::line_or_blocks : 0;
    const uint8_t kanji_mask_ = gdc.kanji_mask;
    const bool stretch_ = !font16_ && !(gdc.monitor_flags & monitor_flag::short_glyphs);
    uint32_t offset_ = 0;
    bool stretched_ = false, joins_previous_ = false, right_half_follows_ = false;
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

    // Returns whether the cell has no pixels of its own on any line, though the cursor may give it some.
    [[gnu::always_inline]] bool load(const GlyphReader& glyph, uint8_t attribute_byte, bool shown) {
        attribute = attribute_byte;
        joins_previous = glyph.joins_previous();

        // Glyphs lie on boundaries of 8 bytes in the font. Sixteen lines are read of every glyph, so one of 8 lines
        // or one that starts at its block graphic may run a little past the end of the font, into unused memory.
        const uint8_t* font_lines = &guest_memory[address::font + (shown ? glyph.offset() : font_offset::blank)];
        std::array<GlyphWord, glyph_words> words = {load_aligned_le<GlyphWord>(font_lines),
                                                    load_aligned_le<GlyphWord>(font_lines + 8)};
        if (glyph.stretched()) {
            words = {doubled_lines(static_cast<uint32_t>(words[0])),
                     doubled_lines(static_cast<uint32_t>(words[0] >> 32))};
        }

        const GlyphWord paper = attribute & text_attribute::reverse ? ~GlyphWord{0} : 0;
        for (int i = 0; i < glyph_words; ++i)
            store_aligned_le<GlyphWord>(&lines[sizeof(GlyphWord) * i], words[i] ^ paper);
        lines.back() = low_byte(paper);
        constexpr uint8_t drawn_on_paper =
            text_attribute::reverse | text_attribute::underline | text_attribute::line_or_blocks;
        return !(words[0] | words[1]) && !(attribute & drawn_on_paper);
    }
};

// The cells of a row from its first, in the layout of text VRAM: a row that runs past the end of VRAM is copied.
class RowCells {
public:
    explicit RowCells(uint32_t first_cell) {
        if (first_cell + row_cells <= text_cells) {
            codes_ = &guest_memory[address::text_vram + 2 * first_cell];
            attributes_ = &guest_memory[address::text_attributes + 2 * first_cell];
            return;
        }
        for (uint32_t i = 0; i < row_cells; ++i) {
            store_aligned_le<uint16_t>(&copied_codes_[2 * i], cell_code((first_cell + i) % text_cells));
            copied_attributes_[2 * i] = cell_attribute((first_cell + i) % text_cells);
        }
        codes_ = copied_codes_.data();
        attributes_ = copied_attributes_.data();
    }

    uint16_t code(uint32_t i) const { return load_aligned_le<uint16_t>(codes_ + 2 * i); }
    uint8_t attribute(uint32_t i) const { return attributes_[2 * i]; }

private:
    const uint8_t* codes_;
    const uint8_t* attributes_;
    alignas(uint16_t) std::array<uint8_t, 2 * row_cells> copied_codes_, copied_attributes_;
};

// `inked_expand` makes the pixels of a cell in each colour, and so sets its width.
template <const auto& inked_expand>
class TextRow {
public:
    // Out of line, fetching a row and drawing a line each have the registers to themselves.
    [[gnu::noinline]] void fetch(uint32_t first_cell) {
        // Blinking cells are shown in one phase of the blink.
        const uint8_t shown_bits = text_attribute::visible | (text_blink.blinking_visible ? 0 : text_attribute::blink);
        const RowCells row(first_cell);
        GlyphReader reader;
        uint8_t attributes = 0;
        BlockSet inked = 0;
        for (int column = 0; column < columns; ++column) {
            const uint8_t attribute = row.attribute(column * groups);
            reader.next(row.code(column * groups), attribute);
            if (!cells_[column].load(reader, attribute, (attribute & shown_bits) == text_attribute::visible)) {
                inked |= cell_blocks[column];
            }
        }
        for (int column = 0; column < columns; ++column) {
            const uint8_t attribute = cells_[column].attribute;
            expansions_[column] = &inked_expand[text_attribute::colour(attribute)];
            attributes |= attribute;
        }
        cursor_column_ = text_blink.cursor_visible ? column_of(gdc.master.cursor, first_cell) : columns;
        if (cursor_column_ < columns) inked |= cell_blocks[cursor_column_] | cell_blocks[cursor_column_ + 1];
        if (attributes & text_attribute::blink) text_blink.has_blinking_cells = 1;
        attributes_ = attributes;
        inked_ = inked;
    }

    // Outside these blocks every line of the row is blank.
    BlockSet inked_blocks() const { return inked_; }

    [[gnu::noinline]] void draw(LayerLine& pixels, int line) const {
        draw_glyphs(pixels, line >= 0 && line < std::min<int>(crtc.cl, glyph_lines) ? line : glyph_lines);
        draw_lines_and_cursor(pixels, line);
    }

    // Whether each line of a glyph is shown on the line of the row with its number.
    static bool shows_whole_glyphs() { return crtc.cl >= glyph_lines; }

    // Draws the lines from 0 of every glyph, which `shows_whole_glyphs`, onto the layer lines from `first`.
    void draw_glyph_lines(LayerLine* first) const {
        for (int line = 0; line < glyph_lines; line += lines_at_once) draw_glyph_lines(first + line, line);
    }

    // Whether any line of the row has more than its glyphs.
    bool has_lines_or_cursor() const {
        return cursor_column_ < columns || (attributes_ & (text_attribute::underline | text_attribute::line_or_blocks));
    }

    void draw_lines_and_cursor(LayerLine& pixels, int line) const {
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

    // The column that shows a cell, or `columns` if none does.
    static int column_of(uint32_t cell, uint32_t first_cell) {
        const uint32_t distance = (cell - first_cell) % text_cells;
        if (cell >= text_cells || distance % groups != 0 || distance / groups >= columns) return columns;
        return static_cast<int>(distance / groups);
    }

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

    // Each cell's expansion is found once for these lines, whose pointers stay in registers.
    static constexpr int lines_at_once = 8;

    [[gnu::noinline]] void draw_glyph_lines(LayerLine* first, int first_line) const {
        for (int column = 0; column < columns; ++column) {
            const Expansion& expansion = *expansions_[column];
            const uint8_t* glyph = &cells_[column].lines[first_line];
            PixelGroup* group = &first->groups[column * groups];
#pragma GCC unroll 8
            for (int line = 0; line < lines_at_once; ++line, group += line_groups) {
                for (int i = 0; i < groups; ++i) group[i] = expansion[glyph[line]][i];
            }
        }
    }

    void draw_glyphs(LayerLine& pixels, size_t line) const {
        PixelGroup* group = pixels.groups.data();
#pragma GCC unroll 20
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

// A line that is only partly changed is drawn aside, so that the blocks that differ can be told. When everything is
// drawn anew, the lines of a row that follow each other from its first are drawn together.
template <const auto& inked_expand>
void build_text(bool rebuild_all) {
    if (rebuild_all) text_blink.has_user_glyphs = 0;

    TextRow<inked_expand> row;
    LayerLine drawn;
    bool row_changed = false;
    struct {
        int y, line, count;  // layer lines from `y`, showing the row's lines from `line`
    } run{0, 0, 0};
    const auto draw_run = [&] {
        int drawn_lines = 0;
        if (run.line == 0 && run.count >= glyph_lines && row.shows_whole_glyphs()) {
            row.draw_glyph_lines(&text_layer[run.y]);
            for (int i = 0; i < glyph_lines && row.has_lines_or_cursor(); ++i) {
                row.draw_lines_and_cursor(text_layer[run.y + i], i);
            }
            drawn_lines = glyph_lines;
        }
        for (int i = drawn_lines; i < run.count; ++i) row.draw(text_layer[run.y + i], run.line + i);
        std::fill_n(&text_ink[run.y], run.count, row.inked_blocks());
        mark_whole_lines(line_mark::text, run.y, run.count);
        run.count = 0;
    };
    scan_text(
        screen_geometry.text.bottom,
        [&](uint32_t first_cell) {
            if (run.count) draw_run();
            row_changed = rebuild_all || is_row_marked(first_cell);
            if (row_changed) row.fetch(first_cell);
        },
        [&](int y, int line) {
            if (!row_changed) return;
            if (rebuild_all) {
                if (run.count && y == run.y + run.count && line == run.line + run.count) {
                    ++run.count;
                } else {
                    if (run.count) draw_run();
                    run = {y, line, 1};
                }
                return;
            }
            row.draw(drawn, line);
            text_ink[y] = row.inked_blocks();
            mark_blocks(line_mark::text, y, replace_line(text_layer[y], drawn));
        });
    if (run.count) draw_run();

    // Whatever marks a cell also sets the text's flag, which stays set until the text is built.
    if (display.text_flags & layer_flag::written(0)) vram_dirty.text = {};
}

}  // namespace

void screen_draw_text(bool rebuild_all) { build_text<text_expand_inked>(rebuild_all); }
void screen_draw_text_wide(bool rebuild_all) { build_text<text_expand_wide_inked>(rebuild_all); }

}  // namespace ovx
