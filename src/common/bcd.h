// Packed decimal: two digits in a byte.
#pragma once

#include <cstdint>

namespace ovx {

constexpr uint8_t bcd_from_byte(unsigned value) { return static_cast<uint8_t>(value / 10 << 4 | value % 10); }
constexpr uint8_t bcd_to_byte(uint8_t bcd) { return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F)); }

}  // namespace ovx
