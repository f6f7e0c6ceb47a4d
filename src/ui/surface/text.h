// Shift-JIS text in a host font, blended onto 8-bit and 16-bit surfaces.
#pragma once

#include <cstdint>

#include "machine/host.h"
#include "ui/surface/surface.h"

namespace ovx {

// `at` is the top-left corner of the first glyph. Both return the point at which the line would go on.
// On an 8-bit surface the colour is a level. On a surface with alpha the text becomes opaque.
Point surface_draw_text(Surface& surface, HostFont* font, const char* text, uint32_t colour, Point at,
                        const Rect& clip = whole_surface);

// Where there is an alpha plane, the glyphs' coverage goes into that and their pixels get the plain colour.
Point surface_draw_text_mask(Surface& surface, HostFont* font, const char* text, uint32_t colour, Point at,
                             const Rect& clip = whole_surface);

Size text_extent(HostFont* font, const char* text);
int text_line_height(HostFont* font);

}  // namespace ovx
