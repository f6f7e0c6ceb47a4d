// Builds the graphics layers: four planes of bits become one byte for each pixel.
#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "machine/devices/gdc.h"
#include "machine/settings.h"
#include "screen/expand.h"
#include "screen/layers.h"
#include "screen/palette.h"
#include "screen/text_scan.h"

namespace ovx {
namespace {

// A line is checked for marks, and converted, in spans of this many bytes of each plane.
constexpr uint32_t span_bytes = sizeof(uint64_t);
constexpr uint32_t span_width = span_bytes * group_width;
constexpr uint32_t line_spans = layer_width / span_width;

constexpr bool wraps(uint32_t span_offset) { return span_offset > address::plane_size - span_bytes; }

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

// The rare span that wraps around the end of the planes always counts as marked.
bool is_span_marked(uint32_t bank, uint32_t offset) {
    return wraps(offset) || (load_le<uint64_t>(&vram_dirty.graphics[offset]) & all_pixels(layer_flag::written(bank)));
}

uint32_t span_offset(uint32_t line_offset, uint32_t span) {
    return (line_offset + span * span_bytes) % address::plane_size;
}

bool is_line_marked(uint32_t bank, uint32_t line_offset) {
    for (uint32_t span = 0; span < line_spans; ++span) {
        if (is_span_marked(bank, span_offset(line_offset, span))) return true;
    }
    return false;
}

// The pixels of a byte of the blue plane and of its fellows in the other three.
inline PixelGroup colours_at(const uint8_t* blue) {
    const auto bits = [blue](uint32_t plane) { return plane_expand[plane][blue[vram_plane_distance(plane)]]; };
    return bits(0) | bits(1) | bits(2) | bits(3);
}

inline void convert_span(uint8_t* pixels, uint32_t bank, uint32_t offset) {
    const uint8_t* blue = vram_plane(bank, 0);
    if (wraps(offset)) {
        for (size_t i = 0; i < span_bytes; ++i) {
            store_le<PixelGroup>(pixels + i * group_width, colours_at(blue + (offset + i) % address::plane_size));
        }
        return;
    }
#pragma GCC unroll 8
    for (size_t i = 0; i < span_bytes; ++i) {
        store_le<PixelGroup>(pixels + i * group_width, colours_at(blue + offset + i));
    }
}

// Returns whether any of the line was converted.
bool convert_line(LayerLine& pixels, uint32_t bank, uint32_t line_offset, bool whole) {
    bool converted = false;
    for (uint32_t span = 0; span < line_spans; ++span) {
        const uint32_t offset = span_offset(line_offset, span);
        if (!whole && !is_span_marked(bank, offset)) continue;
        convert_span(&pixels[span * span_width], bank, offset);
        converted = true;
    }
    return converted;
}

void clear_marks(uint32_t bank) {
    const uint64_t other_bank = ~all_pixels(layer_flag::written(bank));
    uint8_t* marks = vram_dirty.graphics.data();
#pragma GCC unroll 8
    for (size_t i = 0; i < address::plane_size; i += sizeof other_bank) {
        store_le<uint64_t>(marks + i, load_le<uint64_t>(marks + i) & other_bank);
    }
}

// The text colour over each group of pixels.
using RowColours = std::array<uint8_t, row_cells>;

void colour_lit_pixels(LayerLine& pixels, const RowColours& colours) {
    uint8_t* pixel = pixels.data();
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
        if (row_changed || is_line_marked(bank, scan.offset())) {
            convert_line(layer[y], bank, scan.offset(), true);
            colour_lit_pixels(layer[y], colours);
            dirty_lines[y] |= line_mark::graphics(bank);
        }
        scan.next_line();
    });
    clear_marks(bank);
}

}  // namespace

void screen_build_graphics(uint32_t bank, bool rebuild_all) {
    // On a 15 kHz monitor every line is shown, whatever the mode.
    const bool skips_odd_lines = (gdc.mode1 & mode1::lines200) && !(gdc.monitor_flags & monitor_flag::khz15);

    GraphicsScan<AreaUnit::screen_lines> scan;
    for (int y = screen_geometry.graphics.top; y < screen_geometry.graphics.bottom; ++y, scan.next_line()) {
        if (skips_odd_lines && y % 2) continue;
        if (convert_line(graphics_layers[bank][y], bank, scan.offset(), rebuild_all)) {
            dirty_lines[y] |= line_mark::graphics(bank);
        }
    }
    clear_marks(bank);
}

void screen_draw_graphics_mono(uint32_t bank, bool rebuild_all) { build_monochrome(bank, rebuild_all, 1); }
void screen_draw_graphics_mono_wide(uint32_t bank, bool rebuild_all) { build_monochrome(bank, rebuild_all, 2); }

}  // namespace ovx
