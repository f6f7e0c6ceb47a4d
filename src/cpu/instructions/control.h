// Jumps, calls, returns and software interrupts.
#pragma once

#include <cstdint>

#include "cpu/forms.h"
#include "cpu/instructions/flags.h"
#include "cpu/instructions/stack.h"
#include "cpu/segments.h"

namespace ovx::x86 {

// ---- Near

// In the order of their opcodes, where each is followed by its negation.
enum class Condition : uint8_t { overflow, below, equal, below_or_equal, sign, parity, less, less_or_equal };

// Answers for the plain condition; `jcc` does the negating.
inline bool holds(const StatusFlags& status, Condition condition) {
    switch (condition) {
        case Condition::overflow: return status.overflow();
        case Condition::below: return status.carry();
        case Condition::equal: return status.zero();
        case Condition::below_or_equal: return status.carry() || status.zero();
        case Condition::sign: return status.sign();
        case Condition::parity: return status.parity();
        case Condition::less: return status.less();
        case Condition::less_or_equal: return status.zero() || status.less();
    }
    return false;
}

// `taken` is settled before the call, so the LOOP forms have already counted CX down by the time
// the distance is fetched.
inline void branch_if(Core& core, bool taken) {
    constexpr int32_t clocks_when_taken = 4;
    // Fetched even if the branch is not taken; otherwise the distance byte would be run as the
    // next instruction.
    const int32_t distance = as_signed(core.fetch<Byte>());
    if (!taken) return;
    core.spend(clocks_when_taken);
    core.jump_by(distance);
}

template <size_t code>
void jcc(Core& core) {
    // The upper bits of the code choose the condition and the lowest negates it: 4 is `equal`,
    // while 5 also halves to `equal` but is odd, so it jumps when the zero flag is clear.
    branch_if(core, holds(core.status(), static_cast<Condition>(code / 2)) != (code % 2 == 1));
}

// Counts down before testing and leaves the flags alone. A CX of 0 wraps to 0xFFFF, so such a loop
// runs 65536 times.
inline void loop(Core& core) { branch_if(core, --core.cpu().cx() != 0); }
// The countdown stands left of `&&`, so CX drops even when the zero flag ends the loop.
inline void loope(Core& core) { branch_if(core, --core.cpu().cx() != 0 && core.status().zero()); }
inline void loopne(Core& core) { branch_if(core, --core.cpu().cx() != 0 && !core.status().zero()); }
inline void jcxz(Core& core) { branch_if(core, core.cpu().cx() == 0); }

template <class Distance>
void jmp(Core& core) {
    // The sign is taken at the width of `Distance`, so a byte of 0xFE jumps back by 2.
    core.jump_by(as_signed(core.fetch<Distance>()));
}

struct JmpRm : Instruction<Word, 7, 11> {
    static void execute(Core& core, auto rm, ModRm) { core.jump_to(rm.get()); }
};

struct Call : Pushing<7> {
    static void execute(Core& core, auto top) {
        // Must come before `ip` is read: the return address is that of the code after the
        // distance.
        const Word distance = core.fetch<Word>();
        top.set(core.ip());
        core.jump_by(as_signed(distance));
    }
};

struct CallRm : Instruction<Word, 7, 11> {
    static void execute(Core& core, auto rm, ModRm) {
        // Read before the push, which moves SP and writes to the stack. A target held in SP or in
        // the stack slot would otherwise be changed before the jump.
        const Word target = rm.get();
        push(core, core.ip());
        core.jump_to(target);
    }
};

// Whether a return also takes the caller's arguments off the stack.
enum class Arguments : uint8_t { stay, released };

template <Arguments arguments>
struct Ret : Popping<11> {
    static void execute(Core& core, auto top) {
        // The count lies behind the opcode, so it has to be fetched before the jump leaves this
        // code.
        if (arguments == Arguments::released) core.cpu().sp() += core.fetch<Word>();
        core.jump_to(top.get());
    }
};

// ---- Far

struct FarPointer {
    Word offset, selector;
};

// Braces evaluate from left to right, so the offset is fetched before the selector. As arguments
// of an ordinary function call, the two fetches could run in either order.
inline FarPointer fetch_far_pointer(Core& core) { return {core.fetch<Word>(), core.fetch<Word>()}; }
inline FarPointer read_far_pointer(Far place) { return {place.word(0).get(), place.word(1).get()}; }
// Relies on the same order: the offset was pushed last and comes off first.
inline FarPointer pop_far_pointer(Core& core) { return {pop(core), pop(core)}; }

// Call this once the whole instruction has been fetched, as `ip` is pushed as it stands. CS goes
// first, which is the order `pop_far_pointer` undoes.
inline void push_return_address(Core& core) {
    push(core, core.cpu().cs());
    push(core, core.ip());
}

inline void transfer(Core& core, FarPointer target) {
    load_segment<CS>(core, target.selector);
    core.leave_for(target.offset);
}

// IRET and the transfers through memory never look at descriptors.
inline void transfer_as_in_real_mode(Core& core, FarPointer target) {
    // Sets selector and base directly, where `transfer` goes through `load_segment`. The two must
    // change together, since code is found through the base.
    core.cpu().selector[CS] = target.selector;
    core.cpu().base[CS] = address::linear(target.selector, 0);
    core.leave_for(target.offset);
}

inline void jmp_far(Core& core) { transfer(core, fetch_far_pointer(core)); }

inline void call_far(Core& core) {
    const FarPointer target = fetch_far_pointer(core);
    push_return_address(core);
    transfer(core, target);
}

inline void jmp_far_indirect(Core& core, Far place, ModRm) { transfer_as_in_real_mode(core, read_far_pointer(place)); }

inline void call_far_indirect(Core& core, Far place, ModRm) {
    // Read before the return address is pushed, in case the pointer lies where the push writes.
    const FarPointer target = read_far_pointer(place);
    push_return_address(core);
    transfer_as_in_real_mode(core, target);
}

template <Arguments arguments>
void retf(Core& core) {
    // Both words come off before SP skips the arguments, which lie above them. The count is then
    // fetched while CS still points at this instruction.
    const FarPointer target = pop_far_pointer(core);
    if (arguments == Arguments::released) core.cpu().sp() += core.fetch<Word>();
    transfer(core, target);
}

// ---- Interrupts

inline void int3(Core& core) { core.interrupt(vector::breakpoint); }
inline void int_n(Core& core) { core.interrupt(core.fetch<Byte>()); }

inline void into(Core& core) {
    if (core.status().overflow()) core.interrupt(vector::overflow);
}

// The comparison is signed and both limits are allowed: with limits of 0 and 9, an index of 9
// passes, while 10 and 0xFFFF, which is -1, interrupt.
inline void bound(Core& core, Far limits, ModRm modrm) {
    const int32_t index = as_signed(modrm.reg_operand<Word>(core).get());
    const int32_t lower = as_signed(limits.word(0).get());
    const int32_t upper = as_signed(limits.word(1).get());
    if (index < lower || index > upper) core.interrupt(vector::bound);
}

inline void iret(Core& core) {
    transfer_as_in_real_mode(core, pop_far_pointer(core));
    // The flags lie above the offset and selector, so they are popped last. Restoring them may end
    // the slice, and by then CS and IP already point at the code to go on with.
    restore_flags(core, pop(core));
}

}  // namespace ovx::x86
