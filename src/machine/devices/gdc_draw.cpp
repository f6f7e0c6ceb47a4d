/*
 * Draws the slave controller's figures and data writes into video memory at once and accounts for
 * their duration separately. A figure's EAD, pattern and mode become a `GdcDrawContext`, whose dot
 * operations are picked once from the EGC, GRCG and mode settings. The line, arc, rectangle and
 * character routines walk over points and pass their dots to `gdc_draw_pixel`, which turns the
 * pattern, clips and counts. The count goes to `gdc_charge_dots`, which extends a busy event, and
 * that event ends the drawing status. `gdc_build_arc_table` has to run before the first arc.
 */
#include "machine/devices/gdc_draw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "machine/config.h"
#include "machine/devices/crtc.h"
#include "machine/devices/egc.h"
#include "machine/devices/vram.h"

namespace ovx {
namespace {

constexpr uint32_t bytes_per_line = 2 * gdc_words_per_line;

constexpr std::array GdcPlaneBase = {address::plane_e, address::plane_b, address::plane_r, address::plane_g};

// Bits 14-15 are the index: 0x4000 gives `plane_b`, 0xC000 `plane_g`.
constexpr uint32_t plane_of(uint32_t ead) { return GdcPlaneBase[ead >> 14 & 3]; }

// ---- Geometry

// Coordinates wrap at 16 bits.
struct Point {
    int16_t x, y;

