// Instructions that set, save and restore flags.
#pragma once

#include "cpu/bus.h"
#include "cpu/forms.h"
#include "cpu/instructions/stack.h"

namespace ovx::x86 {

inline constexpr uint16_t loadable_flags = 0x0FFF;

// Whether an interrupt or the single-step trap is waiting for the end of the slice.
inline bool interrupt_is_due(uint16_t flags) {
    return flags & flag::interrupt && (flags & flag::trap || pic_request_pending());
}

inline void restore_flags(Core& core, Word flags) {
    write_flags(core.cpu(), flags & loadable_flags);
    if (interrupt_is_due(core.cpu().flags)) core.end_slice();
}

struct Pushf : Pushing<3> {
    static void execute(Core& core, auto top) { top.set(read_flags(core.cpu())); }
};

struct Popf : Popping<5> {
    static void execute(Core& core, auto top) { restore_flags(core, top.get()); }
};

inline void lahf(Core& core) { core.cpu().ah() = low_byte(core.status().pack()); }
inline void sahf(Core& core) {
    StatusFlags& status = core.status();
    status.unpack(core.cpu().ah() | (status.overflow() ? flag::overflow : 0));
}
inline void salc(Core& core) { core.cpu().al() = core.status().carry() ? 0xFF : 0x00; }

inline void cmc(Core& core) { core.status().set_carry(!core.status().carry()); }
inline void clc(Core& core) { core.status().set_carry(false); }
inline void stc(Core& core) { core.status().set_carry(true); }
inline void cld(Core& core) { core.cpu().flags &= ~flag::direction; }
inline void std_(Core& core) { core.cpu().flags |= flag::direction; }
inline void cli(Core& core) { core.cpu().flags &= ~flag::interrupt; }

// Interrupts come in after the instruction that follows, so that STI; IRET and STI; HLT cannot be torn apart.
inline void sti(Core& core) {
    uint16_t& flags = core.cpu().flags;
    const bool was_disabled = !(flags & flag::interrupt);
    flags |= flag::interrupt;
    if (was_disabled && interrupt_is_due(flags) && core.remaining_clocks() > 1) core.set_remaining_clocks(1);
    core.stretch_slice();
}

}  // namespace ovx::x86
