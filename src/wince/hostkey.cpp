/*
 * Translates the host's virtual keys into the machine's key codes, and separately into bits for
 * navigation. hostkey_bind_defaults fills the tables, hostkey_save_gapi_keys then notes the codes
 * of the direction keys and buttons, and only after that may the mode calls replace them.
 * hostkey_down and hostkey_up read the tables as they are at that moment and pass the code to
 * keystat. The joystick and mouse calls give fixed answers.
 */
#include "wince/hostkey.h"

#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "machine/devices/key_codes.h"
#include "machine/devices/keystat.h"
#include "machine/devices/mouse.h"
#include "platform/keys.h"
#include "ui/overlay.h"
#include "ui/screen_profile.h"

namespace ovx {
namespace {

using namespace key_code;

constexpr uint8_t none = 0xFF;

using KeyTable = std::array<uint8_t, 256>;  // by virtual key
using KeyCodes = std::array<uint8_t, 4>;    // of a GXKeyGroup

constexpr KeyTable default_main_table = [] {
    KeyTable table{};
    table.fill(none);
    // Letters and digits have virtual keys equal to their ASCII codes, so the characters serve as
    // indexes.
    for (char capital = 'A'; capital <= 'Z'; ++capital) table[capital] = letter(capital);
    for (int i = 0; i < 9; ++i) table['1' + i] = static_cast<uint8_t>(digit1 + i);
    table['0'] = digit0;

    table[VK_OEM_MINUS] = minus;
    table[VK_OEM_5] = yen;
    table[VK_OEM_3] = at_sign;
    table[VK_OEM_4] = left_bracket;
    table[VK_OEM_7] = colon;
    table[VK_OEM_6] = right_bracket;
    table[VK_OEM_COMMA] = comma;
    table[VK_OEM_PERIOD] = period;
    table[VK_OEM_2] = slash;
    table[VK_OEM_102] = underscore;

    table[VK_CANCEL] = table[VK_PAUSE] = stop;
    table[VK_ESCAPE] = table[VK_F6] = escape;
    table[VK_BACK] = backspace;
    table[VK_TAB] = tab;
    table[VK_RETURN] = enter;
    table[VK_SPACE] = space;
    table[VK_CONVERT] = xfer;
    table[VK_NONCONVERT] = nfer;
    table[VK_SHIFT] = shift;
    table[VK_CONTROL] = ctrl;
    table[VK_MENU] = table[VK_F7] = table[VK_SCROLL] = grph;
    table[VK_CAPITAL] = table[VK_DBE_ALPHANUMERIC] = caps;
    table[VK_KANA] = table[VK_DBE_HIRAGANA] = kana;

    table[VK_PRIOR] = roll_down;
    table[VK_NEXT] = roll_up;
    table[VK_END] = help;
    table[VK_HOME] = home;
    table[VK_INSERT] = insert;
    table[VK_DELETE] = del;
    // The arrows are a quarter turn off on purpose of the table: left types up, up types right,
    // right types down and down types left. default_pad_table and direction_modes are turned the
    // same way and have to be changed together with these.
    table[VK_LEFT] = up;
    table[VK_UP] = right;
    table[VK_RIGHT] = down;
    table[VK_DOWN] = left;

    for (int digit = 0; digit <= 9; ++digit) table[VK_NUMPAD0 + digit] = pad(digit);
    table[VK_MULTIPLY] = pad_asterisk;
    table[VK_ADD] = pad_plus;
    table[VK_SUBTRACT] = pad_minus;
    table[VK_DECIMAL] = pad_period;
    table[VK_DIVIDE] = pad_slash;
    table[VK_OEM_NEC_EQUAL] = pad_equals;

    // Function keys 6 and 7 are left out, because VK_F6 and VK_F7 already serve as escape and grph
    // above.
    for (int i = 0; i < 5; ++i) table[VK_F1 + i] = function(1 + i);
    for (int i = 0; i < 3; ++i) table[VK_F8 + i] = function(8 + i);
    for (int i = 0; i < 3; ++i) table[VK_APP1 + i] = function(3 + i);
    for (int i = 0; i < 2; ++i) table[VK_APP5 + i] = function(8 + i);
    // Four host keys share one code here.
    for (int i = 0; i < 4; ++i) table[VK_APP7 + i] = function(10);
    return table;
}();

// For the keys that come without the extended flag: the direction pad, and the numeric pad without Num Lock.
constexpr KeyTable default_pad_table = [] {
    KeyTable table{};
    table.fill(none);
    table[VK_INSERT] = pad(0);
    table[VK_END] = pad(1);
    table[VK_RIGHT] = pad(2);
    table[VK_NEXT] = pad(3);
    table[VK_DOWN] = pad(4);
    table[VK_UP] = pad(6);
    table[VK_HOME] = pad(7);
    table[VK_LEFT] = pad(8);
    table[VK_PRIOR] = pad(9);
    table[VK_DELETE] = del;
    return table;
}();

// Modes 1 and 2.
using ModeCodes = std::array<KeyCodes, 2>;
// In the order of the key group: up, down, left, right. In mode 2 the up key therefore types 6 on
// the pad.
constexpr ModeCodes direction_modes{{{right, left, up, down}, {pad(6), pad(4), pad(8), pad(2)}}};
// The third and fourth buttons type nothing in either mode.
constexpr ModeCodes button_modes{{{enter, space, none, none}, {letter('Z'), letter('X'), none, none}}};

struct KeyBinding {
    uint16_t vk;
    uint32_t bits;
};

struct KeyBindingTable {
    uint32_t count;
    std::array<KeyBinding, 32> entries;
};

// Working copies, which the mode calls change; the defaults stay as they are.
KeyTable main_table, pad_table;
KeyCodes saved_directions, saved_buttons;
KeyBindingTable bindings;

void send_key(uint8_t vk, uint32_t flags, uint8_t release_bit) {
    // The main table has the first say: a key without an entry there sends nothing, even if the
    // pad table has one.
    if (main_table[vk] == none) return;
    // VK_LEFT without the extended flag types 8 on the pad, and with it the up key. If either
    // table has to change while a key is held, its old code must be released, as
    // hostkey_assign_codes does.
    const bool from_pad = !(flags & key_flag::extended) && pad_table[vk] != none;
    keystat_host_key((from_pad ? pad_table : main_table)[vk] | release_bit);
}

KeyCodes hostkey_read_codes(const KeyTable& table, const GXKeyGroup& keys) {
    KeyCodes codes{};
    // Only the low byte is used, so the index stays within the 256 entries.
    std::ranges::transform(keys, codes.begin(), [&](const GXKey& key) { return table[low_byte(key.vk)]; });
    return codes;
}

void hostkey_assign_codes(KeyTable& table, const KeyCodes& codes, const GXKeyGroup& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        uint8_t& entry = table[low_byte(keys[i].vk)];
        // The old code is released before it is replaced. Otherwise a key held during the change
        // would stay down in the machine, since its release would send the new code.
        if (entry != none) keystat_host_key_release(entry);
        entry = codes[i];
    }
}

const KeyCodes& codes_of_mode(int mode, const ModeCodes& modes, const KeyCodes& saved) {
    // Mode 2 picks modes[1]; 0, 3 and any other value bring back the saved codes.
    return mode == 1 || mode == 2 ? modes[mode - 1] : saved;
}

KeyBinding* find_binding(uint16_t vk) {
    // Entries beyond count are not looked at, as they may hold nothing of use.
    for (KeyBinding& binding : std::span(bindings.entries).first(bindings.count)) {
        if (binding.vk == vk) return &binding;
    }
    return nullptr;
}

}  // namespace

