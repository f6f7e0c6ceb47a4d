/*
 * Turns SDL's events into the handheld's window messages and posts them to the main window. Keys
 * and controller buttons are first looked up as virtual keys, and mouse positions are scaled from
 * the viewport to the handheld's screen. What has to last from one event to the next is kept in
 * the translator: Num Lock for each key, whether the pen is down, and whether the window has the
 * focus.
 */
#include "platform/desktop/sdl/input.h"

#include <algorithm>

#include "platform/desktop/sdl/queue.h"
#include "platform/gapi.h"
#include "platform/keys.h"

namespace ovx {
namespace {

// A `vk` of zero marks a place that has no key here, and no message is posted for it.
struct Key {
    BYTE vk = 0;
    DWORD flags = 0;
};

using KeyMap = std::array<Key, SDL_NUM_SCANCODES>;

// SDL names a place after the key that an American keyboard has there.
constexpr KeyMap key_map = [] {
    KeyMap map{};
    // Gives `count` places in a row as many codes in a row. It fits only where SDL and the virtual
    // keys have the same order, as for the letters.
    const auto run = [&](int place, int vk, int count) {
        for (int i = 0; i < count; ++i) map[place + i] = {static_cast<BYTE>(vk + i)};
    };
    run(SDL_SCANCODE_A, 'A', 26);
    run(SDL_SCANCODE_1, '1', 9);
    run(SDL_SCANCODE_F1, VK_F1, 12);
    run(SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 9);

    constexpr DWORD extended = key_flag::extended;
    // Outside the run above, because SDL has the place of 0 after 9, while the code of '0' comes
    // before '1'.
    map[SDL_SCANCODE_0] = {'0'};
    map[SDL_SCANCODE_MINUS] = {VK_OEM_MINUS};
    // From here the marks follow the Japanese layout and not SDL's names: the place of the equals
    // sign has the caret, that of the left bracket the at sign, and that of the apostrophe the
    // colon.
    map[SDL_SCANCODE_EQUALS] = {VK_OEM_7};
    map[SDL_SCANCODE_INTERNATIONAL3] = {VK_OEM_5};
    map[SDL_SCANCODE_GRAVE] = {VK_OEM_5};  // other keyboards have no yen key, and DOS needs one
    map[SDL_SCANCODE_LEFTBRACKET] = {VK_OEM_3};
    map[SDL_SCANCODE_RIGHTBRACKET] = {VK_OEM_4};
    map[SDL_SCANCODE_SEMICOLON] = {VK_OEM_PLUS};
    map[SDL_SCANCODE_APOSTROPHE] = {VK_OEM_1};
    map[SDL_SCANCODE_BACKSLASH] = map[SDL_SCANCODE_NONUSHASH] = {VK_OEM_6};
    map[SDL_SCANCODE_COMMA] = {VK_OEM_COMMA};
    map[SDL_SCANCODE_PERIOD] = {VK_OEM_PERIOD};
    map[SDL_SCANCODE_SLASH] = {VK_OEM_2};
    map[SDL_SCANCODE_INTERNATIONAL1] = map[SDL_SCANCODE_NONUSBACKSLASH] = {VK_OEM_102};

    map[SDL_SCANCODE_ESCAPE] = {VK_ESCAPE};
    map[SDL_SCANCODE_BACKSPACE] = {VK_BACK};
    map[SDL_SCANCODE_TAB] = {VK_TAB};
    map[SDL_SCANCODE_RETURN] = {VK_RETURN};
    map[SDL_SCANCODE_SPACE] = {VK_SPACE};
    map[SDL_SCANCODE_LSHIFT] = map[SDL_SCANCODE_RSHIFT] = {VK_SHIFT};
    map[SDL_SCANCODE_LCTRL] = {VK_CONTROL};
    // Left and right share a virtual key, and only the flag tells them apart.
    map[SDL_SCANCODE_RCTRL] = {VK_CONTROL, extended};
    map[SDL_SCANCODE_LALT] = {VK_MENU};
    map[SDL_SCANCODE_RALT] = {VK_MENU, extended};
    map[SDL_SCANCODE_CAPSLOCK] = {VK_CAPITAL};
    map[SDL_SCANCODE_INTERNATIONAL2] = {VK_DBE_HIRAGANA};
    map[SDL_SCANCODE_INTERNATIONAL4] = {VK_CONVERT};
    map[SDL_SCANCODE_INTERNATIONAL5] = {VK_NONCONVERT};
    map[SDL_SCANCODE_SCROLLLOCK] = {VK_SCROLL};
    map[SDL_SCANCODE_PAUSE] = {VK_PAUSE};

    // The flag sets these keys apart from the numeric pad without Num Lock, which gives the same
    // codes without it.
    map[SDL_SCANCODE_INSERT] = {VK_INSERT, extended};
    map[SDL_SCANCODE_DELETE] = {VK_DELETE, extended};
    map[SDL_SCANCODE_HOME] = {VK_HOME, extended};
    map[SDL_SCANCODE_END] = {VK_END, extended};
    map[SDL_SCANCODE_PAGEUP] = {VK_PRIOR, extended};
    map[SDL_SCANCODE_PAGEDOWN] = {VK_NEXT, extended};
    map[SDL_SCANCODE_LEFT] = {VK_LEFT, extended};
    map[SDL_SCANCODE_UP] = {VK_UP, extended};
    map[SDL_SCANCODE_RIGHT] = {VK_RIGHT, extended};
    map[SDL_SCANCODE_DOWN] = {VK_DOWN, extended};

    map[SDL_SCANCODE_KP_0] = {VK_NUMPAD0};
    map[SDL_SCANCODE_KP_PERIOD] = {VK_DECIMAL};
    map[SDL_SCANCODE_KP_MULTIPLY] = {VK_MULTIPLY};
    map[SDL_SCANCODE_KP_PLUS] = {VK_ADD};
    map[SDL_SCANCODE_KP_MINUS] = {VK_SUBTRACT};
    map[SDL_SCANCODE_KP_DIVIDE] = {VK_DIVIDE, extended};
    map[SDL_SCANCODE_KP_ENTER] = {VK_RETURN, extended};
    map[SDL_SCANCODE_KP_EQUALS] = {VK_OEM_NEC_EQUAL};
    return map;
}();

// The numeric pad from 1 to 9, 0 and the point, without Num Lock.
constexpr std::array<BYTE, 11> navigation_pad{VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_NUMPAD0 + 5, VK_RIGHT,
                                              VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

// Relies on SDL's order of the pad: 1 to 9, then 0, then the point. The pad's 7 is six places
// after its 1, so without Num Lock it is `navigation_pad[6]`, VK_HOME, and otherwise VK_NUMPAD0 +
// 7.
Key key_at(SDL_Scancode place, bool num_lock) {
    const bool on_pad = SDL_SCANCODE_KP_1 <= place && place <= SDL_SCANCODE_KP_PERIOD;
    return on_pad && !num_lock ? Key{navigation_pad[place - SDL_SCANCODE_KP_1]} : key_map[place];
}

// The subtractions work because SDL numbers the directions up, down, left, right and the buttons
// A, B, X, Y, and GXGetDefaultKeys lists its keys to match. Left is two after up and gives
// VK_LEFT; Y is three after A and gives VK_APP5. Zero means that the button has no key.
WORD controller_key(int button) {
    const GXKeyList keys = GXGetDefaultKeys(GX_NORMALKEYS);
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return keys.directions[button - SDL_CONTROLLER_BUTTON_DPAD_UP].vk;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_Y: return keys.buttons[button - SDL_CONTROLLER_BUTTON_A].vk;
        default: return 0;
    }
}

}  // namespace

// Nothing sticks when the focus goes: SDL reports the held keys as released first, and passes on the release of
// controller and mouse buttons wherever it happens.
void InputTranslator::translate(const SDL_Event& event, const SDL_Rect& viewport) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(event.key); break;
        case SDL_MOUSEMOTION: pen(WM_MOUSEMOVE, {event.motion.x, event.motion.y}, viewport); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            pen(event.button.state ? WM_LBUTTONDOWN : WM_LBUTTONUP, {event.button.x, event.button.y}, viewport);
            break;
        // SDL reports the buttons of a controller only once it is open. `which` is a device index
        // when one is added but an instance ID when one is removed, hence the lookup before
        // closing.
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            SDL_GameControllerClose(SDL_GameControllerFromInstanceID(event.cdevice.which));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const WORD vk = controller_key(event.cbutton.button)) {
                post_to_main_window(event.cbutton.state ? WM_KEYDOWN : WM_KEYUP, vk);
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus(true);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus(false);
            break;
        // Only a request: the window's procedure decides whether the program ends.
        case SDL_QUIT: post_to_main_window(WM_CLOSE); break;
        default: break;
    }
}

