// The LIO entries that draw dots and figures. Dots go straight into the planes, lines through the GDC's engine.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>
#include <utility>

#include "bios/graphics.h"
#include "bios/lio/entries.h"
#include "machine/devices/gdc_draw.h"

namespace ovx {
namespace {

using enum LioResult;

// ---- Dots

constexpr uint8_t dot_mask(int x) { return 0x80 >> x % 8; }

// Dots outside the clip are dropped, so callers may pass points beyond the screen. The test comes
// before offset_of, which would turn a negative coordinate into an offset outside the plane.
void plot(const LioCanvas& canvas, int x, int y, uint8_t colour) {
    if (!canvas.clip.contains(x, y)) return;
    const uint32_t offset = canvas.offset_of(x, y);
    for (uint32_t plane = canvas.first_plane; plane < canvas.end_plane; ++plane) {
        // Clears as well as sets, so the old colour is replaced: on three planes, colour 5 sets
        // planes 0 and 2 and clears plane 1.
        set_bits(vram_plane(canvas.bank, plane)[offset], dot_mask(x), canvas.is_lit(colour, plane));
    }
    vram_mark_graphics(canvas.bank, offset);
}

// ---- Lines

struct Dot {
    int x, y;
};

// A plane in which the colour has no dot is drawn in clear mode and not skipped, or the old colour
// would show through. Only the start address takes top_line into account; the vector gets the
// coordinates as they are.
void draw_on_plane(const LioCanvas& canvas, uint32_t plane, Dot from, Dot to, uint8_t colour, uint16_t pattern) {
    gdc_draw_line(ead_of_plane(plane) + ead_of_dot(from.x, canvas.top_line + from.y),
                  gdc_vector_params(from.x, from.y, to.x, to.y), pattern,
                  canvas.is_lit(colour, plane) ? DrawMode::set : DrawMode::clear);
}

// Cuts a line to `low`..`high` along one axis, and returns whether any of it is left. The ends keep their order.
bool clip_axis(Dot& first, Dot& second, int Dot::*along, int Dot::*across, int low, int high) {
    const bool is_forward = first.*along <= second.*along;
    // These are references, sorted along the axis, so the cuts below move the caller's own dots
    // whichever way the line runs.
    Dot &start = is_forward ? first : second, &end = is_forward ? second : first;
    // Also drops everything when the clip is empty. A line that passes and still needs a cut has
    // ends that differ along the axis, so the division by `run` below cannot be by zero.
    if (start.*along > high || end.*along < low || low > high) return false;

    // Taken before either end moves, so both cuts follow the slope of the whole line. The 64-bit
    // type matters: with 16-bit coordinates, twice the product of two differences can exceed 32
    // bits.
    const int64_t run = end.*along - start.*along, rise = end.*across - start.*across;
    const auto rise_over = [&](int cut) { return static_cast<int>((2 * rise * cut / run + 1) >> 1); };
    // std::exchange moves the end and returns its old place, which gives the length cut off. With
    // a start at -3, `low` at 0, a run of 10 and a rise of 5, the cut is 3; 2 * 5 * 3 / 10 + 1 is
    // 4, and half of it, 2, is added across.
    if (start.*along < low) start.*across += rise_over(low - std::exchange(start.*along, low));
    // Measured back from the far end, hence the subtraction.
    if (end.*along > high) end.*across -= rise_over(std::exchange(end.*along, high) - high);
    return true;
}

void draw_line(const LioCanvas& canvas, Dot first, Dot second, uint8_t colour, uint16_t pattern) {
    Dot from = first, to = second;
    if (!clip_axis(from, to, &Dot::x, &Dot::y, canvas.clip.left, canvas.clip.right)) return;
    const bool goes_up = from.y > to.y;
    if (!clip_axis(from, to, &Dot::y, &Dot::x, canvas.clip.top, canvas.clip.bottom)) return;
    // Hands the engine the upper end first. The direction was noted before the vertical cut, which
    // can leave both ends on one line.
    if (goes_up) std::swap(from, to);

    // The pattern stays where it would be on the whole line.
    pattern = std::rotr(pattern, std::max(std::abs(from.x - first.x), std::abs(from.y - first.y)));
    for (uint32_t plane = canvas.first_plane; plane < canvas.end_plane; ++plane) {
        draw_on_plane(canvas, plane, from, to, colour, pattern);
    }
}

// Each side is a separate line from its top or left value on, so a pattern starts afresh on each
// of them. The corners are drawn twice.
void draw_box(const LioCanvas& canvas, const LioRect& box, uint8_t colour, uint16_t pattern) {
    for (const int x : {box.left, box.right}) draw_line(canvas, {x, box.top}, {x, box.bottom}, colour, pattern);
    for (const int y : {box.top, box.bottom}) draw_line(canvas, {box.left, y}, {box.right, y}, colour, pattern);
}

constexpr std::array<uint8_t, 1> solid_tile = {0xFF};

// A tile has a byte for each plane of each of its rows, and is laid from the corner of the view. The engine takes
// the pattern from bit 0 on, so the row's first dot, so many dots right of that corner, takes the bit that far in.
void lio_fill_box(const LioCanvas& canvas, const LioRect& box, uint8_t colour,
                  std::span<const uint8_t> tile = solid_tile) {
    const LioRect& clip = canvas.clip;
    // The guest may give the corners in either order, so each pair is sorted before it is cut to
    // the clip.
    const int left = std::max(std::min(box.left, box.right), clip.left);
    const int right = std::min(std::max(box.left, box.right), clip.right);
    const int top = std::max(std::min(box.top, box.bottom), clip.top);
    const int bottom = std::min(std::max(box.top, box.bottom), clip.bottom);
    // An empty height needs no test of its own, because the loop over the rows then makes no pass.
    if (left > right) return;

    // Skips the tile bytes of the rows between the view's top and the box: 2 rows down on three
    // planes starts at byte 6. `top` is never above the clip, so the difference is not negative.
    size_t next = canvas.planes() * (top - clip.top);
    for (int y = top; y <= bottom; ++y) {
        for (uint32_t plane = canvas.first_plane; plane < canvas.end_plane; ++plane) {
            // The tile has its leftmost dot in bit 7, so the byte is reversed first. For a tile of
            // 80h and a box 3 dots into the view, 01h rotates to 20h; its bit 5 is dot 3 + 5 = 8
            // of the view, a multiple of 8 as it should be. Tile bytes run on modulo the length,
            // which therefore must not be zero.
            const uint8_t dots = std::rotr(gdc_bit_reverse(tile[next++ % tile.size()]), left - clip.left);
            draw_on_plane(canvas, plane, {left, y}, {right, y}, colour, make_word(dots, dots));
        }
    }
}

struct LineBlock {
    enum class Kind : uint8_t { line, box, filled_box };
    static constexpr uint8_t plain = 0, outlined = 1, tiled = 2;  // styles of a filled box

