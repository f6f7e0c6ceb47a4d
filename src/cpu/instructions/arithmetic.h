// Addition, subtraction and logic.
#pragma once

#include "cpu/forms.h"

namespace ovx::x86 {

// ---- Operations: `apply` sets the flags and gives the result

struct Stores {
    // `combine` reads this to decide whether the result is written back, and `AluInstruction` to
    // choose the memory clocks.
    static constexpr bool stores = true;
};

// Keeps the inherited `apply` and hides the inherited `stores`, so CMP sets its flags exactly as
// SUB does, and TEST as AND does.
template <class Operation>
struct FlagsOnly : Operation {
    static constexpr bool stores = false;
};

struct Add : Stores {
    // Bytes and words are widened before they are added, so the carry out is still there for
    // `set_sum`: 0xFF + 0x01 arrives as 0x100, not as 0. The width has to be named through `a`,
    // because `b` may be a wider immediate.
    static auto apply(StatusFlags& status, auto a, auto b) { return status.set_sum<decltype(a)>(a, b, a + b); }
};
struct Adc : Stores {
    static auto apply(StatusFlags& status, auto a, auto b) {
        // The old carry is read while the arguments are worked out, before `set_sum` replaces it.
        // It joins the wide sum: 0xFF + 0xFF + 1 is 0x1FF, whereas adding it to `b` within a byte
        // would wrap to 0.
        return status.set_sum<decltype(a)>(a, b, a + b + status.carry());
    }
};
struct Sub : Stores {
    static auto apply(StatusFlags& status, auto a, auto b) { return status.set_sum<decltype(a)>(a, b, a - b); }
};
struct Sbb : Stores {
    static auto apply(StatusFlags& status, auto a, auto b) {
        return status.set_sum<decltype(a)>(a, b, a - b - status.carry());
    }
};
struct And : Stores {
    static auto apply(StatusFlags& status, auto a, auto b) { return status.set_logic<decltype(a)>(a & b); }
};
struct Or : Stores {
    static auto apply(StatusFlags& status, auto a, auto b) { return status.set_logic<decltype(a)>(a | b); }
};
struct Xor : Stores {
    static auto apply(StatusFlags& status, auto a, auto b) { return status.set_logic<decltype(a)>(a ^ b); }
};
using Cmp = FlagsOnly<Sub>;
using Test = FlagsOnly<And>;

struct Inc {
    // INC and DEC leave the carry flag alone, so a loop can step its counter between two ADCs.
    static auto apply(StatusFlags& status, auto a) { return status.set_sum_keeping_carry<decltype(a)>(a, 1, a + 1); }
};
struct Dec {
    static auto apply(StatusFlags& status, auto a) { return status.set_sum_keeping_carry<decltype(a)>(a, 1, a - 1); }
};
struct Neg {
    // Subtracting from zero gives the flags of NEG: carry for any operand but 0, and overflow for
    // 0x80, which stays 0x80.
    static auto apply(StatusFlags& status, auto a) { return Sub::apply(status, decltype(a){0}, a); }
};
struct Not {
    // `~` works on the widened value, so the cast cuts it back to the operand's width. NOT changes
    // no flags.
    static auto apply(StatusFlags&, auto a) { return static_cast<decltype(a)>(~a); }
};

// ---- Their operand forms

template <class Operation>
void combine(Core& core, auto destination, auto source) {
    const auto result = Operation::apply(core.status(), destination.get(), source);
    if constexpr (Operation::stores) destination.set(result);
}

// Two clocks with a register operand; with one in memory, 7 if the result is written back and 6 if
// it is just tested.
template <class T, class Operation>
using AluInstruction = Instruction<T, 2, Operation::stores ? 7 : 6>;

template <class Operation, class T>
struct AluRmReg : AluInstruction<T, Operation> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        combine<Operation>(core, rm, modrm.reg_operand<T>(core).get());
    }
};

template <class Operation, class T>
struct AluRegRm : AluInstruction<T, Operation> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        combine<Operation>(core, modrm.reg_operand<T>(core), rm.get());
    }
};

template <class Operation, class T, class Immediate>
struct AluRmImm : Instruction<T, 3, 7> {
    // A short immediate keeps its sign above `T`, where it changes nothing.
    static void execute(Core& core, auto rm, ModRm) {
        if constexpr (sizeof(Immediate) == sizeof(T)) {
            // `rm` is already decoded here, so the next bytes of the code are the immediate.
            combine<Operation>(core, rm, core.fetch<T>());
        } else {
            combine<Operation>(core, rm, core.fetch_extended<uint32_t, Immediate>());
        }
    }
};

// Has its own form because TEST writes nothing back: it takes 6 clocks on memory where `AluRmImm`
// takes 7.
template <class T>
struct TestRmImm : AluInstruction<T, Test> {
    static void execute(Core& core, auto rm, ModRm) { combine<Test>(core, rm, core.fetch<T>()); }
};

template <class Operation, class T>
void alu_accumulator_imm(Core& core) {
    combine<Operation>(core, accumulator<T>(core), core.fetch<T>());
}

template <class Operation, class T>
struct UnaryRm : Instruction<T, 2, 7> {
    static void execute(Core& core, auto rm, ModRm) { rm.set(Operation::apply(core.status(), rm.get())); }
};

template <class Operation, size_t reg>
void unary_reg(Core& core) {
    // A reference into the register file, so the assignment below is the write-back.
    uint16_t& value = core.cpu().regs[reg];
    value = Operation::apply(core.status(), value);
}

// ---- Sign extension

inline void cbw(Core& core) { core.cpu().ax() = as_signed(core.cpu().al()); }
// The value is widened with its sign before the shift, which leaves nothing but copies of the
// sign: 0x8000 gives 0xFFFF, 0x7FFF gives 0.
inline void cwd(Core& core) { core.cpu().dx() = as_signed(core.cpu().ax()) >> 16; }

}  // namespace ovx::x86
