// A whole font as a BMP picture of 2048 x 2048 pixels, black on white: the user's "FONT.BMP", or the cache.
//
// One-byte character n is at (8n, 0), and a 16x16 glyph at (16 x row, 16 x second byte).
#pragma once

#include "screen/font_parts.h"

namespace ovx {

inline constexpr FontParts font_bitmap_parts = font_part::all & ~font_part::ank8;

FontParts font_read_bmp(const char* path, FontParts missing);

// Draws the picture with the host's font. Leaves no partial file behind.
void font_make_cache(const char* path);

}  // namespace ovx
