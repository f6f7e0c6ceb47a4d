/*
 * Checks how SDL events become Windows-style messages. The helpers build single events, translated
 * feeds them to a new InputTranslator and then empties the message queue, and the tests compare
 * the list with what they expect. Events passed in one call share a translator, so state such as
 * held keys, a pressed pen or focus carries over from one to the next; separate calls start
 * afresh.
 */
#include "platform/desktop/sdl/input.h"

#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/sdl/queue.h"
#include "platform/keys.h"

namespace ovx {
namespace {

using Message = std::tuple<UINT, WPARAM, LPARAM>;
using Messages = std::vector<Message>;

// For a 640 x 480 screen at twice its size, with margins of 100 pixels to the left and right.
Messages translated(std::initializer_list<SDL_Event> events) {
    InputTranslator input(640, 480);
    for (const SDL_Event& event : events) input.translate(event, {100, 0, 1280, 960});

    Messages messages;
    // Takes messages of any kind until none is left. The queue outlives the translator, so
    // anything left behind would turn up in the next case.
    while (const auto taken = take_message([](const MSG&) { return true; })) {
        messages.emplace_back(taken->message, taken->wParam, taken->lParam);
    }
    return messages;
}

SDL_Event event_of(Uint32 type) {
    SDL_Event event{};
    // The braces are sure to set only the first member of this union; SDL_zero clears the rest.
    SDL_zero(event);
    event.type = type;
    return event;
}

SDL_Event key(SDL_Scancode place, bool down = true, Uint16 modifiers = 0, bool repeat = false) {
    SDL_Event event = event_of(down ? SDL_KEYDOWN : SDL_KEYUP);
    event.key.state = down;
    event.key.repeat = repeat;
    // The key symbol stays 0, so the translation has to rely on the scancode, the key's place on
    // the keyboard.
    event.key.keysym = {place, 0, modifiers, 0};
    return event;
}

SDL_Event click(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event = event_of(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    event.button.state = down;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event controller(bool down, Uint8 button) {
    SDL_Event event = event_of(down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP);
    event.cbutton.state = down;
    event.cbutton.button = button;
    return event;
}

SDL_Event focus(bool gained) {
    SDL_Event event = event_of(SDL_WINDOWEVENT);
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

TEST(DesktopInput, KeysCountByTheirPlace) {
    // The last number carries flags: bit 24 tells the arrow key from the 8 on the keypad, which
    // share code 26h, and bit 30 marks a repeat. With Num Lock the keypad key gives 68h instead. A
    // repeated Caps Lock and the GUI key give no message.
    const std::pair<SDL_Event, Messages> cases[] = {
        {key(SDL_SCANCODE_Z), {{WM_KEYDOWN, 'Z', 0}}},
        {key(SDL_SCANCODE_LEFTBRACKET, false), {{WM_KEYUP, 0xC0, 0}}},
        {key(SDL_SCANCODE_APOSTROPHE), {{WM_KEYDOWN, 0xBA, 0}}},
        {key(SDL_SCANCODE_UP), {{WM_KEYDOWN, 0x26, 1 << 24}}},
        {key(SDL_SCANCODE_KP_8), {{WM_KEYDOWN, 0x26, 0}}},
        {key(SDL_SCANCODE_KP_8, true, KMOD_NUM), {{WM_KEYDOWN, 0x68, 0}}},
        {key(SDL_SCANCODE_LALT), {{WM_SYSKEYDOWN, 0x12, 0}}},
        {key(SDL_SCANCODE_F11, true, 0, true), {{WM_KEYDOWN, 0x7A, 1 << 30}}},
        {key(SDL_SCANCODE_CAPSLOCK, true, 0, true), {}},
        {key(SDL_SCANCODE_LGUI), {}},
        {controller(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT), {{WM_KEYDOWN, 0x25, 0}}},
        {controller(false, SDL_CONTROLLER_BUTTON_B), {{WM_KEYUP, VK_APP2, 0}}},
    };
    for (const auto& [event, messages] : cases) EXPECT_EQ(translated({event}), messages);
}

TEST(DesktopInput, KeyComesUpAsItWentDown) {
    // Num Lock is on at the press and off at the release. The release must still carry 6Eh, the
    // code that went down, or that key would stay pressed for the guest.
    EXPECT_EQ(translated({key(SDL_SCANCODE_KP_PERIOD, true, KMOD_NUM), key(SDL_SCANCODE_KP_PERIOD, false)}),
              (Messages{{WM_KEYDOWN, 0x6E, 0}, {WM_KEYUP, 0x6E, 0}}));
}

TEST(DesktopInput, PenStaysOnTheScreen) {
    // The margin is taken off and the scale divided out: (121 - 100) / 2 = 10 and 41 / 2 = 20,
    // with y in the upper 16 bits. The release far outside is clamped to x = 639 and y = 0.
    EXPECT_EQ(translated({click(true, 121, 41), click(false, 5000, -7)}),
              (Messages{{WM_LBUTTONDOWN, 0, 20 << 16 | 10}, {WM_LBUTTONUP, 0, 639}}));
    // Column 99 is still in the margin, so the press does not count, nor does the release that
    // follows it on the screen. The right button gives nothing.
    EXPECT_EQ(translated({click(true, 99, 41), click(false, 121, 41), click(true, 121, 41, SDL_BUTTON_RIGHT)}),
              Messages{});
}

TEST(DesktopInput, ProgramStartsActive) {
    // The first gain of focus changes nothing and gives no message; the loss gives 0 and the
    // return 1.
    EXPECT_EQ(translated({focus(true), focus(false), focus(true), event_of(SDL_QUIT)}),
              (Messages{{WM_ACTIVATE, 0, 0}, {WM_ACTIVATE, 1, 0}, {WM_CLOSE, 0, 0}}));
}

}  // namespace
}  // namespace ovx