// Needs screen_profile to be set, and discards the changes made by the mode calls and by
// hostkey_bind_set.
void hostkey_bind_defaults() {
    main_table = default_main_table;
    main_table[VK_OEM_1] = screen_profile->colon_key;
    main_table[VK_OEM_PLUS] = screen_profile->semicolon_key;
    pad_table = default_pad_table;

    // The count has to match the number of entries listed, or the last ones would not be found.
    bindings = {.count = 7,
                .entries{{{VK_UP, nav_key::up},
                          {VK_DOWN, nav_key::down},
                          {VK_LEFT, nav_key::left},
                          {VK_RIGHT, nav_key::right},
                          {VK_RETURN, nav_key::select},
                          {VK_ESCAPE, nav_key::cancel},
                          {VK_CONTROL, nav_key::control}}}};
}

void hostkey_down(uint8_t vk, uint32_t flags) { send_key(vk, flags, 0); }
void hostkey_up(uint8_t vk, uint32_t flags) { send_key(vk, flags, released); }

// Has to run while the default codes are in the tables; after a mode change it would save that
// mode's codes instead.
void hostkey_save_gapi_keys() {
    saved_directions = hostkey_read_codes(pad_table, gapi_keys.directions);
    saved_buttons = hostkey_read_codes(main_table, gapi_keys.buttons);
}

// Changes the pad table alone, so arrows that come with the extended flag keep their codes.
void hostkey_set_dpad_mode(int mode) {
    hostkey_assign_codes(pad_table, codes_of_mode(mode, direction_modes, saved_directions), gapi_keys.directions);
}

void hostkey_set_button_mode(int mode) {
    hostkey_assign_codes(main_table, codes_of_mode(mode, button_modes, saved_buttons), gapi_keys.buttons);
}

// A key that is already bound gets the new bits in place, so no key is listed twice. Once all 32
// entries are taken, a further key is ignored without notice.
void hostkey_bind_set(uint16_t vk, uint32_t bits) {
    if (KeyBinding* binding = find_binding(vk)) {
        binding->bits = bits;
    } else if (bindings.count < bindings.entries.size()) {
        bindings.entries[bindings.count++] = {vk, bits};
    }
}

// A key that is not bound gives 0, just like one bound to no bits.
uint32_t hostkey_bind_get(uint16_t vk) {
    const KeyBinding* binding = find_binding(vk);
    return binding ? binding->bits : 0;
}

// The handheld has neither a joystick nor a mouse.

uint8_t hostinput_read_joystick() {
    constexpr uint8_t nothing_pressed = 0xFF;
    return nothing_pressed;
}

uint8_t hostinput_read_mouse(int16_t& dx, int16_t& dy) {
    // Both are written on each call, so a caller need not set them beforehand.
    dx = dy = 0;
    return mouse_button::both;
}

}  // namespace ovx
