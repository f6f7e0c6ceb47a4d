// The colours of the host: what each byte of the layers looks like, given the palette registers and the settings.
#pragma once

#include <array>
#include <cstdint>

#include "machine/devices/gdc.h"

namespace ovx {

namespace palette_index {
inline constexpr uint32_t odd_text = 0;  // + (text byte >> 4), on the lines that have no graphics
inline constexpr uint32_t dimmed = 10;   // + graphics byte
inline constexpr uint32_t layers = 26;   // + (graphics byte | text byte)
inline constexpr uint32_t black_text = layers + 16;
}  // namespace palette_index

// RGB565, each in the low half of a word of its own, as the output looks colours up by their index.
using PaletteColour = uint32_t;
using HostPalette = std::array<PaletteColour, 192>;
inline HostPalette host_palette;

// For each graphics colour, FFh when it is lit in monochrome mode, else 0.
using MonoFlags = std::array<uint8_t, 16>;
inline MonoFlags mono_flags;

namespace lcd_mode {
inline constexpr uint8_t on = 0x01;
inline constexpr uint8_t reversed = 0x02;
}  // namespace lcd_mode

// At start-up; the first again when the settings for dimmed lines change, the second when those for the LCD do.
void palette_init();
void palette_init_lcd();
void palette_build_lcd_levels();

// Makes the graphics colours anew, and the text colours if asked, and marks every line for drawing.
void palette_update(bool with_text);

// The graphics colours for one band of the screen.
void palette_set_band(const AnalogPalette& registers);

}  // namespace ovx
