// Counts the periods of the emulated display that have passed on the host's clock.
#pragma once

#include <cstdint>

#include "machine/host.h"

namespace ovx {

// Brings the count up to the present first.
uint32_t timing_get_count();
void timing_set_count(uint32_t count);

// How long it is from the last timing_get_count until the count reaches that number, but at most `limit`.
uint32_t timing_ms_until(uint32_t count, uint32_t limit);

}  // namespace ovx
