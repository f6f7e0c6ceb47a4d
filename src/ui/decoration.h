// What the menu bar and the dialogs have in common: the title bar, its buttons, and the look of greyed things.
#pragma once

#include "ui/icon_cache.h"
#include "ui/surface/packed.h"

namespace ovx {

// Between a window's edge and what it holds.
inline constexpr int window_border = 3;

// Where a title bar has its icon.
Rect title_icon_rect(const Rect& title_bar);

void surface_draw_title_bar(Surface& surface, const Rect& rect, IconId icon, const char* text);

void surface_draw_minimize_button(Surface& surface, const Rect& rect, bool pressed);
void surface_draw_close_button(Surface& surface, const Rect& rect, bool pressed);

// How far the face of something pressed moves.
constexpr Point pressed_shift(bool pressed) { return {pressed, pressed}; }

// Calls draw(shift, colour) once for text in the usual colour, and twice for embossed grey.
template <class Painter>
void draw_in_text_colour(bool greyed, Painter draw) {
    if (greyed) draw(Point{1, 1}, UiColour::emboss);
    draw(Point{}, greyed ? UiColour::greyed_text : UiColour::text);
}

}  // namespace ovx
