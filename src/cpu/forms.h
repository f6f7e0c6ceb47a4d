// Turns instructions, which say only what happens to their operands, into handlers, which decode, count and dispatch.
//
// An instruction with an operand in memory is compiled twice: for main memory, where it calls nothing and so needs no
// stack frame, and for everything else.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/core.h"
#include "cpu/operands.h"

namespace ovx::x86 {

// The base of an instruction with one operand of type `T`, in a register or in memory.
template <class T, int32_t on_register, int32_t on_memory = on_register>
struct Instruction {
    using Value = T;
    static constexpr int32_t register_clocks = on_register;
    static constexpr int32_t memory_clocks = on_memory;
};

// The stages of an instruction with a memory operand: one of the 24 address forms, then the instruction itself.
using AddressUser = Code (*)(Code code, int32_t clocks, ModRm modrm, uint32_t address);
using AddressForm = Code (*)(Code opcode, int32_t clocks, ModRm modrm, AddressUser user);
using AddressFormTable = std::array<AddressForm, 0xC0>;  // by ModR/M byte

extern const AddressFormTable linear_address_forms, offset_forms;

// Raises the invalid-opcode fault.
Code undefined(Code opcode, int32_t clocks);

namespace stage {

template <class I, class... Decoded>
[[gnu::flatten, gnu::noinline]] Code on_mapped_memory(Code code, int32_t clocks, Decoded... decoded, uint32_t linear) {
    Core core(code, clocks - I::memory_clocks);
    I::execute(core, Mapped<typename I::Value>{core, linear}, decoded...);
    return core.proceed();
}

template <class I, class... Decoded>
[[gnu::flatten]] Code on_memory(Code code, int32_t clocks, Decoded... decoded, uint32_t linear) {
    if (!is_main_memory<typename I::Value>(linear)) [[unlikely]] {
        return on_mapped_memory<I, Decoded...>(code, clocks, decoded..., linear);
    }
    Core core(code, clocks - I::memory_clocks);
    I::execute(core, Direct<typename I::Value>{&guest_memory[linear]}, decoded...);
    return core.proceed();
}

template <auto execute, int32_t cost>
[[gnu::flatten]] Code on_far_operand(Code code, int32_t clocks, ModRm modrm, uint32_t offset) {
    Core core(code, clocks - cost);
    execute(core, Far{core, modrm.segment_base(), static_cast<uint16_t>(offset)}, modrm);
    return core.proceed();
}

}  // namespace stage

// For `void execute(Core&)`, which fetches whatever follows the opcode.
template <auto execute, int32_t cost>
[[gnu::flatten]] Code plain(Code opcode, int32_t clocks) {
    Core core(opcode + 1, clocks - cost);
    execute(core);
    return core.proceed();
}

// For an `Instruction` with `execute(Core&, auto rm, ModRm)`.
template <class I>
[[gnu::flatten]] Code with_modrm(Code opcode, int32_t clocks) {
    const ModRm modrm{opcode[1]};
    if (!modrm.names_register()) {
        return linear_address_forms[modrm.bits](opcode, clocks, modrm, stage::on_memory<I, ModRm>);
    }
    Core core(opcode + 2, clocks - I::register_clocks);
    I::execute(core, general_register<typename I::Value>(modrm.rm()), modrm);
    return core.proceed();
}

// For an `Instruction` that finds its own operand, with `uint32_t locate(Core&)` and `execute(Core&, auto memory)`.
template <class I>
[[gnu::flatten]] Code with_memory(Code opcode, int32_t clocks) {
    Core core(opcode + 1, clocks);
    const uint32_t linear = I::locate(core);
    return core.continue_in(stage::on_memory<I>, linear);
}

// For `void execute(Core&, Far, ModRm)`. There is no register form.
template <auto execute, int32_t cost>
Code with_far_operand(Code opcode, int32_t clocks) {
    const ModRm modrm{opcode[1]};
    if (modrm.names_register()) return undefined(opcode, clocks);
    return offset_forms[modrm.bits](opcode, clocks, modrm, stage::on_far_operand<execute, cost>);
}

// For eight instructions that share an opcode and are told apart by the reg field.
template <Handler... members>
Code group(Code opcode, int32_t clocks) {
    static_assert(sizeof...(members) == 8);
    static constexpr std::array<Handler, 32> by_mod_and_reg = {members..., members..., members..., members...};
    return by_mod_and_reg[opcode[1] >> 3](opcode, clocks);
}

}  // namespace ovx::x86
