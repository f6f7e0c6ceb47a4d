// A number brought into 16 signed bits, where one beyond them stops at the nearer end.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ovx {

template <class Number>
constexpr int16_t saturate16(Number value) {
    return static_cast<int16_t>(std::clamp<Number>(value, INT16_MIN, INT16_MAX));
}

}  // namespace ovx
