// Arithmetic on the three fields of an RGB565 pixel, done where they lie.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

inline constexpr std::array<int, 3> rgb565_fields{0xF800, 0x07E0, 0x001F};

// One field, moved from `from` towards `to` by weight / 2^shift of the way and rounded down.
constexpr int mix_field(int from, int to, int field, int weight, int shift) {
    from &= field;
    return (from + (((to & field) - from) * weight >> shift)) & field;
}

constexpr uint16_t mix_rgb565(uint16_t from, uint16_t to, int weight, int shift) {
    int mixed = 0;
    for (const int field : rgb565_fields) mixed |= mix_field(from, to, field, weight, shift);
    return static_cast<uint16_t>(mixed);
}

// Levels and coverages run from 0 to 64.
inline constexpr int level_bits = 6;
inline constexpr int full_level = 1 << level_bits;

}  // namespace ovx
