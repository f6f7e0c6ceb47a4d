// The codes of the keyboard's keys. Codes count up along each row.
#pragma once

#include <cstdint>
#include <string_view>

namespace ovx::key_code {

inline constexpr uint8_t escape = 0x00;
// The digits run 1 to 9 and then 0, so 9 is 09h and 0 is 0Ah.
inline constexpr uint8_t digit1 = 0x01;
inline constexpr uint8_t digit0 = 0x0A;
inline constexpr uint8_t minus = 0x0B;
inline constexpr uint8_t caret = 0x0C;
inline constexpr uint8_t yen = 0x0D;
inline constexpr uint8_t backspace = 0x0E;
inline constexpr uint8_t tab = 0x0F;
inline constexpr uint8_t at_sign = 0x1A;
inline constexpr uint8_t left_bracket = 0x1B;
inline constexpr uint8_t enter = 0x1C;
inline constexpr uint8_t semicolon = 0x26;
inline constexpr uint8_t colon = 0x27;
inline constexpr uint8_t right_bracket = 0x28;
inline constexpr uint8_t comma = 0x30;
inline constexpr uint8_t period = 0x31;
inline constexpr uint8_t slash = 0x32;
inline constexpr uint8_t underscore = 0x33;
inline constexpr uint8_t space = 0x34;
inline constexpr uint8_t xfer = 0x35;
inline constexpr uint8_t roll_up = 0x36;
inline constexpr uint8_t roll_down = 0x37;
inline constexpr uint8_t insert = 0x38;
inline constexpr uint8_t del = 0x39;
inline constexpr uint8_t up = 0x3A;
inline constexpr uint8_t left = 0x3B;
inline constexpr uint8_t right = 0x3C;
inline constexpr uint8_t down = 0x3D;
inline constexpr uint8_t home = 0x3E;
inline constexpr uint8_t help = 0x3F;
inline constexpr uint8_t pad_minus = 0x40;
inline constexpr uint8_t pad_slash = 0x41;
inline constexpr uint8_t pad_asterisk = 0x45;
inline constexpr uint8_t pad_plus = 0x49;
inline constexpr uint8_t pad_equals = 0x4D;
inline constexpr uint8_t pad_period = 0x50;
inline constexpr uint8_t nfer = 0x51;
inline constexpr uint8_t vf1 = 0x52;
inline constexpr uint8_t vf5 = 0x56;
inline constexpr uint8_t stop = 0x60;
// function() counts on from this code, which puts f.1 at 62h and f.10 at 6Bh.
inline constexpr uint8_t copy = 0x61;

// The modifiers must stay contiguous up to `ctrl`: keystat.cpp tests them as a range, and
// keymap.cpp derives the locking forms by offset from this code.
inline constexpr uint8_t shift = 0x70;
inline constexpr uint8_t caps = 0x71;
inline constexpr uint8_t kana = 0x72;
inline constexpr uint8_t grph = 0x73;
inline constexpr uint8_t ctrl = 0x74;
// Folded into `shift` by keystat.cpp before anything is queued, so the guest sees one code for
// both keys.
inline constexpr uint8_t right_shift = 0x7D;

// Only as host keys.
inline constexpr uint8_t user_key1 = 0x76;
inline constexpr uint8_t user_key2 = 0x77;
// keystat_remap() turns this into the plain CAPS code, whereas `caps` from the host becomes the
// locking form.
inline constexpr uint8_t momentary_caps = 0x79;
inline constexpr uint8_t momentary_kana = 0x7A;

inline constexpr uint8_t mask = 0x7F;
inline constexpr uint8_t released = 0x80;  // in a host key event, and on the wire
// The same bit as `released`, so only the place where a byte is found tells which of the two is
// meant.
inline constexpr uint8_t locking = 0x80;   // in a list of codes: each press toggles the modifier

// From 'A' to 'Z'.
constexpr uint8_t letter(char capital) {
    // The string lists the keys in code order from Q, with \r standing for the return key. 'A' is
    // at position 13, which gives 10h + 13 = 1Dh. Only characters in the string may be passed.
    constexpr uint8_t q = 0x10;
    return static_cast<uint8_t>(q + std::string_view("QWERTYUIOP@[\rASDFGHJKL;:]ZXCVBNM").find(capital));
}

// A digit of the numeric pad.
constexpr uint8_t pad(int digit) {
    // The string follows the pad's code order from 40h: 7 is at position 2 and gives 42h, 0 is at
    // position 14 and gives 4Eh.
    return static_cast<uint8_t>(pad_minus + std::string_view("-/789*456+123=0").find(static_cast<char>('0' + digit)));
}

// From f.1 to f.10.
constexpr uint8_t function(int number) { return static_cast<uint8_t>(copy + number); }

}  // namespace ovx::key_code
