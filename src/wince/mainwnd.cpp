/*
 * Turns window messages into actions on the machine, the menus and the on-screen keyboard. Nothing
 * here runs the machine: winmain_step does that, and this code steers it through `winmain.active`
 * and the quit request. `winmain.machine_on` guards activation, erasing and painting, because such
 * messages also arrive while the window is being created or destroyed. Pen positions are mapped to
 * the picture first, then offered to an open overlay before anything else.
 */
#include "wince/mainwnd.h"

#include "common/bytes.h"
#include "disk/fdd.h"
#include "machine/devices/calendar.h"
#include "platform/gapi.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "ui/overlay.h"
#include "ui/screen_profile.h"
#include "ui/softkbd.h"
#include "ui/sysmenu.h"
#include "wince/hostdisplay.h"
#include "wince/hostkey.h"
#include "wince/winmain.h"

namespace ovx {
namespace {

void on_destroy(HWND window) {
    // Before the loop starts, winmain_start destroys the window itself and returns its own result,
    // so there is nothing to ask for.
    if (!winmain.in_loop) return;
    if (!screen_profile->quits_by_message) {
        winmain_request_quit();
        return;
    }
    // Such a system only takes its screen back from a window that no longer fills it.
    constexpr int small_size = 100;
    MoveWindow(window, 0, 0, small_size, small_size, 1);
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    PostQuitMessage(0);
}

// The calendar counts emulated time, which has stood still while the window could not be seen.
void catch_up() {
    calendar_reset();
    screen_redraw_all();
}

void on_activate(bool active) {
    winmain.active = active;
    if (active) {
        // Input and display come back before the redraw, and sound comes last. The other branch
        // silences the sound first and then gives the rest up in reverse.
        GXResume();
        hostdisplay_set_active(true);
        catch_up();
        hostsound_unmute(Mute::inactive);
    } else {
        hostsound_mute(Mute::inactive);
        hostdisplay_set_active(false);
        GXSuspend();

        // Emulated time stops, and with it the write-back of a cached floppy track.
        fdd_flush();
    }
}

void on_paint(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    // create_window already forces a paint, at a time when there is no machine to draw.
    if (winmain.machine_on) {
        screen_redraw_all();
    } else {
        hostdisplay_clear(false);
    }
    EndPaint(window, &paint);
}

// The arrows' virtual keys go round clockwise, so a quarter turn is a step through them.
uint8_t turned_for_layout(uint8_t vk) {
    if (vk < VK_LEFT || vk > VK_DOWN || !screen_is_landscape()) return vk;
    // VK_LEFT, VK_UP, VK_RIGHT and VK_DOWN are consecutive. With 3 steps VK_UP becomes VK_LEFT,
    // and VK_LEFT wraps round to VK_DOWN; with 1 step VK_UP becomes VK_RIGHT, and VK_DOWN wraps
    // round to VK_LEFT.
    const int quarter_turns = hostdisplay.type == LayoutType::upside_down ? 1 : 3;
    return static_cast<uint8_t>(VK_LEFT + (vk - VK_LEFT + quarter_turns) % 4);
}

void toggle_menu() {
    if (overlay_is_open()) {
        overlay_close();
    } else {
        sysmenu_open({0, 0});
    }
}

void on_key(UINT message, uint8_t vk, uint32_t flags) {
    switch (message) {
        case WM_KEYDOWN:
            if (vk != VK_F11) return hostkey_down(turned_for_layout(vk), flags);
            // A held key sends repeated messages, which would open and close the menu in turn.
            if (!(flags & key_flag::repeated)) toggle_menu();
            return;
        case WM_KEYUP: return hostkey_up(turned_for_layout(vk), flags);
        case WM_SYSKEYDOWN: return hostkey_down(vk, flags);
        default: return hostkey_up(vk, flags);
    }
}

void on_pen(PenAction action, LPARAM position) {
    // The casts keep the sign: a pen dragged just outside the window gives 0xFFFF, which has to
    // become -1 and not 65535.
    const Point pen =
        hostdisplay_map_stylus({static_cast<int16_t>(LOWORD(position)), static_cast<int16_t>(HIWORD(position))});
    // Reported for each release, wherever the pen is by then, since it may have left the keyboard
    // band after the press.
    if (action == PenAction::up) softkbd_pen_up();

    if (overlay_is_open()) {
        overlay_pointer(pen, action);
    } else if (action == PenAction::down && rect_contains(hostdisplay.keyboard_band, pen)) {
        softkbd_pen_down(hostdisplay_to_keyboard_coords(pen));
    } else if (action == PenAction::up && (!screen_profile->has_keyboard || hostdisplay_is_menu_corner(pen))) {
        sysmenu_open(pen);
    }
}

}  // namespace

LRESULT mainwnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // Detaches the input method, so that it does not take keys meant for the emulated
        // keyboard.
        case WM_CREATE: ImmAssociateContext(window, nullptr); break;
        // Ends the loop but leaves the window alone. The default handling would destroy it at
        // once, before winmain_stop has muted the sound and cleared the flags.
        case WM_CLOSE: winmain_request_quit(); break;
        case WM_DESTROY: on_destroy(window); break;
        case WM_PAINT: on_paint(window); break;
        case WM_ACTIVATE:
            // The low word is zero when the window loses activation; the high word tells whether
            // it is minimised and is left out.
            if (winmain.machine_on) on_activate(LOWORD(wparam) != 0);
            break;
        case WM_ERASEBKGND:
            if (winmain.machine_on) catch_up();
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: on_key(message, low_byte(LOWORD(wparam)), static_cast<uint32_t>(lparam)); break;
        case WM_MOUSEMOVE: on_pen(PenAction::move, lparam); break;
        case WM_LBUTTONDOWN: on_pen(PenAction::down, lparam); break;
        case WM_LBUTTONUP: on_pen(PenAction::up, lparam); break;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
    return 0;
}

}  // namespace ovx
