// Lines and frames in the colours of the user interface, on 16-bit surfaces. Every range excludes its end.
#pragma once

#include "ui/surface/colours.h"
#include "ui/surface/surface.h"

namespace ovx {

struct FrameRing {
    UiColour top_left, bottom_right;
};

struct FrameStyle {
    FrameRing outer, inner;
};

inline constexpr int frame_width = 2;

namespace frame_style {
using enum UiColour;
inline constexpr FrameStyle raised{{light, dark_shadow}, {highlight, shadow}};
inline constexpr FrameStyle pressed_glyph_button{{dark_shadow, light}, {shadow, highlight}};
inline constexpr FrameStyle button{{highlight, dark_shadow}, {light, shadow}};
inline constexpr FrameStyle pressed_button{{dark_shadow, dark_shadow}, {shadow, shadow}};
inline constexpr FrameStyle pressed_arrow{{shadow, shadow}, {light, light}};
inline constexpr FrameStyle sunken{{shadow, highlight}, {dark_shadow, light}};
inline constexpr FrameStyle etched{{shadow, highlight}, {highlight, shadow}};
}  // namespace frame_style

void surface_paint(Surface& surface, const Rect& rect, UiColour colour);
void surface_hline(Surface& surface, int left, int y, int right, UiColour colour);
void surface_vline(Surface& surface, int x, int top, int bottom, UiColour colour);

// One pixel wide. `swap` exchanges the two colours.
void surface_frame(Surface& surface, const Rect& rect, FrameRing ring, bool swap = false);
void surface_frame3d(Surface& surface, const Rect& rect, const FrameStyle& style);

// A filled rectangle in a frame.
void surface_draw_panel(Surface& surface, const Rect& rect, UiColour ground, const FrameStyle& style);

// Makes the whole surface an empty raised window.
void surface_draw_window(Surface& surface);
ScopedSurface surface_create_window(Size size, int bits_per_pixel);

}  // namespace ovx
