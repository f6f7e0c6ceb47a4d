// Drawing straight into a piece of the frame buffer, in whichever way that is turned. Only 16-bit targets are drawn on.
// Nothing but a picture is checked against the target's size.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/bmp.h"
#include "ui/geometry.h"

namespace ovx {

struct PictureTarget {
    uint8_t* pixels;  // the top-left one
    int width, height;
    int x_step, y_step;  // in bytes; either may be negative
    int bits_per_pixel = 16;

    Rect bounds() const { return {0, 0, width, height}; }
    uint8_t* address_of(int x, int y) const { return pixels + (x * x_step + y * y_step); }
    uint16_t& at(int x, int y) const { return *reinterpret_cast<uint16_t*>(address_of(x, y)); }

    PictureTarget part(const Rect& rect) const {
        return {address_of(rect.left, rect.top), rect.width(), rect.height(), x_step, y_step, bits_per_pixel};
    }
};

// ---- Pictures of 16 colours

inline constexpr size_t bmp4_colours = 16;

// Points into the BMP file that it was parsed from.
struct Bmp4Info {
    const uint8_t* top_row;
    int width, height;
    int row_step;
    size_t palette_count;
    std::array<BmpPaletteEntry, bmp4_colours> palette;
};

// Turns a picture's colours into a target's pixel values.
using PaletteConverter = void (*)(std::span<uint16_t> values, std::span<const BmpPaletteEntry> colours,
                                  int bits_per_pixel);

namespace picture_align {
inline constexpr unsigned top_left = 0x0;
inline constexpr unsigned centre = 0x1, right = 0x2;
inline constexpr unsigned middle = 0x4, bottom = 0x8;
}  // namespace picture_align

// These return 0, or 1 for what is not a whole 4-bit BMP file and for a picture that the target cannot take.
int scrdraw_parse_bmp4(Bmp4Info& info, std::span<const uint8_t> file);
int scrdraw_bmp4(const PictureTarget& target, const Bmp4Info& picture, PaletteConverter convert, unsigned align);
int scrdraw_bmp4(const PictureTarget& target, std::span<const uint8_t> file, PaletteConverter convert, unsigned align);

// ---- Rectangles, glyphs and text

void scrdraw_fill_rect(const PictureTarget& target, const Rect& rect, uint16_t value);

// A glyph is its width, its height, and rows of whole bytes with the leftmost pixel in the top bit.
void scrdraw_glyph(const PictureTarget& target, std::span<const uint8_t> glyph, Point at, uint16_t value);
void scrdraw_glyph2(const PictureTarget& target, std::span<const uint8_t> glyph, Point at, uint16_t background,
                    uint16_t foreground);

// ASCII and half-width katakana in a proportional font 7 pixels high. Other bytes are skipped.
void scrdraw_small_text(const PictureTarget& target, Point at, const char* text, uint16_t value);

// Even steps from the first colour to the last, in each of the four bytes.
void scrdraw_gradient_table(std::span<uint32_t> table, uint32_t first, uint32_t last);

}  // namespace ovx
