// The desktop's UTF-8 and the handheld's wide strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovx::desktop {

std::string to_utf8(std::u16string_view text);

// None for malformed text, and for characters that take more than one wide unit.
std::optional<std::u16string> from_utf8(std::string_view text);

}  // namespace ovx::desktop