    constexpr Point operator+(Point other) const {
        return {static_cast<int16_t>(x + other.x), static_cast<int16_t>(y + other.y)};
    }
    constexpr Point operator*(int factor) const {
        return {static_cast<int16_t>(x * factor), static_cast<int16_t>(y * factor)};
    }
};

// `along` leads from dot to dot in a run, `across` from one run to the next. They stand at a right
// angle, or at half of that for slanted characters: direction 0 runs down and has its next run to
// the right, or, slanted, to the right and one lower.
struct Steps {
    Point along, across;
};

// By direction; the second eight are those of slanted characters.
// clang-format off
constexpr std::array<Steps, 16> GdcDirectionSteps = {{
    {{0,  1}, { 1,  0}}, {{ 1,  1}, { 1, -1}}, {{ 1, 0}, { 0, -1}}, {{ 1, -1}, {-1, -1}},
    {{0, -1}, {-1,  0}}, {{-1, -1}, {-1,  1}}, {{-1, 0}, { 0,  1}}, {{-1,  1}, { 1,  1}},
    {{0,  1}, { 1,  1}}, {{ 1,  1}, { 1,  0}}, {{ 1, 0}, { 1, -1}}, {{ 1, -1}, { 0, -1}},
    {{0, -1}, {-1, -1}}, {{-1, -1}, {-1,  0}}, {{-1, 0}, {-1,  1}}, {{-1,  1}, { 0,  1}},
}};

// The major and the minor axis of a line or an arc.
constexpr std::array<Steps, 8> octants = {{
    {{0,  1}, { 1, 0}}, {{ 1, 0}, {0,  1}}, {{ 1, 0}, {0, -1}}, {{0, -1}, { 1, 0}},
    {{0, -1}, {-1, 0}}, {{-1, 0}, {0, -1}}, {{-1, 0}, {0,  1}}, {{0,  1}, {-1, 0}},
}};
// clang-format on

constexpr uint32_t direction_of(const GdcFigure& figure) { return figure.type & gdc_figure::direction; }

// How far an eighth of a circle has bent away from its tangent, in 32768ths of the radius.
constexpr uint32_t arc_steps = 4096;
using GdcArcTable = std::array<uint16_t, arc_steps + 1>;
// Until `gdc_build_arc_table` has run, the entries are 0 and an arc comes out straight. The extra
// entry makes `arc_steps` itself a valid index, for the end of the eighth.
GdcArcTable arc_table;

// ---- Dots

struct GdcDrawContext;
using DotOperation = void (*)(const GdcDrawContext& context, uint32_t offset, uint8_t dot);

// Lives for one figure. `pattern` turns and `dots` grows as it is drawn; the rest stays fixed.
struct GdcDrawContext {
    std::array<DotOperation, 2> operations;  // by pattern bit; null leaves the dot as it is
    uint32_t plane;                          // linear address
    uint32_t bank;
    uint16_t pattern;
    Point start;
    uint32_t dots;  // visited, also outside the plane
};

// Bits outside the mask stay. With bits 1101, data 1010 and mask 1110, replace gives 1011,
// complement 0111, clear 0101 and set 1111.
constexpr uint32_t apply(DrawMode mode, uint32_t bits, uint32_t data, uint32_t mask) {
    switch (mode) {
        case DrawMode::replace: return (bits & ~mask) | (data & mask);
        case DrawMode::complement: return bits ^ (data & mask);
        case DrawMode::clear: return bits & ~(data & mask);
        default: return bits | (data & mask);
    }
}

template <DrawMode mode>
void plot_in_plane(const GdcDrawContext& context, uint32_t offset, uint8_t dot) {
    uint8_t& byte = guest_memory[context.plane + context.bank * address::second_bank + offset];
    byte = low_byte(apply(mode, byte, dot, dot));
    vram_mark_graphics(context.bank, offset);
}

// The dot's position within the word is ignored: any lit dot writes the tiles over all 16 dots of
// its word.
void plot_tile_words(const GdcDrawContext& context, uint32_t offset, uint8_t) {
    offset &= ~1U;
    for (uint32_t plane = 0; plane < 4; ++plane) {
        if (grcg.mode >> plane & 1) continue;  // a plane that the charger leaves out
        store_aligned_le<uint16_t>(vram_plane(context.bank, plane) + offset, grcg.tiles[plane]);
    }
    vram_mark_graphics<uint16_t>(context.bank, offset);
}

void plot_tile_dot(const GdcDrawContext& context, uint32_t offset, uint8_t dot) {
    for (uint32_t plane = 0; plane < 4; ++plane) {
        if (grcg.mode >> plane & 1) continue;
        uint8_t& byte = vram_plane(context.bank, plane)[offset];
        // `dot` masks eight bits at most, so only the low byte of the tile counts, at even and odd
        // offsets alike.
        byte = low_byte(apply(DrawMode::replace, byte, grcg.tiles[plane], dot));
    }
    vram_mark_graphics(context.bank, offset);
}

// The lower address is the low byte of a word, so a dot at an odd offset moves to the high byte:
// offset 81 with dot 0x80 becomes the word 0x8000 at offset 80.
void plot_through_egc(const GdcDrawContext& context, uint32_t offset, uint8_t dot) {
    egc_write_word(context.plane + (offset & ~1U), offset & 1 ? make_word(0, dot) : dot);
}

std::array<DotOperation, 2> dot_operations(DrawMode mode) {
    using enum DrawMode;
    // The EGC goes before the GRCG. With either, the figure's mode plays no part and pattern zeros
    // leave the dot alone.
    if (vram_access_mode.bits & vram_mode::egc) return {nullptr, plot_through_egc};
    if (grcg.drawing_mode & vram_mode::grcg_on) {
        return {nullptr, grcg.drawing_mode & vram_mode::grcg_modify ? plot_tile_dot : plot_tile_words};
    }
    // `plot_in_plane` passes the dot as data and mask alike, so it can't write a 0 by replacing.
    // Replace is therefore split into a clear for pattern zeros and a set for ones.
    if (mode == replace) return {plot_in_plane<clear>, plot_in_plane<set>};
    if (mode == complement) return {nullptr, plot_in_plane<complement>};
    return {nullptr, mode == clear ? plot_in_plane<clear> : plot_in_plane<set>};
}

GdcDrawContext gdc_draw_context(uint32_t ead, uint16_t pattern, DrawMode mode) {
    // Word 85 with dot 3 becomes x = 85 % 40 * 16 + 3 = 83 and y = 85 / 40 = 2.
    const uint32_t word = ead & gdc_count_bits, dot = ead >> 20 & 15;
    return {.operations = dot_operations(mode),
            .plane = plane_of(ead),
            .bank = display.access_bank,
            .pattern = pattern,
            .start = {static_cast<int16_t>(word % gdc_words_per_line * 16 + dot),
                      static_cast<int16_t>(word / gdc_words_per_line)},
            .dots = 0};
}

// A dot past the right edge lands on a later line, as the chip knows only addresses.
constexpr int offset_of(Point at) { return at.y * static_cast<int>(bytes_per_line) + at.x / 8; }
constexpr bool is_in_plane(Point at) { return at.x >= 0 && at.y >= 0 && offset_of(at) < int{address::plane_size}; }

// The pattern turns and the dot is counted even where nothing is drawn, so a figure that leaves
// the plane keeps its dashes in phase and its full cost. Bit 7 of a byte is its leftmost dot.
inline void gdc_draw_pixel(GdcDrawContext& context, Point at) {
    const DotOperation operation = context.operations[context.pattern & 1];
    context.pattern = std::rotr(context.pattern, 1);
    ++context.dots;
    if (operation && is_in_plane(at)) operation(context, offset_of(at), 0x80 >> (at.x & 7));
}

// Returns the point after the last.
Point draw_run(GdcDrawContext& context, Point at, Point step, uint32_t count) {
    for (; count > 0; --count, at = at + step) gdc_draw_pixel(context, at);
    return at;
}

// ---- Characters

// Larger counts are cut down to this.
constexpr uint32_t max_character_size = 768;

// A zoom nibble of 0 draws at single size, 15 at sixteenfold.
uint32_t magnification() { return (gdc.slave.zoom & 0x0FU) + 1; }
uint32_t character_size(uint32_t count_less_one) {
    // The count wraps before it is cut down: D = 0 arrives as 0xFFFFFFFF, becomes 16384 through
    // the mask and the 1 added, and ends as 768.
    return std::min((count_less_one & gdc_count_bits) + 1, max_character_size);
}

// Whether a run of the greatest magnification that starts here might touch the plane.
constexpr bool is_near_plane(Point at) {
    // A run has at most 16 dots: from -16 it ends at -1 and misses the plane, from -15 it can
    // reach 0. x has no upper limit, because dots past the right edge go on to later lines.
    constexpr int reach = 16, lines = address::plane_size / bytes_per_line + 1;
    return at.x > -reach && at.y > -reach && at.y < lines + reach;
}

// One line of a character: a run of dots for each 1 of the rotating pattern. Returns the pattern as it is left.
template <class Pattern>
Pattern draw_magnified_row(GdcDrawContext& context, Point at, Point step, uint32_t columns, Pattern pattern) {
    const uint32_t zoom = magnification();
    // Zeros only move the point on and are not counted. The rotation has the width of `Pattern`,
    // so an 8-bit row repeats after 8 columns and a 16-bit one after 16.
    for (; columns > 0; --columns, pattern = std::rotr(pattern, 1)) {
        // Nearly all of a very large character lies outside, and need only be counted.
        if ((pattern & 1) && is_near_plane(at)) {
            draw_run(context, at, step, zoom);
        } else if (pattern & 1) {
            context.dots += zoom;
        }
        at = at + step * static_cast<int>(zoom);
    }
    return pattern;
}

void gdc_draw_text(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode) {
    if (figure.type & gdc_figure::slanted) {
        // Reversing both bytes and swapping them mirrors all 16 bits: 0x0001 becomes 0x8000.
        pattern = make_word(gdc_bit_reverse(high_byte(pattern)), gdc_bit_reverse(low_byte(pattern)));
    }
    GdcDrawContext context = gdc_draw_context(ead, gdc_solid_pattern, mode);
    const auto [along, across] = GdcDirectionSteps[direction_of(figure)];
    Point row_start = context.start;
    for (uint32_t line = 0; line < magnification(); ++line, row_start = row_start + across) {
        // The pattern carries over from line to line. At magnification 2 and 8 dots to a line, the
        // first line uses bits 0-7 and the second bits 8-15.
        pattern = draw_magnified_row(context, row_start, along, character_size(figure.d - 1U), pattern);
    }
    gdc_charge_dots(context.dots);
}

// FIGD and GCHRD differ in their line pattern and in how they draw a character.
void draw_figures(uint16_t pattern, auto draw_character) {
    const GdcFigure& figure = gdc.slave.figure;
    const uint32_t ead = gdc.slave.ead();
    const DrawMode mode = draw_mode_of(gdc.slave.data_mode);
    // The type bits do not exclude each other: a type with several of them draws each of its
    // figures, all from the same EAD.
    if (figure.type & gdc_figure::line) gdc_draw_line(ead, figure, pattern, mode);
    if (figure.type & gdc_figure::character) draw_character(ead, figure, mode);
    if (figure.type & gdc_figure::arc) gdc_draw_arc(ead, figure, pattern, mode);
    if (figure.type & gdc_figure::rectangle) gdc_draw_rect(ead, figure, pattern, mode);
    // Has to come last, as `figure` refers to the very parameters that this resets.
    gdc_clear_draw_params(gdc.slave);
}

// The fixed length compiles only if `pattern_start` leaves exactly eight bytes of the PRAM.
std::span<const uint8_t, 8> pattern_ram() { return std::span(gdc.slave.pram).subspan<GdcParameters::pattern_start>(); }

}  // namespace

void gdc_build_arc_table() {
    constexpr double sine_of_45_degrees = 0.70710678118654;
    for (uint32_t i = 0; i < arc_table.size(); ++i) {
        // Entry i stands for the point i / 4096 of the way to 45 degrees, measured along the
        // tangent. The bend there is 1 minus the cosine; the last entry, 0.29289 x 32768, is cut
        // to 9597, so 16 bits suffice.
        const double sine = i * sine_of_45_degrees / arc_steps;
        arc_table[i] = static_cast<uint16_t>((1 - std::sqrt(1 - sine * sine)) * 32768);
    }
}

// The direction is an index into `octants`. From (10, 10) to (15, 12), dx = 5 and dy = 2 give
// direction 1, DC = 5 and D1 = 4; D = -1 and D2 = -6 are stored as 0xFFFF and 0xFFFA.
GdcFigure gdc_vector_params(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int direction = 0;
    if (x1 == x2) {
        // Two equal points also come here and get a length of 0, which draws a single dot.
        direction = y2 < y1 ? 3 : 7;
    } else if (x2 > x1) {
        direction = y2 > y1 ? 0 + (dx >= dy) : 2 + (dy >= dx);
    } else {
        direction = y2 < y1 ? 4 + (dx >= dy) : 6 + (dy >= dx);
    }
    const int major = std::max(dx, dy), minor = std::min(dx, dy);
    return {.type = static_cast<uint8_t>(gdc_figure::line | direction),
            .dc = static_cast<uint16_t>(major),
            .d = static_cast<uint16_t>(2 * minor - major),
            .d2 = static_cast<uint16_t>(2 * minor - 2 * major),
            .d1 = static_cast<uint16_t>(2 * minor),
            .dm = 0xFFFF};
}

void gdc_draw_line(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode) {
    GdcDrawContext context = gdc_draw_context(ead, pattern, mode);
    const auto [major, minor] = octants[direction_of(figure)];
    const uint32_t length = figure.dc & gdc_count_bits;

    // Twice the distance along the minor axis is i x D1 / length; it is kept as a quotient and a remainder.
    const uint32_t divisor = std::max(length, 1U);
    const uint32_t whole_step = figure.d1 / divisor, remainder_step = figure.d1 % divisor;
    uint32_t doubled = 0, remainder = 0;
    Point on_axis = context.start;
    for (uint32_t i = 0; i <= length; ++i, on_axis = on_axis + major) {
        // Adding 1 before halving rounds to the nearest dot, halves upward. A length of 5 with D1
        // = 4 gives the offsets 0, 0, 1, 1, 2, 2 for the exact 0, 0.4, 0.8, 1.2, 1.6, 2.
        gdc_draw_pixel(context, on_axis + minor * static_cast<int>((doubled + 1) / 2));
        doubled += whole_step;
        remainder += remainder_step;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++doubled;
        }
    }
    gdc_charge_dots(context.dots);
}

