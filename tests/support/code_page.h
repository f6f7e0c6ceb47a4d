// Whether the tests can use Japanese names.
#pragma once

#include <array>

#include "common/hosttext.h"

namespace ovx {

// A cross run may lack the system's conversion, and then only ASCII works.
inline bool has_code_page_932() {
    std::array<char16_t, 2> wide{};
    hosttext_to_wide(wide, "\x82\xA0");
    return wide[0] != u'\uFFFD';
}

}  // namespace ovx
