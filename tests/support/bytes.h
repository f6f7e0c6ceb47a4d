#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ovx {

using Bytes = std::vector<uint8_t>;

inline Bytes to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace ovx
