// The timer channels of the PC-9801-14 and the AMD-98 have a crystal of their own, which runs at the 8 MHz
// family's base clock whatever the machine's is.
#pragma once

#include <cstdint>

#include "machine/config.h"

namespace ovx {

// Counts up to `ignored` would flood the scheduler, and run as the longest period instead.
inline int32_t board_timer_clocks(uint16_t count, uint16_t ignored) {
    const auto clocks = static_cast<int32_t>((count > ignored ? count : 0x10000) * config.multiple);
    return config.is_8mhz_family() ? clocks : clocks * 16 / 13;
}

inline uint32_t board_timer_counts(uint32_t base_clocks) {
    return config.is_8mhz_family() ? base_clocks : base_clocks * 13 / 16;
}

}  // namespace ovx