void gdc_draw_arc(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode) {
    GdcDrawContext context = gdc_draw_context(ead, pattern, mode);
    const auto [major, minor] = octants[direction_of(figure)];
    const uint32_t radius = figure.d & gdc_count_bits;
    // A radius of 100 gives 1014141 / 14142 = 71.
    const uint32_t eighth = (radius * 10000 + 14141) / 14142;  // the radius over the root of 2, rounded up

    if (eighth == 0) {
        gdc_draw_pixel(context, context.start);
    } else {
        // DM passes over the first dots and DC can end the arc early. The limit at `eighth` keeps
        // the table index within `arc_steps`. The 0xFFFF that `gdc_clear_draw_params` leaves in DM
        // lies past any eighth, so no dot is drawn until DM is set again.
        for (uint32_t i = figure.dm & gdc_count_bits; i <= std::min(figure.dc & gdc_count_bits, eighth); ++i) {
            // 0x4000 is half of 32768 and rounds the product. At radius 100 and i = 71 this is
            // (9597 x 100 + 16384) >> 15 = 29.
            const uint32_t bend = (arc_table[i * arc_steps / eighth] * radius + 0x4000) >> 15;
            gdc_draw_pixel(context, context.start + major * static_cast<int>(i) + minor * static_cast<int>(bend));
        }
    }
    gdc_charge_dots(context.dots);
}

