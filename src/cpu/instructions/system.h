// HLT, the BIOS trap, and the 0Fh instructions that manage protected mode.
#pragma once

#include <cstdint>

#include "cpu/bus.h"
#include "cpu/forms.h"

namespace ovx::x86 {

inline void do_nothing(Core&) {}

// There is no coprocessor, and the operand is not accessed.
struct Esc : Instruction<Byte, 2> {
    static void execute(Core&, auto, ModRm) {}
};

// The time of a HLT on the 80286.
inline constexpr int32_t halt_clocks = 2;

// The CPU stays on the HLT, and sleeps through one slice after another until an interrupt moves it on. A working DMA
// channel moves a byte after every instruction, so while one works the CPU wakes after each HLT's own time: a
// program that waits with HLT for the end of a transfer would otherwise get one byte a slice.
inline void hlt(Core& core) {
    const bool dma_working = dmac_is_working();
    if (dma_working) core.spend(halt_clocks);
    core.leave_for(core.ip() - 1);
    if (!dma_working) core.skip_to_remaining_clocks(-1);
}

void run_bios_trap(uint32_t linear);

inline void nop(Core& core) {
    const uint32_t linear = core.cpu().base[CS] + static_cast<Word>(core.ip() - 1);
    if (linear >= address::rom_traps && linear < address::high_memory) core.call_out<run_bios_trap>(linear);
}

// The handler of opcode 0Fh.
void system_instruction(Code escape, int32_t clocks, CpuAndMemory& state);

}  // namespace ovx::x86
