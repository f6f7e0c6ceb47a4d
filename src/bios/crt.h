// The text functions of INT 18h. They set the text GDC's parameters directly, as its commands would.
#pragma once

#include <cstdint>

namespace ovx {

inline constexpr uint8_t white_text = 0xE1;

// `mode` has the bits of `text_mode`.
void bios_crt_set_mode(uint8_t mode);
void bios_crt_set_dot_access(bool on);
void bios_crt_start_display();
void bios_crt_stop_display();

// Offsets are in bytes of text VRAM. An entry of the table is two words: such an offset, and a number of rows.
void bios_crt_set_area(uint16_t start);
void bios_crt_set_areas(uint16_t segment, uint16_t table, uint8_t first, uint8_t count);

// Also hides the cursor.
void bios_crt_set_cursor_blink(bool steady);
void bios_crt_show_cursor(bool shown);
void bios_crt_move_cursor(uint16_t offset);

// In units of 8 dots. The guest's glyph buffers start with one, and have the pattern after it.
struct GlyphSize {
    uint8_t height, width;
};

GlyphSize bios_crt_read_font(uint16_t code, uint16_t segment, uint16_t offset);
void bios_crt_write_user_font(uint16_t code, uint16_t segment, uint16_t offset);

// Keeps the memory switches.
void bios_clear_text_vram(uint8_t character, uint8_t attribute);

}  // namespace ovx
