/*
 * Turns the guest's graphics calls into slave GDC state, work area flags and display state, which
 * have to change together. Start, stop, mode setting and both drawing calls run gdc_flush before
 * they touch the slave GDC, and changes to the picture's layout set layer flags or ask for a
 * redraw. A drawing call reads a FigureBlock from DS:BX, converts it to a GdcFigure, and runs a
 * drawing routine once for each plane chosen by CH. It then leaves the GDC's registers and the
 * work area as a finished figure command would.
 */
#include "bios/graphics.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "bios/guest_record.h"
#include "bios/work_area.h"
#include "cpu/state.h"
#include "machine/devices/gdc.h"
#include "machine/devices/gdc_draw.h"
#include "machine/devices/gdc_palette.h"

namespace ovx {
namespace {

// ---- The display

constexpr GdcSync sync_200_standard = {{0x02, 0x26, 0x03, 0x11, 0x86, 0x0F, 0xC8, 0x94}};
constexpr GdcSync sync_200_high_resolution = {{0x02, 0x26, 0x03, 0x11, 0x83, 0x07, 0x90, 0x65}};
constexpr GdcSync sync_400 = {{0x02, 0x4E, 0x07, 0x25, 0x87, 0x07, 0x90, 0x65}};

constexpr uint32_t area_wide_cycles = 0x40000000;  // the "image" bit of an area, which the fast clock needs

bool is_high_resolution() { return work::display_flags & display_flag::high_resolution; }

// The work area's bit is written even when bios_show_layer returns early because the layer already
// has the wanted state.
void show_graphics(bool shown) {
    gdc_flush(Gdc::slave);
    bios_show_layer(display.graphics_flags, shown);
    set_bits(work::display_flags, display_flag::graphics_shown, shown);
}

// Where the DIP switch allows it, 400 lines are shown with the GDC at 5 MHz. Its pitch then counts bytes.
void choose_clock(bool fast) {
    const bool is_fast = work::graphics_flags & graphics_flag::fast_clock;
    // Past this line the wanted clock differs from the current one, and the XOR at the end relies
    // on that to flip the bit the right way.
    if (!(work::graphics_flags & graphics_flag::fast_clock_allowed) || fast == is_fast) return;

    const GdcSync& sync_200 = is_high_resolution() ? sync_200_high_resolution : sync_200_standard;
    set_bits(gdc.clock_flags, gdc_clock::both, fast);
    gdc.slave.sync = fast ? sync_400 : sync_200;
    gdc.slave.pitch = fast ? 2 * gdc_words_per_line : gdc_words_per_line;
    display.graphics_flags |= layer_flag::settings_changed;
    work::graphics_flags = (work::graphics_flags ^ graphics_flag::fast_clock) | graphics_flag::flash_drawing;
}

// ---- Figures

enum class FigureType : uint8_t { box = 0, line = 1, other_box = 2, circle = 3, arc = 4 };

// Mirrors the guest's block byte for byte, so order and sizes are fixed. The 16-bit fields fall on
// even offsets (x1 at 8, x2 at 22, height at 30), so no padding creeps in.
struct FigureBlock {
    uint8_t colour;
    uint8_t unused1;
    uint8_t draw_mode;
    uint8_t direction;
    std::array<uint8_t, 4> palette;
    uint16_t x1, y1;
    uint16_t length;  // the dots of an arc, or the width of a character
    std::array<uint8_t, 8> unused2;
    uint16_t x2, y2;
    uint16_t skipped_dots;
    uint16_t radius;
    uint16_t height;
    std::array<uint8_t, 8> pattern;
    FigureType type;
    uint8_t unused3;

