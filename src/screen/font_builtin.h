// The glyphs that are part of the program (assets/glyphs/): those that are peculiar to this machine, and so are in
// neither the host's font nor other machines' ROMs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "screen/font_parts.h"

namespace ovx {

// Narrow glyphs, 16 bytes each, for consecutive codes.
struct AnkBlock {
    CodeRange codes;
    std::span<const uint8_t> glyphs;
};

// Control pictures; bars and lines; symbols.
std::array<AnkBlock, 3> font_builtin_ank16();

// A glyph of the half-width rows (16 bytes) or of the box-drawing row (32 bytes). Empty for any other.
std::span<const uint8_t> font_builtin_glyph(uint32_t row, uint32_t cell);

inline constexpr CodeRange font_builtin_row_range{0x09, 0x0C};

// The 8x8 glyphs, and the same with every line doubled as 8x16.
void font_put_builtin_ank();

void font_copy_ank16_low();
void font_copy_ank16_high();
void font_put_builtin_rows();

}  // namespace ovx
