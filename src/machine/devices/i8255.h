// The control word of an i8255 parallel chip, such as the system port's, the mouse's and the printer's.
#pragma once

#include <bit>
#include <cstdint>

#include "common/bytes.h"

namespace ovx {

// A control word with bit 7 sets the mode. A set bit makes a port an input.
namespace i8255_mode {
inline constexpr uint8_t low_c_in = 0x01;
inline constexpr uint8_t b_in = 0x02;
inline constexpr uint8_t high_c_in = 0x08;
inline constexpr uint8_t a_in = 0x10;
inline constexpr uint8_t is_mode_word = 0x80;
}  // namespace i8255_mode

// A control word without bit 7 names one bit of port C, and the level it takes.
constexpr uint8_t i8255_named_bit(uint8_t control) { return static_cast<uint8_t>(1 << (control >> 1 & 7)); }
constexpr uint8_t i8255_bit_command(uint8_t bit, bool level) {
    return static_cast<uint8_t>(std::countr_zero(bit) << 1 | level);
}
constexpr uint8_t i8255_apply_bit(uint8_t port, uint8_t control) {
    set_bits(port, i8255_named_bit(control), control & 1);
    return port;
}

}  // namespace ovx
