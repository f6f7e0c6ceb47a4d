// The adjustments for packed (DAA, DAS) and unpacked (AAA, AAS, AAM, AAD) decimal arithmetic.
#pragma once

#include "cpu/forms.h"

namespace ovx::x86 {

inline bool low_digit_overflowed() { return status.auxiliary() || (cpu.al() & 0x0F) > 9; }

// `direction` is 1 after an addition and -1 after a subtraction.
template <int direction>
void adjust_packed(Core&) {
    const bool low = low_digit_overflowed();
    const bool high = status.carry() || cpu.al() > 0x99;
    const int32_t before = cpu.al();
    const int32_t after = before + direction * ((low ? 0x06 : 0) + (high ? 0x60 : 0));
    cpu.al() = low_byte(after);
    status.set_result(cpu.al());
    status.set_carry(high || after < 0);
    status.set_auxiliary(low);
    if (direction > 0) status.set_overflow(~before & after & 0x80);
}

template <int direction>
void adjust_unpacked(Core&) {
    const bool overflowed = low_digit_overflowed();
    if (overflowed) cpu.ax() += direction * 0x106;
    cpu.al() &= 0x0F;
    status.set_carry(overflowed);
    status.set_auxiliary(overflowed);
}

inline constexpr auto daa = adjust_packed<1>;
inline constexpr auto das = adjust_packed<-1>;
inline constexpr auto aaa = adjust_unpacked<1>;
inline constexpr auto aas = adjust_unpacked<-1>;

inline void aam(Core& core) {
    const Byte radix = core.fetch<Byte>();
    if (radix == 0) return core.fault(vector::divide_error, 2);
    cpu.ax() = make_word(cpu.al() % radix, cpu.al() / radix);
    status.set_result(cpu.al());
}

inline void aad(Core& core) {
    cpu.ax() = low_byte(cpu.ah() * core.fetch<Byte>() + cpu.al());
    status.set_result(cpu.al());
}

}  // namespace ovx::x86
