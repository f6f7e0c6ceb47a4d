// The drawing engine of the slave GDC. A figure is drawn at once, into one plane or through the GRCG or the EGC; the
// time that the chip would have taken shows only in its status.
//
// A figure starts at an EAD: bits 0-13 are a word of the plane, which has 40 to a line, bits 14-15 the plane
// (intensity, blue, red, green), and bits 20-23 the dot in the word. Bit 0 of a pattern is drawn first.
#pragma once

#include <cstdint>
#include <span>

#include "machine/devices/gdc.h"
#include "machine/event.h"

namespace ovx {

enum class DrawMode : uint8_t { replace, complement, clear, set };

// The mode in the low bits of a data command.
inline constexpr uint8_t draw_mode_bits = 0x03;
constexpr DrawMode draw_mode_of(uint8_t bits) { return static_cast<DrawMode>(bits & draw_mode_bits); }

inline constexpr uint32_t gdc_words_per_line = 40;
inline constexpr uint16_t gdc_solid_pattern = 0xFFFF;

// The EAD bits of plane 0-3 (blue, red, green, intensity), and those of a dot in it.
constexpr uint32_t ead_of_plane(uint32_t plane) { return ((plane + 1) & 3) << 14; }
constexpr uint32_t ead_of_dot(uint32_t x, uint32_t y) { return (y * gdc_words_per_line + x / 16) + ((x % 16) << 20); }

constexpr uint8_t gdc_bit_reverse(uint8_t byte) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed = static_cast<uint8_t>(reversed << 1 | (byte >> bit & 1));
    return reversed;
}

void gdc_build_arc_table();

// The line from one point to another.
GdcFigure gdc_vector_params(int x1, int y1, int x2, int y2);

// Each charges its drawing time.
void gdc_draw_line(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode);
void gdc_draw_arc(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode);
void gdc_draw_rect(uint32_t ead, const GdcFigure& figure, uint16_t pattern, DrawMode mode);
void gdc_draw_gchr(uint32_t ead, const GdcFigure& figure, std::span<const uint8_t, 8> rows, DrawMode mode);

// The commands FIGD, GCHRD and WDAT, with the slave's parameters.
void gdc_draw_figd();
void gdc_draw_gchrd();
void gdc_write_data();

// Both add to the time for which the slave reports that it is drawing.
void gdc_charge_dots(uint32_t dots);
void gdc_set_busy(int64_t clocks);

void gdc_busy_event(EventItem& item);

}  // namespace ovx
