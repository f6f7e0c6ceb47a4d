// Builds the graphics layers: four planes of bits become one byte for each pixel.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

#include "common/bytes.h"
#include "machine/devices/display.h"
#include "machine/devices/gdc.h"
#include "machine/settings.h"
#include "screen/expand.h"
#include "screen/layers.h"
#include "screen/palette.h"
#include "screen/text_scan.h"

namespace ovx {
namespace {

// A line is checked for marks, and converted, in blocks: so many bytes of each plane.
constexpr uint32_t block_bytes = block_width / 8;
constexpr uint32_t line_bytes = layer_width / 8;

// What the length of a display area counts.
enum class AreaUnit : uint8_t { screen_lines, vram_lines };

// Follows the slave GDC from line to line through its display areas.
template <AreaUnit unit>
class GraphicsScan {
public:
    GraphicsScan() { enter_area(0); }

    uint32_t offset() const { return offset_ % address::plane_size; }

    void next_line() {
        const bool repeats = repeats_left_-- > 0;
        if ((unit == AreaUnit::screen_lines || !repeats) && --lines_left_ == 0) {
            enter_area((area_ + 1) % (settings.upd72020 ? 2 : 4));
        } else if (!repeats) {
            offset_ += pitch_;
            repeats_left_ = gdc.slave.cursor_form.last_row_line();
        }
    }

private:
    // An area of no lines outlasts the screen.
    void enter_area(uint32_t index) {
        area_ = index;
        offset_ = 2 * gdc.slave.area(index).start;
        lines_left_ = gdc.slave.area(index).lines;
        repeats_left_ = gdc.slave.cursor_form.last_row_line();
    }

    const uint32_t pitch_ = gdc.slave.pitch * (gdc.clock_flags & gdc_clock::fast ? 1U : 2U) & 0xFE;
    uint32_t area_ = 0, offset_ = 0;
    int lines_left_ = 0, repeats_left_ = 0;
};

// The marks from an offset that is a multiple of the size of `Word`, a word at a time. The marks start on a 64-byte
// boundary, so each such word lies on its own boundary and is read and written whole.
static_assert(offsetof(VramDirtyMap, graphics) == 0);
template <class Word>
class MarkWords {
public:
    explicit MarkWords(uint32_t offset) : first_(std::assume_aligned<sizeof(Word)>(&vram_dirty.graphics[offset])) {}

    Word operator[](size_t index) const {
        Word word;
        std::memcpy(&word, first_ + index * sizeof word, sizeof word);
        return word;
    }

    void set(size_t index, Word word) const { std::memcpy(first_ + index * sizeof word, &word, sizeof word); }

private:
    uint8_t* first_;
};

// Turns lines of a bank's four planes, in which a byte of each makes a group of pixels, into lines of its layer.
class BankConverter {
public:
    explicit BankConverter(uint32_t bank) : bank_(all_bytes(layer_flag::written(bank))) {
        for (uint32_t plane = 0; plane < planes_.size(); ++plane) planes_[plane] = vram_plane(bank, plane);
    }

    // Returns the blocks that were converted: all of them, or those written to. Out of line, a line's conversion has
    // the registers to itself.
    [[gnu::noinline]] BlockSet convert_line(LayerLine& pixels, uint32_t line_offset, bool whole) const {
        if (whole) {
            convert(pixels.groups.data(), line_offset, line_blocks);
            return whole_line;
        }
        const BlockSet blocks = marked_blocks(line_offset);
        for_each_run(blocks, [&](int first, int end) {
            convert(&pixels.groups[first * block_groups], (line_offset + first * block_bytes) % address::plane_size,
                    end - first);
        });
        return blocks;
    }

    // Whole lines, one after another in the layer, whose bytes follow each other in the planes from `offset`.
    [[gnu::noinline]] void convert_lines(std::span<LayerLine> lines, uint32_t offset) const {
        if (!registers_hold_a_group && offset % block_bytes == 0 &&
            offset <= address::plane_size - lines.size() * line_bytes) {
            convert_word_lines(lines, planes_at(offset), pairs_, low_bits_);
            return;
        }
        for (LayerLine& line : lines) {
            convert(line.groups.data(), offset, line_blocks);
            offset = (offset + line_bytes) % address::plane_size;
        }
    }

