// Virtual keys, as a Japanese keyboard and the handheld's own buttons produce them. Digits and letters are their
// upper-case ASCII codes.
#pragma once

#include "platform/types.h"

namespace ovx {

enum VirtualKey : BYTE {
    VK_CANCEL = 0x03,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_KANA = 0x15,
    VK_ESCAPE = 0x1B,
    VK_CONVERT = 0x1C,
    VK_NONCONVERT = 0x1D,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,  // to 9
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,  // to F12
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F11 = 0x7A,
    VK_SCROLL = 0x91,
    VK_OEM_NEC_EQUAL = 0x92,
    VK_OEM_1 = 0xBA,       // :
    VK_OEM_PLUS = 0xBB,    // ;
    VK_OEM_COMMA = 0xBC,   // ,
    VK_OEM_MINUS = 0xBD,   // -
    VK_OEM_PERIOD = 0xBE,  // .
    VK_OEM_2 = 0xBF,       // /
    VK_OEM_3 = 0xC0,       // @
    VK_APP1 = 0xC1,        // the handheld's buttons, to APP10
    VK_APP2 = 0xC2,
    VK_APP3 = 0xC3,
    VK_APP5 = 0xC5,
    VK_APP7 = 0xC7,
    VK_OEM_4 = 0xDB,  // [
    VK_OEM_5 = 0xDC,  // yen
    VK_OEM_6 = 0xDD,  // ]
    VK_OEM_7 = 0xDE,  // ^
    VK_OFF = 0xDF,
    VK_OEM_102 = 0xE2,  // _
    VK_DBE_ALPHANUMERIC = 0xF0,
    VK_DBE_HIRAGANA = 0xF2,
};

// In the lParam of a key message.
namespace key_flag {
inline constexpr DWORD extended = 1U << 24;  // a key of its own, not one of the numeric pad or the direction pad
inline constexpr DWORD repeated = 1U << 30;
}  // namespace key_flag

inline constexpr DWORD KEYEVENTF_KEYUP = 2;
inline constexpr DWORD KEYEVENTF_SILENT = 4;

// Only the off key does anything.
void keybd_event(BYTE key, BYTE scan_code, DWORD flags, DWORD extra);

}  // namespace ovx
