// The timer channels of the PC-9801-14 and the AMD-98 have a crystal of their own, which runs at the 8 MHz
// family's base clock whatever the machine's is.
#pragma once

#include <cstdint>

#include "machine/config.h"
#include "machine/devices/pit.h"

namespace ovx {

inline int32_t board_timer_clocks(uint16_t count, uint16_t ignored) {
    const int32_t clocks = pit_period_clocks(count, ignored);
    return config.is_8mhz_family() ? clocks : clocks * 16 / 13;
}

inline uint32_t board_timer_counts(uint32_t base_clocks) {
    return config.is_8mhz_family() ? base_clocks : base_clocks * 13 / 16;
}

}  // namespace ovx
