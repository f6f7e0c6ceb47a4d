/*
 * Puts the processor at F000:FFF0, linear FFFF0h, with A20 off, after clearing its registers;
 * clearing later would wipe the start address.
 */
#include <algorithm>
#include <cstddef>

#include "common/bytes.h"
#include "cpu/cpu.h"

namespace ovx {

void cpu_set_reset_vector() {
    cpu.set_segment(CS, 0xF000);
    cpu.ip = 0xFFF0;
    cpu.address_mask = a20_off_mask;
}

void cpu_reset() {
    static_cast<CpuRegisters&>(cpu) = {};
    cpu_set_reset_vector();
}

void cpu_shutdown_reset() {
    // Stops short of `type`, so the ROM bank and the clocks carry on.
    std::ranges::fill(bytes_of<CpuRegisters>(cpu).first(offsetof(CpuRegisters, type)), 0);
    cpu_set_reset_vector();
}

}  // namespace ovx
