// The ARTIC time stamp: a 24-bit counter at 307.2 kHz, read at ports 5Ch-5Fh. A write to 5Fh is a short wait.
//
// Nothing counts: the value is reckoned from the CPU's clock. A tick can last 6.5 clocks, hence the half clocks.
#pragma once

#include <cstdint>

namespace ovx {

namespace artic_port {
inline constexpr uint16_t first = 0x5C, last = 0x5F;
}  // namespace artic_port

struct ArticState {
    uint32_t mark;   // in half clocks
    uint32_t ticks;  // up to the mark
};
static_assert(sizeof(ArticState) == 8);

inline bool is_valid(const ArticState&) { return true; }

inline ArticState artic;

void artic_reset();
void artic_bind();

uint32_t artic_get_count();
uint16_t artic_in16(uint16_t port);

// Once a frame, so that the mark never falls far behind.
void artic_update();

}  // namespace ovx
