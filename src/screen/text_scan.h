// How the text screen is scanned. The master GDC fetches a row of cells every so many lines, while the CRTC counts the
// lines of a row on its own and holds the GDC back for the smooth scroll; nothing makes the two agree.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/bytes.h"
#include "cpu/memory.h"
#include "machine/devices/crtc.h"
#include "machine/devices/gdc.h"
#include "screen/layers.h"

namespace ovx {

inline constexpr uint32_t row_cells = 80;

namespace text_attribute {
inline constexpr uint8_t visible = 0x01;
inline constexpr uint8_t blink = 0x02;
inline constexpr uint8_t reverse = 0x04;
inline constexpr uint8_t underline = 0x08;
inline constexpr uint8_t line_or_blocks = 0x10;  // see `mode1::simple_graphics`
constexpr uint8_t colour(uint8_t attribute) { return attribute >> 5; }
}  // namespace text_attribute

inline uint16_t cell_code(uint32_t cell) {
    return load_aligned_le<uint16_t>(&guest_memory[address::text_vram + 2 * cell]);
}
inline uint8_t cell_attribute(uint32_t cell) { return guest_memory[address::text_attributes + 2 * cell]; }

inline bool is_row_marked(uint32_t first_cell) {
    uint8_t marks = 0;
    if (first_cell + row_cells <= text_cells) {
        for (uint32_t i = 0; i < row_cells; ++i) marks |= vram_dirty.text[size_t{first_cell} + i];
    } else {
        for (uint32_t i = 0; i < row_cells; ++i) marks |= vram_dirty.text[(first_cell + i) % text_cells];
    }
    return marks;
}

// The CRTC's line numbers within a row. Glyphs start at line 0, which may be neither the first nor among them.
inline LineRange crtc_row_lines() {
    constexpr int wrap = crtc_register_mask + 1;
    if (crtc.pl >= wrap / 2) return {crtc.pl - wrap, crtc.bl + 1};
    const int end = crtc.bl + 1 - crtc.pl;
    return {crtc.pl, end > 0 ? end : end + wrap};
}

// The GDC's side of the scan: which cells come next.
class TextFetcher {
public:
    TextFetcher() { enter_area(0); }

    // Steps one line, and returns whether it starts with a new row.
    bool wants_row() {
        if (held_lines_ > 0) {
            --held_lines_;
        } else if (lines_in_row_-- == 0) {
            lines_in_row_ = gdc.master.cursor_form.last_row_line();
            return true;
        }
        return area_is_new_;
    }

    // Returns the row's first cell.
    uint32_t take_row() {
        const uint32_t first = cell_ % text_cells;
        cell_ += gdc.master.pitch & ~1U;
        area_is_new_ = false;
        return first;
    }

    void hold(int lines) { held_lines_ = lines; }

    // An area of no lines never ends.
    void line_was_shown() {
        if (--lines_in_area_ != 0) return;
        enter_area((area_ + 1) % 4);
        area_is_new_ = true;
    }

private:
    void enter_area(uint32_t index) {
        area_ = index;
        cell_ = gdc.master.area(index).start;
        lines_in_area_ = gdc.master.area(index).lines;
    }

    uint32_t area_ = 0, cell_ = 0;
    int lines_in_area_ = 0, lines_in_row_ = 0, held_lines_ = 0;
    bool area_is_new_ = false;
};

// Calls `fetch_row(first cell)` for every row, and `show_line(y, CRTC line)` for the layer lines above `bottom`.
void scan_text(int bottom, auto fetch_row, auto show_line) {
    const LineRange row = crtc_row_lines();
    const int rows_above_scroll = crtc.sur ? crtc_register_mask + 1 - crtc.sur : 0;

    // The scroll region loses lines at its top, and makes up for them with a part of one more row.
    constexpr int not_scrolling = -1;
    int scroll_rows = not_scrolling, lines_to_lose = 0;
    const auto start_scroll_region = [&] {
        scroll_rows = crtc.sdr + 1;
        lines_to_lose = crtc.ssl;
    };
    if (rows_above_scroll == 0) start_scroll_region();

    TextFetcher fetcher;
    for (int y = screen_geometry.text.top, line = row.top, rows = 0; y < bottom;) {
        if (fetcher.wants_row()) fetch_row(fetcher.take_row());
        if (scroll_rows == 0 && line >= row.top + crtc.ssl) {
            line = row.top;
            scroll_rows = not_scrolling;
            fetcher.hold(crtc.ssl);
        }

        if (lines_to_lose > 0) {
            --lines_to_lose;
        } else {
            show_line(y++, line);
            fetcher.line_was_shown();
        }

        if (++line >= row.bottom && scroll_rows != 0) {
            line = row.top;
            --scroll_rows;
            if (++rows == rows_above_scroll) start_scroll_region();
        }
    }
}

}  // namespace ovx
