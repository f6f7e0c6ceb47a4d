/*
 * Turns the character code, line and half that the guest selects into offsets in `font_memory`.
 * The port handlers store the selection in `cgwin.registers`, and those for code and line then run
 * cgwin_update(), which works out the two window offsets and whether the window can be written.
 * The pattern port uses the registers directly and does not go through the window. cgwin_reset()
 * blanks the window without working it out again, so it stays blank until the next write to a code
 * or line port.
 */
#include "machine/devices/cgwin.h"

#include "common/bytes.h"
#include "machine/devices/crtc.h"
#include "machine/devices/gdc.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

namespace cg_port {
constexpr uint8_t code_high = 0xA1;
constexpr uint8_t code_low = 0xA3;
constexpr uint8_t line = 0xA5;
constexpr uint8_t pattern = 0xA9;
}  // namespace cg_port

constexpr uint8_t line_bits = 0x1F;
constexpr uint8_t left_half_bit = 0x20;

uint32_t selected_row() { return cgwin.registers.code & 0x7F; }
bool is_one_byte_code() { return high_byte(cgwin.registers.code) == 0; }
uint32_t selected_half() { return font_offset::kanji(cgwin.registers.code) + cgwin.registers.half; }
// A line may go up to 31; the remainder keeps the access within the selected half of the glyph.
uint8_t& selected_byte() { return font_memory[selected_half() + cgwin.registers.line % font_offset::glyph_size]; }

// The window shows only the selected half of these rows' glyphs.
bool is_shown_by_halves(uint32_t row) {
    return font_row::is_user_defined(row) || (row >= 0x0C && row <= 0x0F) || (row >= 0x58 && row <= 0x5F);
}

void cgwin_update() {
    CgWindow& window = cgwin.window;
    // Only `writable` is worked out anew; `glyph_written` has to survive until the renderer has
    // seen it.
    window.flags &= ~cg_flag::writable;
    // Whatever the cases below leave unset shows blank, such as the even addresses for one-byte
    // codes.
    window.even = window.odd = font_offset::last_blank;

    // The window came with the second graphic charger.
    if (grcg.chip < GraphicCharger::grcg_plus) return;

    const uint32_t code = cgwin.registers.code, row = selected_row();
    if (is_one_byte_code()) {
        window.odd = gdc.mode1 & mode1::font16 ? font_offset::ank16(low_byte(code)) : font_offset::ank8(low_byte(code));
    } else if (font_row::is_half_width(row)) {
        // These glyphs have a left half only, so with the right half selected both offsets stay
        // blank.
        if (cgwin.registers.half == 0) window.odd = selected_half();
    } else if (is_shown_by_halves(row)) {
        window.odd = selected_half();
        if (font_row::is_user_defined(row)) window.flags |= cg_flag::writable;
    } else {
        // A full-width glyph shows both halves at once, left at even and right at odd addresses,
        // so the half selected at the line port does not matter here.
        window.even = font_offset::kanji(code);
        window.odd = window.even + font_offset::right_half;
    }
}

void cgwin_out_code_high(uint16_t, uint8_t value) {
    cgwin.registers.code = make_word(low_byte(cgwin.registers.code), value);
    cgwin_update();
}

void cgwin_out_code_low(uint16_t, uint8_t value) {
    cgwin.registers.code = make_word(value, high_byte(cgwin.registers.code));
    cgwin_update();
}

void cgwin_out_line(uint16_t, uint8_t value) {
    cgwin.registers.line = value & line_bits;
    cgwin.registers.half = value & left_half_bit ? 0 : font_offset::right_half;
    cgwin_update();
}

void cgwin_out_pattern(uint16_t, uint8_t value) {
    // Other rows hold the fixed font, so writes to them are dropped.
    if (!font_row::is_user_defined(selected_row())) return;
    selected_byte() = value;
    cgwin.window.flags |= cg_flag::glyph_written;
}

uint8_t cgwin_in_pattern(uint16_t) {
    const auto [code, half, line] = cgwin.registers;
    if (font_row::is_half_width(low_byte(code))) return half == 0 ? selected_byte() : 0;
    if (!is_one_byte_code()) return selected_byte();
    // One-byte codes read the 16-line font whatever `mode1` says, and lines past the end of the
    // glyph read 0.
    return line < font_offset::glyph_size ? font_memory[font_offset::ank16(low_byte(code)) + line] : 0;
}

}  // namespace

void cgwin_init() { cgwin.registers = {}; }

void cgwin_reset() {
    cgwin.window = {};
    // Offset 0 left by the clearing would show a glyph, so both are pointed at a blank one.
    cgwin.window.even = cgwin.window.odd = font_offset::last_blank;
}

void cgwin_bind() {
    ioport_attach_out_sys(cg_port::code_high, port_mask::exact, {cgwin_out_code_high});
    ioport_attach_out_sys(cg_port::code_low, port_mask::exact, {cgwin_out_code_low});
    ioport_attach_out_sys(cg_port::line, port_mask::exact, {cgwin_out_line});
    ioport_attach_out_sys(cg_port::pattern, port_mask::exact, {cgwin_out_pattern});
    ioport_attach_in_sys(cg_port::pattern, port_mask::exact, {cgwin_in_pattern});
}

}  // namespace ovx
