// The 80286 interpreter. It runs in slices of clocks that the scheduler hands out, and takes interrupts between them.
#pragma once

#include <cstdint>

#include "cpu/state.h"

namespace ovx {

void cpu_reset();
void cpu_shutdown_reset();  // keeps the CPU type, the ROM bank and the clock
void cpu_set_reset_vector();

// Runs until the slice's remaining clocks are used up; but only one instruction while the guest is single-stepping.
void cpu_execute();

// Runs one instruction, whatever the remaining clocks.
void cpu_step();

// A hardware interrupt; between slices only.
void cpu_enter_interrupt(uint8_t vector);

}  // namespace ovx
