/*
 * Owns the life of the overlay: opening creates the display's overlay and a surface of the same
 * format, and closing undoes both. While it is open, `overlay.mode` decides whether the menu or
 * the dialog gets the input. Changes are gathered in `overlay.dirty` by invalidating or releasing
 * areas, and reach the display at the next flush.
 */
#include "ui/overlay.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/saturate.h"
#include "disk/fdd.h"
#include "ui/dialog/dialog.h"
#include "ui/host.h"
#include "ui/icon_cache.h"
#include "ui/menu/menu.h"
#include "ui/screen_profile.h"

namespace ovx {
namespace {

constexpr uint32_t modal_poll_ms = 5;

// Counts successful openings, so that a modal loop can tell its own overlay from a later one.
uint32_t openings;

}  // namespace

int overlay_init() {
    overlay.font = hostfont_create(ui_metrics().font_size, font_flag::proportional, nullptr);
    overlay.fixed_font = hostfont_create(ui_metrics().font_size, 0, nullptr);
    iconcache_init();
    return 0;
}

void overlay_term() {
    iconcache_term();
    hostfont_destroy(overlay.fixed_font);
    hostfont_destroy(overlay.font);
    overlay = {};
}

int overlay_open(OverlayMode mode) {
    overlay_close();
    OverlayFormat format{};
    if (hostdisplay_overlay_create(format) != 0) return 1;
    overlay.surface = surface_create({format.width, format.height}, Alpha::with, format.bits_per_pixel);
    if (!overlay.surface) {
        hostdisplay_overlay_destroy();
        return 1;
    }
    rect_accum_reset(overlay.dirty);
    // The mode is set only once everything exists, so after a failure `overlay_is_open` stays
    // false.
    overlay.mode = mode;
    ++openings;
    return 0;
}

void overlay_close() {
    // The mode is cleared first, so a nested call to `overlay_close` returns at once.
    switch (std::exchange(overlay.mode, OverlayMode::none)) {
        case OverlayMode::none: return;
        case OverlayMode::menu: menu_close(); break;
        case OverlayMode::dialog: dialog_destroy(); break;
    }
    // Shows what the menu or dialog marked on its way out. It has to come before the reset, as a
    // flush without a surface does nothing.
    overlay_flush(nullptr);
    overlay.surface.reset();
    hostdisplay_overlay_destroy();
}

void overlay_pointer(Point pen, PenAction action) {
    // That is far off any screen, and small enough for all arithmetic on the pen.
    pen = {saturate16(pen.x), saturate16(pen.y)};
    switch (overlay.mode) {
        case OverlayMode::none: break;
        case OverlayMode::menu: menu_pointer(pen, action); break;
        case OverlayMode::dialog: dialog_pointer(pen, action); break;
    }
}

void overlay_keys(uint32_t nav_keys) {
    if (overlay.mode == OverlayMode::menu) menu_keys(nav_keys);
}

void overlay_invalidate(const Surface& surface, const Rect& rect) {
    if (!overlay.surface) return;
    // The rectangle is clipped to its own surface, moved to overlay coordinates and clipped again:
    // a left edge of 10 on a surface placed at 100 becomes 110.
    const Rect area = surface_clip_rect(*overlay.surface, moved(surface_clip_rect(surface, rect), surface.place));
    if (!area.empty()) rect_accum_add(overlay.dirty, &area);
}

void overlay_release(const Surface& surface) {
    if (!overlay.surface) return;
    surface_fill_alpha(*overlay.surface, surface_get_rect(surface), overlay_mask::uncovered);
    overlay_invalidate(surface);
}

void overlay_flush(OverlayPainter painter) {
    const Rect* dirty = rect_accum_get(overlay.dirty);
    if (!dirty || !overlay.surface) return;
    if (painter) painter(*overlay.surface, *dirty);
    hostdisplay_overlay_show(*dirty);
    // Comes last because `dirty` was obtained from this accumulator and is in use until here.
    rect_accum_reset(overlay.dirty);
}

void overlay_modal_loop() {
    // Emulated time stops, and with it the write-back of a cached floppy track.
    fdd_flush();

    // One round of messages can close the dialog and open the menu, which must not keep the machine waiting.
    const uint32_t opening = openings;
    while (overlay_is_open() && openings == opening && winmain_wait_ms(modal_poll_ms)) {
    }
}

}  // namespace ovx
