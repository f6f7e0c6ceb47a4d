/*
 * Paints the title bar and its two buttons straight onto the surface that the caller passes in,
 * keeping no state between calls. The place of the icon comes from one function, which serves both
 * the painting of the icon and the start of the title text, so the two stay in step. Sizes and
 * glyphs are looked up at each call, so a change of metrics shows at the next painting.
 */
#include "ui/decoration.h"

#include <algorithm>

#include "ui/art.h"
#include "ui/overlay.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

constexpr int title_margin = 2;
constexpr uint32_t title_left_colour = 0x000080;
constexpr uint32_t title_right_colour = 0x000000;

// The compact title bar is lower than the square that it keeps for the icon.
void draw_title_icon(Surface& surface, const Rect& title_bar, IconId id) {
    const Rect square = title_icon_rect(title_bar);
    // The icon must end a pixel above the bar's bottom. With a bar from 0 to 14 and a square of 16
    // that starts at 1, the side is min(16, 14 - 1 - 1) = 12.
    const int side = std::min(square.height(), title_bar.bottom - 1 - square.top);
    if (const Icon icon = iconcache_get(id, {side, side}, surface.bits_per_pixel)) {
        // Only x is centred in the square; y stays at its top, because centring a shortened icon
        // vertically would push it down past the bar.
        surface_draw_icon(surface, *icon, {centred({side, side}, square).x, square.top}, title_bar);
    }
}

void surface_draw_glyph_button(Surface& surface, const Rect& rect, const RleImage& mask, bool pressed) {
    surface_draw_panel(surface, rect, UiColour::button_face,
                       pressed ? frame_style::pressed_glyph_button : frame_style::raised);
    // The glyph starts inside the frame and moves with the pressed face, by one pixel each way.
    surface_draw_rle_mask(surface, mask, top_left(shrunk(rect, frame_width)) + pressed_shift(pressed), UiColour::text);
}

}  // namespace

Rect title_icon_rect(const Rect& title_bar) {
    const int side = ui_metrics().title_icon_size;
    return rect_at(top_left(title_bar) + Point{title_margin, 1}, {side, side});
}

void surface_draw_title_bar(Surface& surface, const Rect& rect, IconId icon, const char* text) {
    surface_gradient(surface, rect, title_left_colour, title_right_colour);
    int x = rect.left + title_margin;
    if (icon != IconId::none) {
        draw_title_icon(surface, rect, icon);
        // The room stays reserved even if the cache has no icon to give. With a square of 16, the
        // text starts at 2 + 16 + 2 = 20.
        x = title_icon_rect(rect).right + title_margin;
    }
    // A font of 12 in a bar of 18 starts 3 down. If the font is the taller, y lies above the bar
    // and the clip to `rect` applies.
    const int y = rect.top + (rect.height() - ui_metrics().font_size) / 2;
    surface_draw_text(surface, overlay.font, text, rgb_of(UiColour::white), {x, y}, rect);
}

void surface_draw_minimize_button(Surface& surface, const Rect& rect, bool pressed) {
    surface_draw_glyph_button(surface, rect, widget_glyphs().minimize, pressed);
}

void surface_draw_close_button(Surface& surface, const Rect& rect, bool pressed) {
    surface_draw_glyph_button(surface, rect, widget_glyphs().close, pressed);
}

}  // namespace ovx
