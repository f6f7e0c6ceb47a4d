// The keyboard BIOS: the interrupt turns scan codes into entries of a 16-key buffer, from which INT 18h takes them.
// An entry has the scan code, or a code for a function key, in its high byte and the character in its low byte.
#pragma once

#include <cstdint>

namespace ovx {

inline constexpr uint16_t no_key = 0xFFFF;

void bios_init_keyboard();

// The oldest entry, or `no_key`.
uint16_t bios_key_peek();
uint16_t bios_key_dequeue();

}  // namespace ovx
