/*
 * Converts between UTF-8 and 16-bit units. from_utf8 decodes without checking, then relies on
 * to_utf8 to reject what does not encode back to the same bytes.
 */
#include "platform/desktop/posix/unicode.h"

#include <bit>
#include <cstdint>

namespace ovx::desktop {

std::string to_utf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char16_t unit : text) {
        // U+00A5 has one continuation: 0xC0 | 0xA5 >> 6 gives 0xC2, then 0x80 | 0x25 gives 0xA5.
        const int continuations = (unit >= 0x80) + (unit >= 0x800);
        constexpr uint8_t lead_marks[] = {0x00, 0xC0, 0xE0};
        result += static_cast<char>(lead_marks[continuations] | unit >> 6 * continuations);
        for (int i = continuations - 1; i >= 0; --i) result += static_cast<char>(0x80 | (unit >> 6 * i & 0x3F));
    }
    return result;
}

std::optional<std::u16string> from_utf8(std::string_view text) {
    std::u16string result;
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        const int marks = std::countl_one(byte);
        if (marks == 1 && !result.empty()) {
            // A four-byte character loses its top bits here, and so fails the comparison below.
            result.back() = static_cast<char16_t>(result.back() << 6 | (byte & 0x3F));
        } else {
            result += static_cast<char16_t>(byte & 0x7F >> marks);
        }
    }
    // Only well-formed text comes back as it was.
    if (to_utf8(result) != text) return std::nullopt;
    return result;
}

}  // namespace ovx::desktop