    LioRect ends;
    uint8_t colour;
    Kind kind;
    uint8_t style;
    std::array<uint8_t, 2> pattern;  // for an outlined box, the first is the colour inside
    uint8_t tile_length;
    uint16_t tile_offset, tile_segment;
};
// The block is read as raw guest bytes, so its layout must not shift. The words of the tile's
// address fall on offsets 14 and 16, which needs no padding.
static_assert(sizeof(LineBlock) == 18);

LioResult draw_filled_box(const LioCall& call, const LineBlock& block, uint8_t colour) {
    const LioCanvas canvas = lio_prepare(call);
    if (block.style == LineBlock::tiled) {
        if (block.tile_length == 0) return illegal_argument;
        // As large as a length of one byte can ask for, so the read below needs no further bound.
        std::array<uint8_t, UINT8_MAX> buffer;
        const auto tile = std::span(buffer).first(block.tile_length);
        mem_read_block_seg(block.tile_segment, block.tile_offset, tile);
        lio_fill_box(canvas, block.ends, colour, tile);
    } else if (block.style == LineBlock::outlined) {
        // The inside is filled first, over the edges too, and the outline then goes on top. In the
        // other order the outline would be lost.
        lio_fill_box(canvas, block.ends, call.colour_or_foreground(block.pattern[0]));
        draw_box(canvas, block.ends, colour, gdc_solid_pattern);
    } else {
        // Styles other than outlined and tiled end up here as a solid fill.
        lio_fill_box(canvas, block.ends, colour);
    }
    return ok;
}

}  // namespace

LioResult lio_cls(LioCall& call) {
    const LioCanvas canvas = lio_prepare(call);
    // The clip itself is the box, so only the view is cleared, not the whole screen.
    lio_fill_box(canvas, canvas.clip, call.work.background);
    return ok;
}

LioResult lio_pset(LioCall& call) {
    struct Block {
        LioPoint at;
        uint8_t colour;
    };
    constexpr uint8_t sets_dot = 1;  // in AH; anything else resets it
    const auto block = lio_parameters<Block>();
    // AH matters only when the block leaves the colour at its default; a colour given there is
    // used either way.
    const uint8_t default_colour = cpu.ah() == sets_dot ? call.work.foreground : call.work.background;
    plot(lio_prepare(call), block.at.x, block.at.y, block.colour == lio_default ? default_colour : block.colour);
    return ok;
}

LioResult lio_point(LioCall& call) {
    constexpr uint8_t outside = 0xFF;
    const auto [x, y] = lio_parameters<LioPoint>();
    const LioCanvas canvas = lio_prepare(call);
    if (!canvas.clip.contains(x, y)) {
        // Cannot be mistaken for a colour, as four planes give 15 at most.
        cpu.al() = outside;
        return ok;
    }
    cpu.al() = 0;
    // Bits are numbered from the canvas's first plane, so a single plane answers 0 or 1 whichever
    // plane it is.
    for (uint32_t i = 0; i < canvas.planes(); ++i) {
        const uint8_t dots = vram_plane(canvas.bank, canvas.first_plane + i)[canvas.offset_of(x, y)];
        set_bits(cpu.al(), 1U << i, dots & dot_mask(x));
    }
    return ok;
}

LioResult lio_line(LioCall& call) {
    const auto block = lio_parameters<LineBlock>();
    const uint8_t colour = call.colour_or_foreground(block.colour);
    // With three planes, colours from 8 up are refused; with four, those from 16 up.
    if (colour >= call.colour_count()) return illegal_argument;

    // A style other than plain takes the two pattern bytes for a line or an empty box. A filled
    // box ignores the result and reads those bytes in its own way.
    const uint16_t pattern =
        block.style == LineBlock::plain ? gdc_solid_pattern : bios_line_pattern(block.pattern[0], block.pattern[1]);
    const auto [x1, y1, x2, y2] = block.ends;
    switch (block.kind) {
        case LineBlock::Kind::line: draw_line(lio_prepare(call), {x1, y1}, {x2, y2}, colour, pattern); return ok;
        case LineBlock::Kind::box: draw_box(lio_prepare(call), block.ends, colour, pattern); return ok;
        case LineBlock::Kind::filled_box: return draw_filled_box(call, block, colour);
        // The kind is a raw guest byte, so it can hold a value that the enumeration does not name.
        default: return illegal_argument;
    }
}

LioResult lio_circle(LioCall& call) {
    struct Block {
        LioPoint centre, radius;
        uint8_t colour;
    };
    constexpr int step_clocks = 240;
    const auto block = lio_parameters<Block>();
    if (block.radius.x != block.radius.y) return ok;

    const LioCanvas canvas = lio_prepare(call);
    const uint8_t colour = call.colour_or_foreground(block.colour);
    // Plots a point in all four quadrants. With dx or dy at 0 some dots coincide, which does no
    // harm since plotting replaces the colour.
    const auto plot_mirrored = [&](int dx, int dy) {
        for (const int x : {-dx, dx}) {
            for (const int y : {-dy, dy}) plot(canvas, block.centre.x + x, block.centre.y + y, colour);
        }
    };

    // The midpoint method, over one octant.
    for (int x = 0, y = block.radius.y, error = -y; x <= y; ++x) {
        plot_mirrored(x, y);
        // Swapping the coordinates mirrors the octant at the diagonal, which completes the circle.
        plot_mirrored(y, x);
        // Counted for each step, including those whose dots fall outside the clip.
        call.drawing_clocks += step_clocks;
        error += 2 * x + 1;
        // Moves y in once the error is no longer negative. Radius 3 starts with an error of -3 and
        // plots (0,3), (1,3) and (2,2); the next x, 3, is past y, now 1, and ends the loop. A
        // radius of 0 plots the centre, a negative one nothing.
        if (error >= 0) error -= 2 * --y;
    }
    return ok;
}

}  // namespace ovx
