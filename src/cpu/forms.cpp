/*
 * Decodes the address of a memory operand and hands it to the instruction's own stage, through two
 * tables indexed by the ModR/M byte: one gives linear addresses, the other bare offsets.
 */
#include "cpu/forms.h"

#include <utility>

namespace ovx::x86 {
namespace {

template <size_t form, bool linear>
[[gnu::flatten]] void address_form(Code opcode, int32_t clocks, ModRm modrm, AddressUser user) {
    // Past the opcode and ModR/M byte, where any displacement starts.
    Core core(opcode + 2, clocks, cpu_and_memory);
    const uint16_t offset = fetch_offset<form>(core);
    core.continue_in(user, modrm, (linear ? ModRm{form}.segment_base(core) : 0) + offset);
}

template <bool linear, size_t... modrm>
constexpr AddressFormTable address_forms(std::index_sequence<modrm...>) {
    return {address_form<ModRm{modrm}.form(), linear>...};
}

constexpr std::make_index_sequence<std::tuple_size_v<AddressFormTable>> memory_modrm_bytes;

}  // namespace

constexpr AddressFormTable linear_address_forms = address_forms<true>(memory_modrm_bytes);
constexpr AddressFormTable offset_forms = address_forms<false>(memory_modrm_bytes);

[[gnu::noinline]] void undefined(Code opcode, int32_t clocks, CpuAndMemory& state) {
    // Starting at the opcode, not after it, makes the interrupt save that address as IP.
    Core core(opcode, clocks, state);
    core.interrupt(vector::invalid_opcode);
    core.proceed();
}

}  // namespace ovx::x86
