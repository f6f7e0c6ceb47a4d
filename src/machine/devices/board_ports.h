// The main board's odds and ends: CPU reset and the A20 gate (F0h, F2h), the NMI gate (50h, 52h), and ports 51h and
// 55h, where an interface for 320 KB floppy drives would answer.
#pragma once

#include <cstdint>

namespace ovx {

// Only kept: no NMI is ever raised.
struct NmiState {
    uint32_t enabled;
};
static_assert(sizeof(NmiState) == 4);

inline bool is_valid(const NmiState&) { return true; }

inline NmiState nmi;

void cpuport_bind();

void nmi_reset();
void nmi_bind();

void port5x_reset();
void port5x_bind();

}  // namespace ovx
