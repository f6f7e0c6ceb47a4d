// The display: the emulated area on the handheld's frame buffer, with the machine's picture at its top left and the
// on-screen keyboard in a band along its bottom.
//
// The renderer draws straight into the frame buffer. While a menu or a dialog is open it draws into a base copy
// instead, which is shown wherever the overlay lets it through. The calls for the renderer and for the overlay are in
// machine/host.h and ui/host.h.
#pragma once

#include <cstdint>
#include <span>

#include "machine/host.h"
#include "platform/window.h"
#include "ui/host.h"
#include "ui/scrdraw.h"
#include "ui/surface/surface.h"
#include "wince/display_layout.h"

namespace ovx {

// Nothing is drawn while either holds.
namespace display_state {
inline constexpr uint8_t closed = 0x01;
inline constexpr uint8_t suspended = 0x02;
}  // namespace display_state

struct HostDisplay {
    uint8_t state = display_state::closed;
    LayoutType type = LayoutType::landscape;
    FramebufferInfo screen{};
    DisplayLayout layout{};
    Rect keyboard_band{};
    bool redraw_keyboard = false;  // and all else around the picture
    Size picture{};                // as the renderer has asked for it
    ScopedSurface base_copy;
};

inline HostDisplay hostdisplay;

// At start-up.
void hostdisplay_set_default_size();

// 0, or 1 after a message box.
int hostdisplay_open(HWND window, Size area);
void hostdisplay_close();

// Returns the previous `display_state`.
uint8_t hostdisplay_set_active(bool active);

void hostdisplay_clear(bool with_background_picture);

// ---- Input

// From the window to the area. A coordinate outside the area becomes the area's width or height.
Point hostdisplay_map_stylus(Point pen);

Point hostdisplay_to_keyboard_coords(Point pen);
bool hostdisplay_is_menu_corner(Point pen);

// Turns the direction pad along with an area that only fits turned.
void hostdisplay_swap_dpad();

}  // namespace ovx
