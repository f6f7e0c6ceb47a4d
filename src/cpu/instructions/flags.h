// Instructions that set, save and restore flags.
#pragma once

#include "cpu/bus.h"
#include "cpu/forms.h"
#include "cpu/instructions/stack.h"

namespace ovx::x86 {

inline constexpr uint16_t loadable_flags = 0x0FFF;

// Whether an interrupt or the single-step trap is waiting for the end of the slice.
inline bool interrupt_is_due() {
    return cpu.flags & flag::interrupt && (cpu.flags & flag::trap || pic_request_pending());
}

inline void restore_flags(Core& core, Word flags) {
    write_flags(flags & loadable_flags);
    if (interrupt_is_due()) core.end_slice();
}

struct Pushf : Pushing<3> {
    static void execute(Core&, auto top) { top.set(read_flags()); }
};

struct Popf : Popping<5> {
    static void execute(Core& core, auto top) { restore_flags(core, top.get()); }
};

inline void lahf(Core&) { cpu.ah() = low_byte(status.pack()); }
inline void sahf(Core&) { status.unpack(cpu.ah() | (status.overflow() ? flag::overflow : 0)); }
inline void salc(Core&) { cpu.al() = status.carry() ? 0xFF : 0x00; }

inline void cmc(Core&) { status.set_carry(!status.carry()); }
inline void clc(Core&) { status.set_carry(false); }
inline void stc(Core&) { status.set_carry(true); }
inline void cld(Core&) { cpu.flags &= ~flag::direction; }
inline void std_(Core&) { cpu.flags |= flag::direction; }
inline void cli(Core&) { cpu.flags &= ~flag::interrupt; }

// Interrupts come in after the instruction that follows, so that STI; IRET and STI; HLT cannot be torn apart.
inline void sti(Core& core) {
    const bool was_disabled = !(cpu.flags & flag::interrupt);
    cpu.flags |= flag::interrupt;
    if (was_disabled && interrupt_is_due() && core.remaining_clocks() > 1) core.set_remaining_clocks(1);
    core.stretch_slice();
}

}  // namespace ovx::x86