void gdc_draw_rect(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode) {
    GdcDrawContext context = gdc_draw_context(ead, pattern, mode);
    const auto [along, across] = GdcDirectionSteps[direction_of(figure)];
    Point corner = context.start;
    // Each side stops one dot short of the next corner, where the following side begins, so no
    // corner is drawn twice and the pattern runs on around it. D = 4 and D2 = 2 draw 4 + 2 + 4 + 2
    // = 12 dots, the outline of 5 by 3.
    for (const int sign : {1, -1}) {
        corner = draw_run(context, corner, along * sign, figure.d & gdc_count_bits);
        corner = draw_run(context, corner, across * sign, figure.d2 & gdc_count_bits);
    }
    gdc_charge_dots(context.dots);
}

void gdc_draw_gchr(uint32_t ead, const GdcFigure& figure, std::span<const uint8_t, 8> rows, DrawMode mode) {
    GdcDrawContext context = gdc_draw_context(ead, gdc_solid_pattern, mode);
    const auto [along, across] = GdcDirectionSteps[direction_of(figure) + (figure.type & gdc_figure::slanted ? 8 : 0)];
    const uint32_t lines = character_size(figure.dc) * magnification();
    Point row_start = context.start;
    for (uint32_t line = 0; line < lines; ++line, row_start = row_start + across) {
        const uint8_t pattern = rows[7 - line / magnification() % 8];
        draw_magnified_row(context, row_start, along, character_size(figure.d - 1U), pattern);
    }
    gdc_charge_dots(context.dots);
}

