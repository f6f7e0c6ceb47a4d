// The packed forms of glyphs and icons, which tools/pack_ui_art.py writes.
//
// A glyph is a string of 4-bit values, the low half of each byte first, whose runs go on from row to row:
//
//   image  0-6: one pixel of that colour     7-15, c: (value - 4) pixels of colour c
//          Colour 0 is transparent, colour n is entry n - 1 of the colour table.
//   mask   0-7: a run of that length         8-15, n: a run of (value - 8) x 16 + n
//          Runs are transparent and opaque in turn, starting transparent.
//
// An icon's stream is a byte with the number of length bits, followed by the items that common/lzbmp.h describes.
#pragma once

#include <cstdint>
#include <span>

#include "ui/surface/colours.h"
#include "ui/surface/surface.h"

namespace ovx {

struct RleImage {
    Size size;
    std::span<const uint8_t> data;
};

struct IconSource {
    Size size;
    std::span<const uint8_t> pixels;  // blue, green, red
    std::span<const uint8_t> alpha;   // empty for an opaque icon
};

// Both draw on 16-bit surfaces only, and stop where the data ends.
void surface_draw_rle_image(Surface& surface, const RleImage& image, Point at);
void surface_draw_rle_mask(Surface& surface, const RleImage& mask, Point at, UiColour colour);

// 1, with the destination untouched, when the stream is damaged or too short.
int surface_unpack(std::span<uint8_t> destination, std::span<const uint8_t> packed);

// Null when the icon does not unpack at that depth.
ScopedSurface surface_create_from_icon(const IconSource& icon, int bits_per_pixel);

}  // namespace ovx
