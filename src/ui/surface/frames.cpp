#include "ui/surface/frames.h"

#include <utility>

namespace ovx {

void surface_paint(Surface& surface, const Rect& rect, UiColour colour) {
    if (surface.bits_per_pixel == 16) surface_fill(surface, rect, rgb_of(colour));
}

void surface_hline(Surface& surface, int left, int y, int right, UiColour colour) {
    surface_paint(surface, {left, y, right, y + 1}, colour);
}

void surface_vline(Surface& surface, int x, int top, int bottom, UiColour colour) {
    surface_paint(surface, {x, top, x + 1, bottom}, colour);
}

void surface_frame(Surface& surface, const Rect& rect, FrameRing ring, bool swap) {
    if (swap) std::swap(ring.top_left, ring.bottom_right);
    surface_hline(surface, rect.left, rect.top, rect.right - 1, ring.top_left);
    surface_vline(surface, rect.left, rect.top + 1, rect.bottom - 1, ring.top_left);
    surface_hline(surface, rect.left, rect.bottom - 1, rect.right - 1, ring.bottom_right);
    surface_vline(surface, rect.right - 1, rect.top, rect.bottom, ring.bottom_right);
}

void surface_frame3d(Surface& surface, const Rect& rect, const FrameStyle& style) {
    surface_frame(surface, rect, style.outer);
    surface_frame(surface, shrunk(rect, 1), style.inner);
}

void surface_draw_panel(Surface& surface, const Rect& rect, UiColour ground, const FrameStyle& style) {
    surface_paint(surface, shrunk(rect, frame_width), ground);
    surface_frame3d(surface, rect, style);
}

void surface_draw_window(Surface& surface) {
    surface_draw_panel(surface, surface.bounds(), UiColour::face, frame_style::raised);
}

ScopedSurface surface_create_window(Size size, int bits_per_pixel) {
    ScopedSurface window = surface_create(size, Alpha::without, bits_per_pixel);
    if (window) surface_draw_window(*window);
    return window;
}

}  // namespace ovx
