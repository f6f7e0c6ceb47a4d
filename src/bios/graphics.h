// The graphics functions of INT 18h. They set the graphics GDC's parameters directly, and call its drawing engine.
#pragma once

#include <cstdint>

namespace ovx {

// The argument of bios_graphics_set_mode.
namespace graphics_mode {
inline constexpr uint8_t page = 0x10;
inline constexpr uint8_t monochrome = 0x20;
inline constexpr uint8_t area = 0xC0;
inline constexpr uint8_t lower_half_same_page = 0x00;
inline constexpr uint8_t lower_half = 0x40;
inline constexpr uint8_t upper_half = 0x80;
inline constexpr uint8_t whole_screen = 0xC0;
}  // namespace graphics_mode

// A plane holds one screen of 400 lines, or two of 200.
inline constexpr uint32_t half_screen_lines = 200;

// For the flags of the text layer or of the graphics layer.
void bios_show_layer(uint8_t& layer_flags, bool shown);

void bios_graphics_start();
void bios_graphics_stop();
void bios_graphics_set_mode(uint8_t mode);
void bios_graphics_set_sync_mode(uint8_t value);

// These take a parameter block at DS:BX; the drawing ones also the planes and the half of the screen in CH.
void bios_graphics_set_palette();
void bios_gdc_draw_figure();
void bios_gdc_draw_text();

// A line pattern as the guest gives it, in two bytes, turned into the drawing engine's bit order.
uint16_t bios_line_pattern(uint8_t first, uint8_t second);

}  // namespace ovx
