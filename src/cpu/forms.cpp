#include "cpu/forms.h"

#include <utility>

namespace ovx::x86 {
namespace {

template <uint32_t rm>
uint32_t sum_of_registers() {
    constexpr std::array first = {BX, BX, BP, BP, SI, DI, BP, BX};
    constexpr std::array second = {SI, DI, SI, DI};
    if constexpr (rm < second.size()) return cpu.regs[first[rm]] + cpu.regs[second[rm]];
    return cpu.regs[first[rm]];
}

template <uint32_t mod_and_rm, bool linear>
[[gnu::flatten]] Code address_form(Code opcode, int32_t clocks, ModRm modrm, AddressUser user) {
    constexpr ModRm form{mod_and_rm};
    Core core(opcode + 2, clocks);
    uint16_t offset = form.is_absolute() ? 0 : sum_of_registers<form.rm()>();
    if (form.displacement_size() == 1) offset += core.fetch_extended<Word, Byte>();
    if (form.displacement_size() == 2) offset += core.fetch<Word>();
    return core.continue_in(user, modrm, (linear ? form.segment_base() : 0) + offset);
}

template <bool linear, size_t... modrm>
constexpr AddressFormTable address_forms(std::index_sequence<modrm...>) {
    constexpr uint32_t reg_field = 0x38;
    return {address_form<modrm & ~reg_field, linear>...};
}

constexpr std::make_index_sequence<std::tuple_size_v<AddressFormTable>> memory_modrm_bytes;

}  // namespace

constexpr AddressFormTable linear_address_forms = address_forms<true>(memory_modrm_bytes);
constexpr AddressFormTable offset_forms = address_forms<false>(memory_modrm_bytes);

[[gnu::noinline]] Code undefined(Code opcode, int32_t clocks) {
    Core core(opcode, clocks);
    core.interrupt(vector::invalid_opcode);
    return core.proceed();
}

}  // namespace ovx::x86
