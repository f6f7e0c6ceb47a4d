/*
 * Sets up the rows, areas and cursor of the text screen, and copies glyphs between font memory and
 * the guest's buffers. A function that changes the GDC's areas or cursor flushes the master GDC
 * first, then writes its parameters, and raises flags in display.text_flags for what has to be
 * redrawn. The mode kept in work::text_mode links the calls: bios_crt_set_mode stores it, and the
 * later area and cursor calls take the number of lines and the row shape from it, so the mode has
 * to be set before them.
 */
#include "bios/crt.h"

#include <array>
#include <utility>

#include "bios/graphics.h"
#include "bios/guest_record.h"
#include "bios/work_area.h"
#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/gdc.h"
#include "machine/dip_switches.h"
#include "screen/font_parts.h"

namespace ovx {
namespace {

struct RowShape {
    uint8_t last_line;
    uint8_t pl, bl, cl;     // for the CRTC
    uint8_t cursor_bottom;  // with the blink rate, as CSRFORM takes them
};

bool is_high_resolution() { return work::text_mode & text_mode::high_resolution; }

// The masked mode is itself the index, so rows20 has to be bit 0. Each shape fills its screen: a
// last_line of 9 means 10 lines, times 20 rows is 200; a last_line of 15 means 16 lines, times 25
// rows is 400.
const RowShape& row_shape(bool high_resolution, uint8_t mode) {
    static constexpr RowShape shapes[2][2] = {
        {{7, 0x00, 7, 8, 0x3B}, {9, 0x1F, 8, 8, 0x4B}},        // 200 lines: 25 rows, 20 rows
        {{15, 0x00, 15, 16, 0x7B}, {19, 0x1E, 17, 16, 0x9B}},  // 400 lines
    };
    return shapes[high_resolution][mode & text_mode::rows20];
}

constexpr uint32_t text_areas = 4;

// An area's length is its lines from bit 4 up.
constexpr uint32_t area_length(uint32_t lines) { return lines << 4; }

// Packs an area into four bytes of parameter RAM, the word address in the low half and the length
// in the high half. A start of 0xA0 with 400 lines gives 0x50 and 0x1900, stored as 0x19000050.
void store_area(uint32_t index, uint16_t start, uint32_t length) {
    store_le<uint32_t>(&gdc.master.pram[4 * index], start / 2 | length << 16);
}

constexpr uint8_t ank16_page = 0x80;

// Row by row: the left byte, then the right.
using WideGlyph = std::array<std::array<uint8_t, 2>, glyph_lines>;

uint32_t row_of(uint16_t jis) { return high_byte(jis) - 0x20U; }
uint32_t kanji_offset(uint16_t jis) { return font_offset::kanji(row_of(jis), low_byte(jis)); }

GlyphSize copy_narrow_glyph(uint32_t glyph, uint8_t height, uint16_t segment, uint16_t pattern) {
    mem_write_block_seg(segment, pattern, font_memory.subspan(glyph, 8 * height));
    return {height, 1};
}

// The high byte picks the font: 0x0041 copies 8 bytes and returns {1, 1}, 0x8041 copies 16 bytes
// and returns {2, 1}. Other codes are taken as JIS, and give 16 bytes in a half-width row or 32
// elsewhere.
GlyphSize copy_glyph(uint16_t code, uint16_t segment, uint16_t pattern) {
    if (high_byte(code) == 0) return copy_narrow_glyph(font_offset::ank8(low_byte(code)), 1, segment, pattern);
    if (high_byte(code) == ank16_page) {
        return copy_narrow_glyph(font_offset::ank16(low_byte(code)), 2, segment, pattern);
    }
    const uint32_t left = kanji_offset(code);
    if (font_row::is_half_width(row_of(code))) return copy_narrow_glyph(left, 2, segment, pattern);

    WideGlyph glyph;
    // Font memory keeps the two halves of a glyph apart, while the guest expects them side by side
    // on each line.
    for (uint32_t line = 0; line < glyph_lines; ++line) {
        glyph[line] = {font_memory[left + line], font_memory[left + font_offset::right_half + line]};
    }
    bios_write_record(segment, pattern, glyph);
    return {2, 2};
}

}  // namespace

void bios_crt_set_mode(uint8_t mode) {
    gdc_flush(Gdc::master);
    const bool high_resolution = !dip::standard_resolution.in(settings.dip_switches);
    work::text_mode = high_resolution ? mode | text_mode::high_resolution : mode;
    set_bits(gdc.mode1, mode1::font16, high_resolution);
    set_bits(gdc.mode1, mode1::columns40, mode & text_mode::columns40);
    set_bits(gdc.mode1, mode1::simple_graphics, mode & text_mode::simple_graphics);
    set_bits(gdc.mode1, mode1::dot_access, mode & text_mode::dot_access);

    const RowShape& shape = row_shape(high_resolution, mode);
    // bios_crt_show_cursor builds the cursor's form from this value, so it has to follow the mode.
    work::last_row_line = shape.last_line;
    crtc.pl = shape.pl;
    crtc.bl = shape.bl;
    crtc.cl = shape.cl;
    crtc.ssl = 0;
    gdc_update_display_enable();
    // Comes last because it picks the row shape from the text mode stored above.
    bios_crt_set_cursor_blink(false);
}

void bios_crt_set_dot_access(bool on) {
    set_bits(work::text_mode, text_mode::dot_access, on);
    set_bits(gdc.mode1, mode1::dot_access, on);
    gdc_update_display_enable();
}

void bios_crt_start_display() { bios_show_layer(display.text_flags, true); }

void bios_crt_stop_display() { bios_show_layer(display.text_flags, false); }

void bios_crt_set_area(uint16_t start) {
    gdc_flush(Gdc::master);
    const uint32_t length = area_length(is_high_resolution() ? 400 : 200);
    // Clearing all the areas first leaves the other three with a length of 0, so area 0 alone
    // covers the screen.
    gdc.master.pram = {};
    store_area(0, start, length);
    work::area_start.set(start / 2);
    work::area_length.set(length);
    display.text_flags |= layer_flag::rebuild_all;
}

void bios_crt_set_areas(uint16_t segment, uint16_t table, uint8_t first, uint8_t count) {
    struct Entry {
        uint16_t start, rows;
    };

    gdc_flush(Gdc::master);
    work::area_table.set(segment, table);
    work::first_area = first;
    work::area_count = count;

    const uint32_t row_lines = (is_high_resolution() ? 16 : 8) << (work::text_mode & text_mode::rows20);
    // Entries past the fourth area are ignored: with first 2 and count 5, areas 2 and 3 are set.
    // Areas outside the range keep what they had.
    for (uint32_t i = 0; i < count && first + i < text_areas; ++i) {
        const auto entry = bios_read_record<Entry>(segment, table + i * uint32_t{sizeof(Entry)});
        store_area(first + i, entry.start, area_length(entry.rows * row_lines));
    }
    display.text_flags |= layer_flag::rebuild_all;
    screen_redraw_request |= redraw::all_lines;
}

void bios_crt_set_cursor_blink(bool steady) {
    gdc_flush(Gdc::master);
    const RowShape& shape = row_shape(is_high_resolution(), work::text_mode);
    work::text_mode &= ~text_mode::attribute_mode;
    work::cursor_blink = steady ? GdcCursorForm::steady : 0;
    gdc.master.cursor_form.p = {shape.last_line, work::cursor_blink, shape.cursor_bottom};
    display.text_flags |= layer_flag::settings_changed | layer_flag::rebuild_all;
}

void bios_crt_show_cursor(bool shown) {
    gdc_flush(Gdc::master);
    const uint8_t form = work::last_row_line | (shown ? GdcCursorForm::cursor_on : 0);
    // Hiding a cursor that is already hidden asks for no redraw, but showing one does so even when
    // the form is unchanged.
    if (std::exchange(gdc.master.cursor_form.p[0], form) != form || shown) {
        display.text_flags |= layer_flag::settings_changed | layer_flag::rebuild_text;
    }
}

void bios_crt_move_cursor(uint16_t offset) {
    gdc_flush(Gdc::master);
    const uint16_t cell = offset / 2;
    if (std::exchange(gdc.master.cursor, cell) != cell) display.text_flags |= layer_flag::settings_changed;
}

GlyphSize bios_crt_read_font(uint16_t code, uint16_t segment, uint16_t offset) {
    // The pattern goes in before the header, since its size is known only after the code is sorted
    // out. The cast wraps the offset within the segment.
    const GlyphSize size = copy_glyph(code, segment, static_cast<uint16_t>(offset + sizeof(GlyphSize)));
    bios_write_record(segment, offset, size);
    return size;
}

void bios_crt_write_user_font(uint16_t code, uint16_t segment, uint16_t offset) {
    // Codes outside the user-defined rows are dropped without a report to the caller.
    if (!font_row::is_user_defined(row_of(code))) return;

    const auto glyph = bios_read_record<WideGlyph>(segment, offset + uint32_t{sizeof(GlyphSize)});
    font_put_wide(bytes_of(glyph), row_of(code), low_byte(code));
    cgwin.window.flags |= cg_flag::glyph_written;
}

void bios_clear_text_vram(uint8_t character, uint8_t attribute) {
    // The limit also spares the word just before the memory switches. Below it, only the even byte
    // of each attribute cell is written.
    constexpr uint32_t attributes_end = address::memory_switches - 2;
    for (uint32_t cell = address::text_vram; cell < address::text_attributes; cell += 2) {
        store_le<uint16_t>(&guest_memory[cell], character);
    }
    for (uint32_t cell = address::text_attributes; cell < attributes_end; cell += 2) guest_memory[cell] = attribute;
    display.text_flags |= layer_flag::rebuild_text;
}

}  // namespace ovx
