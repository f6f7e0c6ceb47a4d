// The adjustments for packed (DAA, DAS) and unpacked (AAA, AAS, AAM, AAD) decimal arithmetic.
#pragma once

#include "cpu/forms.h"

namespace ovx::x86 {

// The digit alone is not enough: 9 + 8 gives 0x11, whose low digit looks valid, and the auxiliary
// flag alone tells of the overflow.
inline bool low_digit_overflowed(const Core& core) { return core.status().auxiliary() || (core.cpu().al() & 0x0F) > 9; }

// `direction` is 1 after an addition and -1 after a subtraction.
template <int direction>
void adjust_packed(Core& core) {
    StatusFlags& status = core.status();
    uint8_t& al = core.cpu().al();
    // Both digits are judged before AL and the flags change. For 0x9A both need adjusting: adding
    // 0x66 gives 0x100, so AL becomes 0 with carry set.
    const bool low = low_digit_overflowed(core);
    const bool high = status.carry() || al > 0x99;
    const int32_t before = al;
    const int32_t after = before + direction * ((low ? 0x06 : 0) + (high ? 0x60 : 0));
    al = low_byte(after);
    status.set_result(al);
    // A subtraction can borrow through the low digit alone: 0x03 with the auxiliary flag set
    // becomes -3, so carry is set although `high` is false.
    status.set_carry(high || after < 0);
    status.set_auxiliary(low);
    if (direction > 0) status.set_overflow(~before & after & 0x80);
}

template <int direction>
void adjust_unpacked(Core& core) {
    StatusFlags& status = core.status();
    const bool overflowed = low_digit_overflowed(core);
    // Adjusts AL by 6 and AH by 1 at once: 0x000B becomes 0x0111, and the mask below leaves
    // 0x0101, the digits of 11.
    if (overflowed) core.cpu().ax() += direction * 0x106;
    core.cpu().al() &= 0x0F;
    status.set_carry(overflowed);
    status.set_auxiliary(overflowed);
}

inline constexpr auto daa = adjust_packed<1>;
inline constexpr auto das = adjust_packed<-1>;
inline constexpr auto aaa = adjust_unpacked<1>;
inline constexpr auto aas = adjust_unpacked<-1>;

inline void aam(Core& core) {
    const Byte radix = core.fetch<Byte>();
    // Returns before the division, so AX keeps its value.
    if (radix == 0) return core.fault(vector::divide_error, 2);
    CpuState& processor = core.cpu();
    // With a radix of 10, 63 is split into 6 in AH and 3 in AL.
    processor.ax() = make_word(processor.al() % radix, processor.al() / radix);
    core.status().set_result(processor.al());
}

inline void aad(Core& core) {
    CpuState& processor = core.cpu();
    // The inverse of AAM: 6 and 3 give 63. `low_byte` drops any excess, and AH ends up 0.
    processor.ax() = low_byte(processor.ah() * core.fetch<Byte>() + processor.al());
    core.status().set_result(processor.al());
}

}  // namespace ovx::x86
