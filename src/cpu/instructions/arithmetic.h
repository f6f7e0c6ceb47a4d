// Addition, subtraction and logic.
#pragma once

#include "cpu/forms.h"

namespace ovx::x86 {

// ---- Operations: `apply` sets the flags and gives the result

struct Stores {
    static constexpr bool stores = true;
};

template <class Operation>
struct FlagsOnly : Operation {
    static constexpr bool stores = false;
};

struct Add : Stores {
    static auto apply(auto a, auto b) { return status.set_sum(a, b, a + b); }
};
struct Adc : Stores {
    static auto apply(auto a, auto b) { return status.set_sum(a, b, a + b + status.carry()); }
};
struct Sub : Stores {
    static auto apply(auto a, auto b) { return status.set_sum(a, b, a - b); }
};
struct Sbb : Stores {
    static auto apply(auto a, auto b) { return status.set_sum(a, b, a - b - status.carry()); }
};
struct And : Stores {
    static auto apply(auto a, auto b) { return status.set_logic<decltype(a)>(a & b); }
};
struct Or : Stores {
    static auto apply(auto a, auto b) { return status.set_logic<decltype(a)>(a | b); }
};
struct Xor : Stores {
    static auto apply(auto a, auto b) { return status.set_logic<decltype(a)>(a ^ b); }
};
using Cmp = FlagsOnly<Sub>;
using Test = FlagsOnly<And>;

struct Inc {
    static auto apply(auto a) { return status.set_sum_keeping_carry<decltype(a)>(a, 1, a + 1); }
};
struct Dec {
    static auto apply(auto a) { return status.set_sum_keeping_carry<decltype(a)>(a, 1, a - 1); }
};
struct Neg {
    static auto apply(auto a) { return Sub::apply(decltype(a){0}, a); }
};
struct Not {
    static auto apply(auto a) { return static_cast<decltype(a)>(~a); }
};

// ---- Their operand forms

template <class Operation>
void combine(auto destination, auto source) {
    const auto result = Operation::apply(destination.get(), source);
    if constexpr (Operation::stores) destination.set(result);
}

template <class T, class Operation>
using AluInstruction = Instruction<T, 2, Operation::stores ? 7 : 6>;

template <class Operation, class T>
struct AluRmReg : AluInstruction<T, Operation> {
    static void execute(Core&, auto rm, ModRm modrm) { combine<Operation>(rm, modrm.reg_operand<T>().get()); }
};

template <class Operation, class T>
struct AluRegRm : AluInstruction<T, Operation> {
    static void execute(Core&, auto rm, ModRm modrm) { combine<Operation>(modrm.reg_operand<T>(), rm.get()); }
};

template <class Operation, class T, class Immediate>
struct AluRmImm : Instruction<T, 3, 7> {
    static void execute(Core& core, auto rm, ModRm) { combine<Operation>(rm, core.fetch_extended<T, Immediate>()); }
};

template <class T>
struct TestRmImm : AluInstruction<T, Test> {
    static void execute(Core& core, auto rm, ModRm) { combine<Test>(rm, core.fetch<T>()); }
};

template <class Operation, class T>
void alu_accumulator_imm(Core& core) {
    combine<Operation>(accumulator<T>(), core.fetch<T>());
}

template <class Operation, class T>
struct UnaryRm : Instruction<T, 2, 7> {
    static void execute(Core&, auto rm, ModRm) { rm.set(Operation::apply(rm.get())); }
};

template <class Operation, size_t reg>
void unary_reg(Core&) {
    cpu.regs[reg] = Operation::apply(cpu.regs[reg]);
}

// ---- Sign extension

inline void cbw(Core&) { cpu.ax() = as_signed(cpu.al()); }
inline void cwd(Core&) { cpu.dx() = as_signed(cpu.ax()) >> 16; }

}  // namespace ovx::x86
