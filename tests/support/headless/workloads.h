// The programs of tests/guest/workloads.asm.
#pragma once

#include <cstdint>

#include "support/headless/test_machine.h"

namespace ovx {

// The guest program receives the value itself in BX, so the order has to match the one it expects.
enum class Workload : uint16_t {
    sieve,
    crc,
    sort,
    recursion,
    multiply_divide,
    strings,
    far_pointers,
    graphics,
    polling
};

inline void load_workload(TestMachine& machine, Workload workload, uint16_t rounds) {
    // Loads first, then passes the arguments in registers that load() leaves alone.
    machine.load(guest_program("workloads"));
    cpu.bx() = static_cast<uint16_t>(workload);
    cpu.cx() = rounds;
}

}  // namespace ovx
