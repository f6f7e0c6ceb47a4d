// An off-screen image of the user interface: packed rows of pixels (RGB565 for all drawing) with an optional plane of
// one alpha byte per pixel. Rectangles are in the surface's own coordinates and are clipped to it.
#pragma once

#include <cstdint>

#include "common/owner.h"
#include "ui/geometry.h"

namespace ovx {

inline constexpr int max_surface_pixels = 1 << 24;
inline constexpr uint8_t opaque = 255;  // as an alpha byte

// As a rectangle argument: all of the surface, whatever its size.
inline constexpr Rect whole_surface{0, 0, max_surface_pixels, max_surface_pixels};

struct Surface {
    int width, height;
    int bytes_per_pixel;
    int stride;   // in bytes
    Point place;  // on the overlay, or on the surface that it is a part of
    int bits_per_pixel;
    int pixel_count;
    uint8_t* pixels;
    uint8_t* alpha;  // null without an alpha plane

    Rect bounds() const { return {0, 0, width, height}; }
    int offset_of(Point p) const { return p.x + p.y * width; }
    uint16_t* pixels16() const { return reinterpret_cast<uint16_t*>(pixels); }
};

void surface_destroy(Surface* surface);
using ScopedSurface = Owner<Surface, surface_destroy>;

enum class Alpha : bool { without, with };

// These give null for an impossible size or depth, and when memory runs out. A new surface is all zero; depth 0 is 16.
ScopedSurface surface_create(Size size, Alpha alpha = Alpha::without, int bits_per_pixel = 16);
ScopedSurface surface_create_resized(const Surface& source, Size size, int bits_per_pixel);
ScopedSurface surface_duplicate(const Surface& source);

// 0 when the surface has an alpha plane afterwards.
int surface_add_alpha(Surface& surface);

// The area that the surface covers where it is placed.
inline Rect surface_get_rect(const Surface& surface) { return moved(surface.bounds(), surface.place); }

// Both may be empty.
inline Rect surface_clip_rect(const Surface& surface, const Rect& rect) { return intersection(surface.bounds(), rect); }
inline Rect surface_intersect_placed(const Surface& surface, const Rect& other) {
    return intersection(surface_get_rect(surface), other);
}

// Colours are 00RRGGBBh; an 8-bit surface takes the low byte.
void surface_clear(Surface& surface, const Rect& rect);
void surface_fill(Surface& surface, const Rect& rect, uint32_t colour);
void surface_fill_alpha(Surface& surface, const Rect& rect, uint8_t alpha);
void surface_fill_rgb_alpha(Surface& surface, const Rect& rect, uint32_t colour, uint8_t alpha);

// Level 0 leaves the picture, 64 gives the colour.
void surface_tint(Surface& surface, const Rect& rect, uint32_t colour, int level);

// From left to right, dithered between the 16 levels of each channel's top four bits.
void surface_gradient(Surface& surface, const Rect& rect, uint32_t left_colour, uint32_t right_colour);

}  // namespace ovx
