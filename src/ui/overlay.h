// The screen-sized surface that lies over the emulated picture while the menu or a dialog is open. Only one of the two
// is open at a time. The overlay's alpha plane is a mask that tells the display which picture shows at each pixel.
#pragma once

#include <cstdint>

#include "machine/host.h"
#include "ui/surface/surface.h"

namespace ovx {

namespace overlay_mask {
inline constexpr uint8_t emulated = 0;
inline constexpr uint8_t uncovered = 1;  // the display restores the emulated pixel once, and makes this `emulated`
inline constexpr uint8_t covered = 2;
}  // namespace overlay_mask

enum class OverlayMode : uint8_t { none, menu, dialog };

enum class PenAction : uint8_t { move, down, up };

namespace nav_key {
inline constexpr uint32_t select = 0x01;
inline constexpr uint32_t cancel = 0x02;
inline constexpr uint32_t control = 0x04;
inline constexpr uint32_t up = 0x10;
inline constexpr uint32_t down = 0x20;
inline constexpr uint32_t left = 0x40;
inline constexpr uint32_t right = 0x80;
}  // namespace nav_key

struct OverlayState {
    OverlayMode mode;
    HostFont* font;  // proportional: all text of menus and dialogs
    HostFont* fixed_font;
    RectAccumulator dirty;
    ScopedSurface surface;  // only while something is open
};

inline OverlayState overlay;

inline bool overlay_is_open() { return overlay.mode != OverlayMode::none; }

int overlay_init();
void overlay_term();

// Closes what was open before. 0 on success.
int overlay_open(OverlayMode mode);
void overlay_close();

void overlay_pointer(Point pen, PenAction action);
void overlay_keys(uint32_t nav_keys);

// Marks a part of a placed surface for the next flush.
void overlay_invalidate(const Surface& surface, const Rect& rect = whole_surface);

// Gives the area under a placed surface back to the emulated picture.
void overlay_release(const Surface& surface);

// Has the painter bring the changed area of the overlay up to date, and shows it.
using OverlayPainter = void (*)(Surface& target, const Rect& rect);
void overlay_flush(OverlayPainter painter);

// Dispatches messages, and runs no frame, until the overlay is closed or the program ends.
void overlay_modal_loop();

}  // namespace ovx