void InputTranslator::key(const SDL_KeyboardEvent& event) {
    const SDL_Scancode place = event.keysym.scancode;
    const bool down = event.state == SDL_PRESSED;
    // Repeats and the release use what the first press found. If the pad's 7 goes down with Num
    // Lock on, and Num Lock then goes off, a fresh look would release VK_HOME and leave the 7
    // held.
    if (down && !event.repeat) num_lock_[place] = event.keysym.mod & KMOD_NUM;

    const auto [vk, flags] = key_at(place, num_lock_[place]);
    const bool locking = vk == VK_CAPITAL || vk == VK_DBE_HIRAGANA;
    // A repeat of a locking key would look like another press and could switch it back.
    if (!vk || (locking && event.repeat)) return;

    // Alt alone goes out as a system key; a key pressed together with it stays an ordinary one.
    const UINT message = vk == VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    post_to_main_window(message, vk, static_cast<LPARAM>(flags | (event.repeat ? key_flag::repeated : 0)));
}

// The margins around the viewport are the handheld's case: the pen cannot come down there, and stops at the edge.
void InputTranslator::pen(UINT message, SDL_Point point, const SDL_Rect& viewport) {
    // With the pen up, moves inside the viewport still pass, but a release does not, as its press
    // was never posted. With the pen down everything passes, wherever it is.
    if (!pen_down_ && (message == WM_LBUTTONUP || !SDL_PointInRect(&point, &viewport))) return;
    if (message != WM_MOUSEMOVE) pen_down_ = message == WM_LBUTTONDOWN;

    // Multiplying first keeps the precision of the whole-number division. With a viewport 480 wide
    // that starts at 40 and a screen 240 wide, 160 becomes 120 * 240 / 480 = 60, and 520, just
    // past the edge, becomes 240 and is held at 239.
    const int x = std::clamp((point.x - viewport.x) * screen_width_ / viewport.w, 0, screen_width_ - 1);
    const int y = std::clamp((point.y - viewport.y) * screen_height_ / viewport.h, 0, screen_height_ - 1);
    post_to_main_window(message, 0, MAKELPARAM(x, y));
}

// Only a change is posted. `focused_` starts as true, as CreateWindowExW makes the window active,
// so the first gain of focus posts nothing.
void InputTranslator::focus(bool gained) {
    if (gained != focused_) post_to_main_window(WM_ACTIVATE, gained);
    focused_ = gained;
}

}  // namespace ovx
