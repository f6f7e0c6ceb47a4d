// Bytes as tests hold and compare them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ovx {

using Bytes = std::vector<uint8_t>;

inline Bytes to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline Bytes slice(std::span<const uint8_t> bytes, size_t offset, size_t size) {
    return {bytes.data() + offset, bytes.data() + offset + size};
}

}  // namespace ovx
