// A modal question in the overlay: wrapped text, an optional icon and a row of buttons.
#pragma once

#include <cstdint>

namespace ovx {

// A style is one set of buttons, ORed with at most one icon.
namespace msgbox_style {
inline constexpr uint32_t buttons_mask = 0x0F;
inline constexpr uint32_t icon_mask = 0xF0;

inline constexpr uint32_t ok = 0x00;
inline constexpr uint32_t ok_cancel = 0x01;
inline constexpr uint32_t abort_retry_ignore = 0x02;
inline constexpr uint32_t yes_no_cancel = 0x03;
inline constexpr uint32_t yes_no = 0x04;
inline constexpr uint32_t retry_cancel = 0x05;
inline constexpr uint32_t error_icon = 0x10;
inline constexpr uint32_t question_icon = 0x20;
inline constexpr uint32_t warning_icon = 0x30;
inline constexpr uint32_t information_icon = 0x40;
}  // namespace msgbox_style

enum class Answer : uint8_t { closed, ok, cancel, abort, retry, ignore, yes, no };

// `closed` when the box went away without a button being pressed.
Answer msgbox_show(const char* text, const char* title, uint32_t style);

}  // namespace ovx
