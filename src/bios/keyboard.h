// The keyboard BIOS: the interrupt turns scan codes into entries of a 16-key buffer, from which INT 18h takes them.
// An entry has the scan code, or a code for a function key, in its high byte and the character in its low byte.
#pragma once

#include <cstdint>

namespace ovx {

// The keys that the BIOS treats apart.
namespace scan_code {
inline constexpr uint8_t xfer = 0x35;
inline constexpr uint8_t home_clear = 0x3E;
inline constexpr uint8_t nfer = 0x51;
inline constexpr uint8_t home = 0x5E;
inline constexpr uint8_t first_function = 0x62, last_function = 0x6F;
inline constexpr uint8_t first_shift = 0x70, last_shift = 0x74;
inline constexpr uint8_t released = 0x80;
}  // namespace scan_code

inline constexpr uint16_t no_key = 0xFFFF;

void bios_init_keyboard();

// The oldest entry, or `no_key`.
uint16_t bios_key_peek();
uint16_t bios_key_dequeue();

}  // namespace ovx
