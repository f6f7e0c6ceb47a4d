// Pictures moving from one surface to another. Each operation is one of two clipping rules with one pixel operation:
//
//   surface_blit...         `part` of the source goes to the point `at`.
//   surface_draw_placed...  the source goes to its own place plus `offset`, as far as that is inside `clip`.
//
// Surfaces are 16-bit unless a comment says otherwise. With the wrong depths, or without an alpha plane that it needs,
// an operation does nothing. Masks and patterns are aligned to the destination. Levels run from 0 to 64.
#pragma once

#include <array>
#include <cstdint>

#include "ui/surface/surface.h"

namespace ovx {

// ---- Copies, between surfaces of any one depth

void surface_blit(Surface& to, Point at, const Surface& from, const Rect& part = whole_surface);
void surface_draw_placed(Surface& to, const Rect& clip, const Surface& from, Point offset = {});

// The source and the destination may be the same pixels.
void surface_blit_overlap(Surface& to, Point at, const Surface& from, const Rect& part);

// The alpha bytes go along where both surfaces have them.
void surface_blit_with_alpha(Surface& to, Point at, const Surface& from, const Rect& part);
void surface_draw_placed_alpha(Surface& to, const Rect& clip, const Surface& from, Point offset);

// The destination's alpha bytes under the copy become `mark`.
void surface_draw_placed_mark(Surface& to, const Rect& clip, const Surface& from, Point offset, uint8_t mark);

// ---- Copies of some pixels

// Eight rows, with the top bit on the left.
using BlitPattern = std::array<uint8_t, 8>;

void surface_blit_pattern(Surface& to, Point at, const Surface& from, const Rect& part, const BlitPattern& pattern);
void surface_draw_placed_pattern(Surface& to, const Rect& clip, const Surface& from, Point offset,
                                 const BlitPattern& pattern);

// Bit n of the mask stands for every 16th column or row from n on.
void surface_draw_placed_columns(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask);
void surface_draw_placed_rows(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask);

// ---- Blends by the source's alpha

// In a source without alpha, black is transparent.
void surface_blit_transparent(Surface& to, Point at, const Surface& from, const Rect& part = whole_surface);
void surface_draw_placed_transparent(Surface& to, const Rect& clip, const Surface& from, Point offset);

// The destination becomes opaque wherever the source is not transparent.
void surface_blit_blend_mark(Surface& to, Point at, const Surface& from, const Rect& part);

void surface_draw_placed_fade(Surface& to, const Rect& clip, const Surface& from, Point offset, int level);
void surface_draw_placed_alpha_columns(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask);
void surface_draw_placed_alpha_rows(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask);

// ---- Mixtures

// Keeps `kept` 256ths of the destination.
void surface_blit_mix(Surface& to, Point at, const Surface& from, const Rect& part, int kept);

// Level 0 gives the colour, 64 the source.
void surface_blit_toward(Surface& to, Point at, const Surface& from, const Rect& part, uint32_t colour, int level);
void surface_draw_placed_toward(Surface& to, const Rect& clip, const Surface& from, Point offset, uint32_t colour,
                                int level);

// The source says how much of the colour is painted: field by field, or as an 8-bit surface.
void surface_draw_placed_colourise(Surface& to, const Rect& clip, const Surface& from, Point offset, uint32_t colour);
void surface_draw_placed_coverage(Surface& to, const Rect& clip, const Surface& from, Point offset, uint32_t colour);

// Level 0 gives `first`, which has the destination's coordinates, and 64 gives `second`, which the rule addresses.
void surface_crossfade(Surface& to, Point at, const Surface& first, const Surface& second, const Rect& part, int level);
void surface_crossfade_placed(Surface& to, const Rect& clip, const Surface& first, const Surface& second, Point offset,
                              int level);

// A crossfade whose progress, from -1 to 255, is `bias` plus an 8-bit map stretched over the area.
void surface_transition(Surface& to, const Rect& clip, const Surface& first, const Surface& second, Point offset,
                        const Surface& map, int bias);

// ---- Scaling

// Both draw an area of the source's size in squares of `block` pixels.
void surface_blit_zoom(Surface& to, Point at, const Surface& from, const Rect& part, int block);
void surface_blit_mosaic(Surface& to, Point at, const Surface& from, const Rect& part, int block);

// Takes the nearest pixel.
void surface_blit_stretch(Surface& to, const Rect& area, const Surface& from, const Rect& part);

}  // namespace ovx