void gdc_draw_figd() {
    const auto pattern = load_le<uint16_t>(pattern_ram().data());
    draw_figures(pattern, [pattern](uint32_t ead, const GdcFigure& figure, DrawMode mode) {
        gdc_draw_text(ead, figure, pattern, mode);
    });
}

void gdc_draw_gchrd() {
    // Lines, arcs and rectangles get this one byte twice as their 16-bit pattern; a character uses
    // all eight rows.
    const uint8_t last_row = pattern_ram().back();
    draw_figures(make_word(last_row, last_row), [](uint32_t ead, const GdcFigure& figure, DrawMode mode) {
        gdc_draw_gchr(ead, figure, pattern_ram(), mode);
    });
}

void gdc_write_data() {
    // By `GdcTransfer`.
    constexpr std::array<uint16_t, 4> transferred_bits = {0xFFFF, 0, 0x00FF, 0xFF00};
    const GdcChip& chip = gdc.slave;
    const GdcTransfer transfer = gdc_transfer_of(chip.command);
    if (transfer == GdcTransfer::none) return;

    const uint16_t transferred = transferred_bits[static_cast<size_t>(transfer)];
    // A one-byte transfer fills both halves, and `transferred` lets one through: 0x5A for the high
    // byte gives 0x5A5A under 0xFF00.
    const uint16_t data = make_word(chip.data[0], chip.data[transfer == GdcTransfer::word ? 1 : 0]);
    const uint32_t words = chip.figure.dc + 1U;
    // Data goes straight to the plane that the EAD selects, without the GRCG or the EGC that
    // figures may pass through.
    uint8_t* plane = &guest_memory[plane_of(chip.ead()) + display.access_bank * address::second_bank];
    for (uint32_t i = 0; i < words; ++i) {
        // The word address wraps: after 0x3FFF comes word 0 of the same plane.
        const uint32_t offset = 2 * ((chip.ead() + i) & gdc_count_bits);
        const uint32_t word = load_aligned_le<uint16_t>(plane + offset);
        store_aligned_le<uint16_t>(plane + offset,
                                   apply(draw_mode_of(chip.command), word, data, chip.mask & transferred));
        vram_mark_graphics<uint16_t>(display.access_bank, offset);
    }
    gdc_charge_dots(words);
}

void gdc_charge_dots(uint32_t dots) {
    // A dot takes 720 ns, which is this many 15625ths of a base clock.
    const int64_t dot_time = config.is_8mhz_family() ? 22464 : 27648;
    constexpr int64_t setup_time = 30;
    // Multiplying before dividing keeps the fraction of a clock per dot. In the 8 MHz family with
    // a multiple of 4, 1000 dots take 89856000 / 15625 = 5750 clocks, plus 120 for the setup,
    // which is charged even if no dot was visited.
    gdc_set_busy(dots * dot_time * config.multiple / 15625 + setup_time * config.multiple);
}

void gdc_set_busy(int64_t clocks) {
    // Far longer than any program waits, and far from overflowing the scheduler's clocks.
    constexpr int64_t longest = 0x30000000;
    // Time left from earlier drawing is added: with 500 clocks still to go, a figure of 300 keeps
    // the status up for 800. The limit also makes the cast to 32 bits lossless.
    const int64_t total = std::min(clocks + std::max(event_remaining(EventId::gdc_busy), 0), longest);
    gdc.drawing = gdc_status::drawing;
    event_set(EventId::gdc_busy, static_cast<int32_t>(total), gdc_busy_event, From::now);
}

void gdc_busy_event(EventItem& item) {
    if (item.fired()) gdc.drawing = 0;
}

}  // namespace ovx
