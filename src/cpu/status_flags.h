// The bits of FLAGS, and CF, PF, AF, ZF, SF and OF while the interpreter runs. Most results are overwritten before
// anything tests them, so an instruction only leaves the raw material here, and a flag is worked out when it is read.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "common/bytes.h"
#include "cpu/opaque.h"

namespace ovx {

namespace flag {
inline constexpr uint16_t carry = 0x0001;
inline constexpr uint16_t parity = 0x0004;
inline constexpr uint16_t auxiliary = 0x0010;
inline constexpr uint16_t zero = 0x0040;
inline constexpr uint16_t sign = 0x0080;
inline constexpr uint16_t trap = 0x0100;
inline constexpr uint16_t interrupt = 0x0200;
inline constexpr uint16_t direction = 0x0400;
inline constexpr uint16_t overflow = 0x0800;
}  // namespace flag

// CF, PF, ZF and SF of a byte result, in their FLAGS positions. Bit 8 of the index is the carry out.
inline constexpr std::array<uint8_t, 512> CpuFlagTable = [] {
    std::array<uint8_t, 512> table{};
    for (uint32_t result = 0; result < table.size(); ++result) {
        const auto byte = static_cast<uint8_t>(result);
        table[result] = (result != byte ? flag::carry : 0) | (std::popcount(byte) % 2 == 0 ? flag::parity : 0) |
                        (byte == 0 ? flag::zero : 0) | (byte & flag::sign);
    }
    return table;
}();

}  // namespace ovx

namespace ovx::x86 {

template <class T>
inline constexpr uint32_t bit_width = 8 * sizeof(T);

template <class T>
constexpr int32_t as_signed(T value) {
    return static_cast<std::make_signed_t<T>>(value);
}

class StatusFlags {
public:
    bool carry() const { return carry_ & carry_out; }
    bool parity() const { return CpuFlagTable[parity_byte()] & flag::parity; }
    bool auxiliary() const { return carries_ & flag::auxiliary; }
    bool zero() const { return (result_ & result_bits) == 0; }
    bool sign() const { return result_ >> 31; }
    bool overflow() const { return (carries_ ^ carries_ << 1) & carry_out; }
    bool less() const { return (result_ ^ (carries_ ^ carries_ << 1) << 15) >> 31; }  // SF != OF

    // ZF, SF and PF. Also clears the unused bits of the low flag byte.
    template <class T>
    void set_result(T result) {
        result_ = as_signed(result);
    }

    void set_carry(bool on) { carry_ = on ? carry_out : 0; }
    void set_auxiliary(bool on) { set_bits(carries_, flag::auxiliary, on); }
    void set_overflow(bool on) { set_auxiliary_and_overflow(auxiliary(), on); }
    void set_auxiliary_and_overflow(bool af, bool of) { carries_ = (af ? flag::auxiliary : 0) | (of ? carry_out : 0); }

    // All six, for `wide` = a + b or a - b (with any carry in) computed in 32 bits. Only the low `T` of `a` and `b`
    // counts: what lies above moves the carries above the carry out, and so may be anything.
    template <class T>
    T set_sum(uint32_t a, uint32_t b, uint32_t wide) {
        const T result = set_sum_keeping_carry<T>(a, b, wide);
        carry_ = carries_;
        return result;
    }

    template <class T>
    T set_sum_keeping_carry(uint32_t a, uint32_t b, uint32_t wide) {
        wide = opaque(wide);
        const uint32_t carries = opaque(wide ^ a) ^ b;
        carries_ = sizeof(T) == 2 ? carries : carries << 8 | (carries & flag::auxiliary);
        set_result(static_cast<T>(wide));
        return static_cast<T>(wide);
    }

    template <class T>
    T set_logic(T result) {
        set_result(result);
        carries_ = carry_ = 0;
        return result;
    }

    // The low flag byte and OF, in their FLAGS positions.
    uint16_t pack() const {
        static_assert(carry_out >> 16 == flag::carry && carry_out >> 5 == flag::overflow &&
                      1u << 31 >> 24 == flag::sign);
        const uint32_t top = result_ >> 24;
        const uint32_t sign_and_unused = (top ^ (top & flag::sign ? unused_bits : 0)) & (flag::sign | unused_bits);
        return (carry_ >> 16 & flag::carry) | (CpuFlagTable[parity_byte()] & flag::parity) |
               (carries_ & flag::auxiliary) | (zero() ? flag::zero : 0) | sign_and_unused |
               ((carries_ ^ carries_ << 1) >> 5 & flag::overflow);
    }

    void unpack(uint16_t flags) {
        const uint32_t top = (flags & (flag::sign | unused_bits)) ^ (flags & flag::sign ? unused_bits : 0);
        // Each bit of `top` is doubled into the one below, which makes the byte's parity even, and bit 0 then PF's.
        const uint32_t even = top | top >> 1;
        result_ = (even ^ (flags & flag::parity ? 0 : 1)) << 24 | (flags & flag::zero ? 0 : 1 << 8);
        set_carry(flags & flag::carry);
        set_auxiliary_and_overflow(flags & flag::auxiliary, flags & flag::overflow);
    }

    static constexpr uint16_t mask = 0x00FF | flag::overflow;

private:
    static constexpr uint32_t carry_out = 1 << 16;

    // The byte that PF is the parity of: the result's low byte, with byte 3 of `result_` counted in.
    uint8_t parity_byte() const { return low_byte(result_ ^ result_ >> 24); }
    static constexpr uint32_t unused_bits = 0x2A;

    // ZF tells whether these are all clear. A sign-extended result is 0 in all of them or in none.
    static constexpr uint32_t result_bits = 0x00FFFFFF;

    // The last result, sign-extended. POPF and SAHF can load flags that no result gives, and the top byte has room for
    // them: it holds the unused bits where they differ from the sign, and its parity counts towards PF.
    uint32_t result_;

    // Bit n is the carry into bit n of a word sum. Those into and out of a byte's top bit are moved up to match.
    uint32_t carries_;

    // The same for CF alone, which INC and DEC keep.
    uint32_t carry_;
};

}  // namespace ovx::x86
