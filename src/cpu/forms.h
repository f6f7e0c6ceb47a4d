// Turns instructions, which say only what happens to their operands, into handlers, which decode, count and dispatch.
//
// An instruction with an operand in memory is compiled twice: for main memory, where it calls nothing and so needs no
// stack frame, and for everything else.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

#include "cpu/core.h"
#include "cpu/operands.h"

namespace ovx::x86 {

// The base of an instruction with one operand of type `T`, in a register or in memory.
template <class T, int32_t in_register, int32_t in_memory = in_register>
struct Instruction {
    using Value = T;
    static constexpr int32_t register_clocks = in_register;
    static constexpr int32_t memory_clocks = in_memory;
};

// The stages of an instruction with a memory operand: one of the 24 address forms, then the instruction itself. These
// are shared by the instructions that are not `frequent`, and reach the state through the globals.
using AddressUser = void (*)(Code code, int32_t clocks, ModRm modrm, size_t address);
using AddressForm = void (*)(Code opcode, int32_t clocks, ModRm modrm, AddressUser user);
using AddressFormTable = std::array<AddressForm, 0xC0>;  // by ModR/M byte

extern const AddressFormTable linear_address_forms, offset_forms;

// Raises the invalid-opcode fault.
void undefined(Code opcode, int32_t clocks, CpuAndMemory& state);

// An instruction with `void execute(Core&, Far, ModRm)`, in a `frequent` group. There is no register form.
template <auto execute, int32_t cost>
struct FarOperand {};

// An `Instruction` in a `frequent` group that keeps the handlers it would have in an `instruction_group`.
template <class I>
struct Shared {};

namespace stage {

template <class I, class... Decoded>
[[gnu::flatten, gnu::noinline]] void on_mapped_memory(Code code, int32_t clocks, Decoded... decoded, size_t linear) {
    Core core(code, clocks - I::memory_clocks, cpu_and_memory);
    I::execute(core, Mapped<typename I::Value>{core, static_cast<uint32_t>(linear)}, decoded...);
    core.proceed();
}

template <class I, class... Decoded>
[[gnu::flatten, gnu::always_inline]] inline void on_memory(Code code, int32_t clocks, CpuAndMemory& state,
                                                           Decoded... decoded, size_t linear) {
    if (!is_in_direct_window(linear)) [[unlikely]] {
        return on_mapped_memory<I, Decoded...>(code, clocks, decoded..., linear);
    }
    Core core(code, clocks - I::memory_clocks, state);
    I::execute(core, Direct<typename I::Value>{core.main_memory(linear)}, decoded...);
    core.proceed();
}

template <class I>
[[gnu::flatten]] void at_address(Code code, int32_t clocks, ModRm modrm, size_t linear) {
    on_memory<I, ModRm>(code, clocks, cpu_and_memory, modrm, linear);
}

template <auto execute, int32_t cost>
[[gnu::flatten]] void on_far_operand(Code code, int32_t clocks, ModRm modrm, size_t offset) {
    Core core(code, clocks - cost, cpu_and_memory);
    execute(core, Far{core, modrm.segment_base(core), static_cast<uint16_t>(offset)}, modrm);
    core.proceed();
}

template <class I>
void find_memory_operand(Code opcode, int32_t clocks, CpuAndMemory&) {
    const ModRm modrm{opcode[1]};
    linear_address_forms[modrm.bits](opcode, clocks, modrm, at_address<I>);
}

template <class I>
[[gnu::flatten]] void on_register(Code opcode, int32_t clocks, CpuAndMemory& state) {
    Core core(opcode + 1, clocks - I::register_clocks, state);
    const ModRm modrm{core.fetch<Byte>()};
    I::execute(core, named_register<typename I::Value>(core, modrm.rm()), modrm);
    core.proceed();
}

// The members come in the order of the ModR/M byte's mod and reg fields.
template <Handler... members>
void select_member(Code opcode, int32_t clocks, CpuAndMemory& state) {
    static_assert(sizeof...(members) == 4 * 8);
    static constexpr std::array<Handler, sizeof...(members)> by_mod_and_reg = {members...};
    by_mod_and_reg[size_t{opcode[1]} >> 3](opcode, clocks, state);
}

// All stages in one, for one form of the ModR/M byte.
template <class I, size_t form>
[[gnu::flatten]] void in_form(Code opcode, int32_t clocks, CpuAndMemory& state) {
    const ModRm modrm{opcode[1]};
    Core core(opcode + 2, clocks, state);
    if constexpr (ModRm{form}.names_register()) {
        core.spend(I::register_clocks);
        I::execute(core, general_register<typename I::Value>(core, ModRm{form}.rm()), modrm);
        core.proceed();
    } else {
        const uint32_t linear = ModRm{form}.segment_base(core) + fetch_offset<form>(core);
        core.continue_in(on_memory<I, ModRm>, modrm, linear);
    }
}

template <auto execute, int32_t cost, size_t form>
[[gnu::flatten]] void far_operand_in_form(Code opcode, int32_t clocks, CpuAndMemory& state) {
    constexpr ModRm modrm{form};
    if constexpr (modrm.names_register()) {
        undefined(opcode, clocks, state);
    } else {
        Core core(opcode + 2, clocks - cost, state);
        const uint16_t offset = fetch_offset<form>(core);
        execute(core, Far{core, modrm.segment_base(core), offset}, ModRm{opcode[1]});
        core.proceed();
    }
}

template <class Member, size_t form>
constexpr Handler form_handler = in_form<Member, form>;

template <auto execute, int32_t cost, size_t form>
constexpr Handler form_handler<FarOperand<execute, cost>, form> = far_operand_in_form<execute, cost, form>;

template <class I, size_t form>
constexpr Handler form_handler<Shared<I>, form> = ModRm{form}.names_register() ? on_register<I>
                                                                               : find_memory_operand<I>;

template <class Members, size_t... modrm>
constexpr std::array<Handler, 256> all_forms(std::index_sequence<modrm...>) {
    return {form_handler<std::tuple_element_t<ModRm{modrm}.reg() % std::tuple_size_v<Members>, Members>,
                         ModRm{modrm}.form()>...};
}

}  // namespace stage

// For `void execute(Core&)`, which fetches whatever follows the opcode.
template <auto execute, int32_t cost>
[[gnu::flatten]] void plain(Code opcode, int32_t clocks, CpuAndMemory& state) {
    Core core(opcode + 1, clocks - cost, state);
    execute(core);
    core.proceed();
}

// For an `Instruction` with `execute(Core&, auto rm, ModRm)`.
template <class I>
[[gnu::flatten]] void with_modrm(Code opcode, int32_t clocks, CpuAndMemory& state) {
    if (ModRm{opcode[1]}.names_register()) return stage::on_register<I>(opcode, clocks, state);
    stage::find_memory_operand<I>(opcode, clocks, state);
}

// For an `Instruction` that finds its own operand, with `uint32_t locate(Core&)` and `execute(Core&, auto memory)`.
template <class I>
[[gnu::flatten]] void with_memory(Code opcode, int32_t clocks, CpuAndMemory& state) {
    Core core(opcode + 1, clocks, state);
    const uint32_t linear = I::locate(core);
    core.continue_in(stage::on_memory<I>, linear);
}

// For `void execute(Core&, Far, ModRm)`. There is no register form.
template <auto execute, int32_t cost>
void with_far_operand(Code opcode, int32_t clocks, CpuAndMemory& state) {
    const ModRm modrm{opcode[1]};
    if (modrm.names_register()) return undefined(opcode, clocks, state);
    offset_forms[modrm.bits](opcode, clocks, modrm, stage::on_far_operand<execute, cost>);
}

// For eight instructions that share an opcode and are told apart by the reg field.
template <Handler... members>
inline constexpr Handler group = stage::select_member<members..., members..., members..., members...>;

// The same for eight `Instruction`s, where one look at the ModR/M byte also settles the operand's form.
template <class... I>
inline constexpr Handler instruction_group =
    stage::select_member<stage::find_memory_operand<I>..., stage::find_memory_operand<I>...,
                         stage::find_memory_operand<I>..., stage::on_register<I>...>;

// For an `Instruction`, or a group of eight, that programs use so much that it earns a handler for each of the 32
// forms of its operand. Its opcode runs `by_modrm`, which finds them in `modrm_tables`.
template <class... I>
inline constexpr CpuModRmTable handlers_by_modrm = stage::all_forms<std::tuple<I...>>(std::make_index_sequence<256>{});

template <class... I>
inline constexpr const CpuModRmTable* frequent = &handlers_by_modrm<I...>;

// What such an opcode runs: the handler for the form of its operand.
template <size_t opcode>
void by_modrm(Code code, int32_t clocks, CpuAndMemory& state) {
    (*state.cpu.interpreter.modrm_tables[opcode])[code[1]](code, clocks, state);
}

}  // namespace ovx::x86