    bool is_line_marked(uint32_t line_offset) const { return marked_blocks(line_offset) != 0; }

private:
    static constexpr uint32_t all_bytes(uint8_t value) { return value * 0x0101'0101U; }

    // A line that starts on a word boundary, as every line does unless its area starts at an odd word, has the marks
    // of each block in one aligned word.
    BlockSet marked_blocks(uint32_t line_offset) const {
        BlockSet marked = 0;
        if (line_offset % block_bytes || line_offset > address::plane_size - line_bytes) {
            for (uint32_t x = 0; x < line_bytes; ++x) {
                if (vram_dirty.graphics[(line_offset + x) % address::plane_size] & bank_) marked |= block_of(8 * x);
            }
            return marked;
        }
        const MarkWords<uint32_t> blocks(line_offset);
#pragma GCC unroll 20
        for (int block = 0; block < line_blocks; ++block) {
            if (blocks[block] & bank_) marked |= BlockSet{1} << block;
        }
        return marked;
    }

    PixelGroup colours_at(uint32_t offset) const {
        const auto bits = [&](uint32_t plane) {
            return plane_expand[plane_expand_index(plane, planes_[plane][offset])];
        };
        return bits(0) | bits(1) | bits(2) | bits(3);
    }

    using PlanePointers = std::array<const uint8_t*, 4>;

    PlanePointers planes_at(uint32_t offset) const {
        PlanePointers planes = planes_;
#pragma GCC unroll 4
        for (const uint8_t*& plane : planes) plane += offset;
        return planes;
    }

    // With registers of half a group, a group from the table of each plane would take two loads and two ORs a plane.
    // Instead a pair of planes gives four pixels at a time: the left half of each group from the high bits of their
    // bytes and the right half from the low ones. Where a block starts on a word boundary, each plane's word holds its
    // 32 pixels.
    [[gnu::always_inline]] static void convert_word_block(uint8_t* halves, PlanePointers& planes,
                                                          const PlanePairExpand& pairs, uint32_t low_bits) {
        const auto next_word = [&](uint32_t plane) {
            const uint32_t word = load_aligned_le<uint32_t>(planes[plane]);
            planes[plane] += sizeof word;
            return word;
        };
        const auto indexes = [&](uint32_t low_plane, uint32_t high_plane) {
            return (low_plane & low_bits) | (high_plane & low_bits) << 4;
        };
        const uint32_t b = next_word(0), r = next_word(1), g = next_word(2), e = next_word(3);
        put_halves(halves, indexes(b >> 4, r >> 4), indexes(g >> 4, e >> 4), pairs);
        put_halves(halves + sizeof(uint32_t), indexes(b, r), indexes(g, e), pairs);
    }

    [[gnu::noinline]] static void convert_word_blocks(uint8_t* halves, PlanePointers planes, int blocks,
                                                      const PlanePairExpand& pairs, uint32_t low_bits) {
        for (const uint8_t* const end = halves + blocks * block_width; halves != end; halves += block_width) {
            convert_word_block(halves, planes, pairs, low_bits);
        }
    }

    [[gnu::noinline]] static void convert_word_lines(std::span<LayerLine> lines, PlanePointers planes,
                                                     const PlanePairExpand& pairs, uint32_t low_bits) {
        for (LayerLine& line : lines) {
            for (int block = 0; block < line_blocks; ++block) {
                convert_word_block(line.pixels() + block * block_width, planes, pairs, low_bits);
            }
        }
    }

    // The same half of four groups, by the indexes into `pairs` for the low planes and for the high ones.
    static void put_halves(uint8_t* halves, uint32_t low_planes, uint32_t high_planes, const PlanePairExpand& pairs) {
#pragma GCC unroll 4
        for (int i = 0; i < block_groups; ++i) {
            const uint32_t half = pairs[low_byte(low_planes >> 8 * i)] | pairs[low_byte(high_planes >> 8 * i)] << 2;
            store_aligned_le<uint32_t>(halves + sizeof(PixelGroup) * i, half);
        }
    }

    // The blocks may run past the end of the planes, and on from their start.
    void convert(PixelGroup* groups, uint32_t offset, int blocks) const {
        const uint32_t count = blocks * block_bytes;
        if (offset > address::plane_size - count) {
            for (uint32_t i = 0; i < count; ++i) groups[i] = colours_at((offset + i) % address::plane_size);
        } else if (!registers_hold_a_group && offset % block_bytes == 0) {
            convert_word_blocks(reinterpret_cast<uint8_t*>(groups), planes_at(offset), blocks, pairs_, low_bits_);
        } else {
#pragma GCC unroll 8
            for (uint32_t i = 0; i < count; ++i) groups[i] = colours_at(offset + i);
        }
    }

    uint32_t bank_;  // its mark in each byte
    std::array<const uint8_t*, 4> planes_;
    // Reached through the converter, so that the word conversion holds both in registers: the table's address, which
    // an index then reaches in one step, and the mask, which would otherwise be built anew at each use.
    const PlanePairExpand& pairs_ = plane_pair_expand;
    const uint32_t low_bits_ = 0x0F0F'0F0F;
};

// Whatever marks a bank's bytes also sets its flag, which stays set until the bank is built: without it there is
// nothing to clear.
void clear_marks(uint32_t bank) {
    if (!(display.graphics_flags & layer_flag::written(bank))) return;
    const uint64_t other_bank = ~all_pixels(layer_flag::written(bank));
    const MarkWords<uint64_t> words(0);
#pragma GCC unroll 8
    for (size_t i = 0; i < address::plane_size / sizeof other_bank; ++i) words.set(i, words[i] & other_bank);
}

// The text colour over each group of pixels.
using RowColours = std::array<uint8_t, row_cells>;

void colour_lit_pixels(LayerLine& pixels, const RowColours& colours) {
    uint8_t* pixel = pixels.pixels();
    for (const uint8_t colour : colours) {
#pragma GCC unroll 8
        for (int i = 0; i < group_width; ++i, ++pixel) *pixel = mono_flags[*pixel] & colour;
    }
}

// A cell is `cell_step` groups of pixels wide.
void build_monochrome(uint32_t bank, bool rebuild_all, uint32_t cell_step) {
    const LineRange text = screen_geometry.text, graphics = screen_geometry.graphics;
    Layer& layer = graphics_layers[bank];

    // Where no text is scanned, nothing gives the pixels a colour.
    if (rebuild_all) {
        clear_lines(layer, {0, text.top});
        clear_lines(layer, {text.bottom, graphics.bottom});
        screen_mark_lines(line_mark::graphics(bank));
    }

    const BankConverter converter(bank);
    GraphicsScan<AreaUnit::vram_lines> scan;
    for (int y = graphics.top; y < text.top; ++y) scan.next_line();

    RowColours colours{};
    bool row_changed = false;
    const auto fetch_row = [&](uint32_t first_cell) {
        row_changed = rebuild_all || is_row_marked(first_cell);
        for (uint32_t i = 0; i < colours.size(); ++i) {
            colours[i] = text_attribute::colour(cell_attribute((first_cell + (i & ~(cell_step - 1))) % text_cells));
        }
    };
    scan_text(std::min(text.bottom, graphics.bottom), fetch_row, [&](int y, int) {
        if (y < graphics.top) return;
        if (row_changed || converter.is_line_marked(scan.offset())) {
            converter.convert_line(layer[y], scan.offset(), true);
            colour_lit_pixels(layer[y], colours);
            mark_blocks(line_mark::graphics(bank), y, whole_line);
        }
        scan.next_line();
    });
    clear_marks(bank);
}

}  // namespace

void screen_build_graphics(uint32_t bank, bool rebuild_all) {
    // On a 15 kHz monitor every line is shown, whatever the mode.
    const bool skips_odd_lines = (gdc.mode1 & mode1::lines200) && !(gdc.monitor_flags & monitor_flag::khz15);

    const BankConverter converter(bank);
    Layer& layer = graphics_layers[bank];
    GraphicsScan<AreaUnit::screen_lines> scan;
    const int top = screen_geometry.graphics.top, bottom = screen_geometry.graphics.bottom;
    if (rebuild_all && !skips_odd_lines) {
        // As on a screen of one area with no line repeated, the bytes of the next lines may follow on.
        for (int y = top; y < bottom;) {
            const uint32_t offset = scan.offset();
            int lines = 1;
            for (scan.next_line(); y + lines < bottom && scan.offset() == offset + lines * line_bytes;
                 scan.next_line()) {
                ++lines;
            }
            converter.convert_lines(std::span(layer).subspan(y, lines), offset);
            mark_whole_lines(line_mark::graphics(bank), y, lines);
            y += lines;
        }
    } else {
        for (int y = top; y < bottom; ++y, scan.next_line()) {
            if (skips_odd_lines && y % 2) continue;
            mark_blocks(line_mark::graphics(bank), y, converter.convert_line(layer[y], scan.offset(), rebuild_all));
        }
    }
    clear_marks(bank);
}

void screen_draw_graphics_mono(uint32_t bank, bool rebuild_all) { build_monochrome(bank, rebuild_all, 1); }
void screen_draw_graphics_mono_wide(uint32_t bank, bool rebuild_all) { build_monochrome(bank, rebuild_all, 2); }

}  // namespace ovx
