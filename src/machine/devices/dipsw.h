// The software DIP switches at ports 801Eh-8F1Eh, which the set-up screen reads and writes. Every byte has odd
// parity. They are the user's settings, so the machine follows a change at its next reset.
#pragma once

#include <cstdint>

namespace ovx {

constexpr bool dipsw_owns_port(uint16_t port) { return (port & 0xF0FF) == 0x801E; }

void dipsw_out(uint16_t port, uint8_t value);
uint8_t dipsw_in(uint16_t port);

}  // namespace ovx