    uint8_t with_direction(uint8_t figure) const { return figure | (direction & gdc_figure::direction); }
};
static_assert(sizeof(FigureBlock) == 42);

// All count bits set, the same value that count(-1) gives.
constexpr uint16_t no_count = gdc_count_bits;

// Negative values wrap to two's complement within the count bits, as box_figure needs for its
// differences.
constexpr GdcWord count(int value) { return static_cast<uint16_t>(value & gdc_count_bits); }

// In the odd directions the box stands on a corner.
GdcFigure box_figure(const FigureBlock& block) {
    // The corners may come in either order. For dx = 40 and dy = 20, direction 0 gives sides 20
    // and 40, direction 1 gives 10 and 30, direction 2 gives 40 and 20, and direction 3 gives -10
    // and 30, with the -10 wrapped by count. The shift rounds a negative odd difference down,
    // where a division would round towards zero.
    const int dx = std::abs(block.x2 - block.x1), dy = std::abs(block.y2 - block.y1);
    const std::array<std::array<int, 2>, 4> sides = {{
        {dy, dx},
        {(dx - dy) >> 1, (dx + dy) / 2},
        {dx, dy},
        {(dy - dx) >> 1, (dx + dy) / 2},
    }};
    const auto [a, b] = sides[block.direction % 4];
    return {block.with_direction(gdc_figure::rectangle), 3, count(a), count(b), no_count, count(a)};
}

// A radius of 10 gives d = 9 and d / 2 = 4. Only an arc skips dots; a circle goes through here
// with none skipped.
GdcFigure arc_figure(const FigureBlock& block) {
    const GdcWord d = count(block.radius - 1);
    const GdcWord skipped = count(block.type == FigureType::arc ? block.skipped_dots : 0);
    return {block.with_direction(gdc_figure::arc), count(block.length), d, count(d / 2), no_count, skipped};
}

// A length of 0 selects the 8 by 8 size and makes the block's height irrelevant; the counts are
// then 7 and 8.
GdcFigure character_figure(const FigureBlock& block) {
    constexpr int standard_size = 8;
    const bool is_sized = block.length != 0;
    const int width = is_sized ? block.length : standard_size, height = is_sized ? block.height : standard_size;
    return {block.with_direction(gdc_figure::character), count(height - 1), count(width), 0, no_count, no_count};
}

// Leaves the GDC as its own figure command would have.
void bios_gdc_start_figure(uint32_t ead, uint8_t figure_type, DrawMode mode) {
    const auto mode_bits = static_cast<uint8_t>(mode);
    gdc.slave.set_ead(ead);
    gdc.slave.figure.type = figure_type;
    gdc_clear_draw_params(gdc.slave);
    gdc.slave.data_mode = (gdc.slave.data_mode & ~draw_mode_bits) | mode_bits;
    // The mode goes in unshifted, both here and in data_mode, so DrawMode's values have to fit
    // under both masks.
    work::graphics_flags = (work::graphics_flags & ~graphics_flag::draw_mode) | mode_bits;
}

// Calls `draw(ead, mode)` for the one plane that CH names, or for all three in the block's colour.
template <class Draw>
void draw_on_planes(const FigureBlock& block, uint8_t figure_type, Draw draw) {
    constexpr uint32_t all_planes = 3;
    // Bits 4 and 5 of CH: 0 to 2 name one plane, 3 means all of them. CH = 0x10 draws on plane 1
    // alone.
    const uint32_t chosen = cpu.ch() >> 4 & 3;
    const bool is_lower = (cpu.ch() & graphics_mode::area) == graphics_mode::lower_half;
    const uint32_t start = ead_of_dot(block.x1, block.y1 + (is_lower ? half_screen_lines : 0));

    uint32_t ead = 0;
    DrawMode mode = draw_mode_of(block.draw_mode);
    for (uint32_t plane = 0; plane < all_planes; ++plane) {
        if (chosen == all_planes) {
            // Here the colour replaces the block's draw mode: colour 5 sets the dots in planes 0
            // and 2 and clears them in plane 1, so an old colour can't show through.
            mode = block.colour >> plane & 1 ? DrawMode::set : DrawMode::clear;
        } else if (plane != chosen) {
            continue;
        }
        ead = start + ead_of_plane(plane);
        draw(ead, mode);
    }
    // The GDC keeps the address and mode of the last plane drawn, which is plane 2 when all three
    // were chosen.
    bios_gdc_start_figure(ead, figure_type, mode);
}

FigureBlock read_figure_block() {
    gdc_flush(Gdc::slave);
    return bios_read_record<FigureBlock>(cpu.ds(), cpu.bx());
}

}  // namespace

void bios_show_layer(uint8_t& layer_flags, bool shown) {
    // Flipping the bit is right only after this test, which also spares a redraw when nothing
    // changes.
    if (shown == ((layer_flags & layer_flag::shown) != 0)) return;
    layer_flags ^= layer_flag::shown;
    screen_redraw_request |= redraw::all_lines;
}

void bios_graphics_start() { show_graphics(true); }

void bios_graphics_stop() { show_graphics(false); }

void bios_graphics_set_mode(uint8_t mode) {
    gdc_flush(Gdc::master);
    gdc_flush(Gdc::slave);
    const uint8_t area = mode & graphics_mode::area;
    const bool is_whole = area == graphics_mode::whole_screen;
    // This has to come before the area is set up, because the fast clock flag read below is its
    // result. The flag is tested rather than is_whole, since the switch may have been refused.
    choose_clock(is_whole);

    uint32_t first_area = is_whole || area == graphics_mode::upper_half ? 0 : ead_of_dot(0, half_screen_lines);
    if (work::graphics_flags & graphics_flag::fast_clock) first_area |= area_wide_cycles;
    store_le<uint32_t>(gdc.slave.pram.data(), first_area);

    // A 200-line area on a high-resolution display shows each line twice. The cursor form takes
    // the bool as a number, 1 for doubled lines and 0 for single ones.
    const bool doubles_lines = !is_whole && is_high_resolution();
    set_bits(gdc.mode1, mode1::lines200, doubles_lines);
    gdc.slave.cursor_form.p[0] = doubles_lines;

    if (area != graphics_mode::lower_half_same_page) display.display_bank = (mode & graphics_mode::page) != 0;
    // The bit is held in both gdc.mode2 and display.mode2, and the two copies must agree.
    set_bits(gdc.mode2, mode2::egc, mode & graphics_mode::monochrome);
    set_bits(display.mode2, mode2::egc, mode & graphics_mode::monochrome);
    display.graphics_flags |= layer_flag::rebuild_all;
    screen_redraw_request |= redraw::all_lines;
}

void bios_graphics_set_sync_mode(uint8_t value) {
    if (work::display_flags & display_flag::extended_graphics) return;
    gdc.slave.sync.p[0] = value;
    display.graphics_flags |= layer_flag::settings_changed;
    set_bits(work::graphics_flags, graphics_flag::flash_drawing, !(value & GdcSync::draws_in_blanking));
}

void bios_graphics_set_palette() {
    using Pairs = decltype(FigureBlock::palette);
    // The bytes run from the high colours down: the first holds colours 6 and 7, the last 0 and 1,
    // with the even colour in the high nibble. A first byte of 0x12 gives colour 6 the value 1 and
    // colour 7 the value 2.
    uint32_t colour = 8;
    for (const uint8_t pair : bios_read_record<Pairs>(cpu.ds(), cpu.bx() + uint32_t{offsetof(FigureBlock, palette)})) {
        colour -= 2;
        gdc_set_digital_palette_nibble(colour, pair >> 4);
        gdc_set_digital_palette_nibble(colour + 1, pair & 0x0F);
    }
}

// Equals reversing all 16 bits of the word whose low byte is `first`: 0x01, 0x00 becomes 0x8000.
uint16_t bios_line_pattern(uint8_t first, uint8_t second) {
    return make_word(gdc_bit_reverse(second), gdc_bit_reverse(first));
}

void bios_gdc_draw_figure() {
    const FigureBlock block = read_figure_block();
    const uint16_t pattern = bios_line_pattern(block.pattern[0], block.pattern[1]);
    const auto draw = [&](auto* routine, const GdcFigure& figure) {
        draw_on_planes(block, figure.type, [&](uint32_t ead, DrawMode mode) { routine(ead, figure, pattern, mode); });
    };

    // Lines are tested first because their number lies between those of the two box types, which
    // the next comparison takes together.
    if (block.type == FigureType::line) {
        draw(gdc_draw_line, gdc_vector_params(block.x1, block.y1, block.x2, block.y2));
    } else if (block.type < FigureType::circle) {
        draw(gdc_draw_rect, box_figure(block));
    } else {
        draw(gdc_draw_arc, arc_figure(block));
    }
    std::copy_n(block.pattern.begin(), sizeof pattern, work::figure_pattern.begin());
    store_le<uint16_t>(&gdc.slave.pram[GdcParameters::pattern_start], pattern);
}

void bios_gdc_draw_text() {
    const FigureBlock block = read_figure_block();
    const auto rows = std::span(gdc.slave.pram).subspan<GdcParameters::pattern_start>();
    std::ranges::copy(block.pattern, work::figure_pattern.begin());
    // The reversed rows go into the GDC's own parameter memory, and `rows` is a view of it, so
    // this must be done before drawing. The work area keeps the guest's bit order.
    std::ranges::transform(block.pattern, rows.begin(), gdc_bit_reverse);

    const GdcFigure figure = character_figure(block);
    draw_on_planes(block, figure.type, [&](uint32_t ead, DrawMode mode) { gdc_draw_gchr(ead, figure, rows, mode); });
}

}  // namespace ovx
