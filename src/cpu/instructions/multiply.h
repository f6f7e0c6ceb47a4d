// Multiplication and division. The double-width operand is AH:AL for bytes and DX:AX for words.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "common/bytes.h"
#include "cpu/forms.h"

namespace ovx::x86 {

template <class T>
Held<T> upper_half(const Core& core) {
    constexpr size_t ah = 4;
    return general_register<T>(core, sizeof(T) == 1 ? ah : size_t{DX});
}

template <class T>
void set_halves(const Core& core, uint32_t upper, uint32_t lower) {
    upper_half<T>(core).set(static_cast<T>(upper));
    accumulator<T>(core).set(static_cast<T>(lower));
}

template <class T>
constexpr bool fits_signed(int32_t value) {
    return value == as_signed(static_cast<T>(value));
}

inline void set_product_flags(StatusFlags& status, bool upper_half_is_significant) {
    status.set_carry(upper_half_is_significant);
    status.set_overflow(upper_half_is_significant);
}

// A word takes 8 clocks more than a byte, and memory 3 more than a register.
template <class T, int32_t byte_clocks, int32_t clocks = byte_clocks + (sizeof(T) == 2 ? 8 : 0)>
using LongInstruction = Instruction<T, clocks, clocks + 3>;

template <class T>
struct Mul : LongInstruction<T, 13> {
    static void execute(Core& core, auto rm, ModRm) {
        const uint32_t product = uint32_t{rm.get()} * accumulator<T>(core).get();
        set_halves<T>(core, product >> bit_width<T>, product);
        set_product_flags(core.status(), product >> bit_width<T>);
    }
};

template <class T>
struct Imul : LongInstruction<T, 13> {
    static void execute(Core& core, auto rm, ModRm) {
        const int32_t product = as_signed(rm.get()) * as_signed(accumulator<T>(core).get());
        set_halves<T>(core, product >> bit_width<T>, product);
        set_product_flags(core.status(), !fits_signed<T>(product));
    }
};

template <class Immediate>
struct ImulImm : LongInstruction<Word, 13> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        const int32_t product = as_signed(rm.get()) * as_signed(core.fetch<Immediate>());
        modrm.reg_operand<Word>(core).set(static_cast<Word>(product));
        set_product_flags(core.status(), !fits_signed<Word>(product));
    }
};

struct Division {
    uint32_t quotient, remainder;
};

// Long division over the quotient's low `bits`, a bit at each step. The remainder must start below `divisor` << `bits`.
template <uint32_t bits, size_t... step>
void long_division(Division& division, uint32_t divisor, std::index_sequence<step...>) {
    const auto take_bit = [&](uint32_t bit) {
        if (division.remainder >> bit >= divisor) {
            division.remainder -= divisor << bit;
            division.quotient |= 1u << bit;
        }
    };
    (take_bit(bits - 1 - step), ...);
}

// For a dividend whose upper `T` is below the divisor, so that the quotient fits in a `T`. Without a divide
// instruction, long division over no more of the quotient's bits than it may have is shorter than the library's.
template <class T>
Division divide_into_fitting_quotient(uint32_t dividend, uint32_t divisor) {
    if constexpr (divides_in_one_step) {
        return {dividend / divisor, dividend % divisor};
    } else {
        Division division{0, dividend};
        // The quotient's top bit lies no higher than the dividend's above the divisor's.
        const int top_bit = std::countl_zero(divisor) - std::countl_zero(dividend);
        constexpr int quarter = bit_width<T> / 4;
        if (top_bit < quarter) {
            long_division<quarter>(division, divisor, std::make_index_sequence<quarter>());
        } else if (top_bit < 2 * quarter) {
            long_division<2 * quarter>(division, divisor, std::make_index_sequence<2 * quarter>());
        } else if (top_bit < 3 * quarter) {
            long_division<3 * quarter>(division, divisor, std::make_index_sequence<3 * quarter>());
        } else {
            long_division<bit_width<T>>(division, divisor, std::make_index_sequence<bit_width<T>>());
        }
        return division;
    }
}

inline void divide_error(Core& core, ModRm modrm) { core.fault(vector::divide_error, 2 + modrm.displacement_size()); }

template <class T>
struct Div : LongInstruction<T, 14> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        const uint32_t divisor = rm.get();
        const uint32_t upper = upper_half<T>(core).get();
        if (upper >= divisor) [[unlikely]] {
            return divide_error(core, modrm);
        }
        const uint32_t dividend = upper << bit_width<T> | accumulator<T>(core).get();
        const Division division = divide_into_fitting_quotient<T>(dividend, divisor);
        set_halves<T>(core, division.remainder, division.quotient);
    }
};

template <class T>
struct Idiv : LongInstruction<T, 17> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        const int32_t divisor = as_signed(rm.get());
        const int32_t dividend = as_signed(upper_half<T>(core).get()) << bit_width<T> | accumulator<T>(core).get();
        if constexpr (divides_in_one_step) {
            // No divisor brings the most negative dividend into range, and -1 would make the host trap.
            if (divisor == 0 || dividend == INT32_MIN || !fits_signed<T>(dividend / divisor)) [[unlikely]] {
                return divide_error(core, modrm);
            }
            set_halves<T>(core, dividend % divisor, dividend / divisor);
        } else {
            const uint32_t dividend_size = dividend < 0 ? 0u - dividend : dividend;
            const uint32_t divisor_size = divisor < 0 ? 0u - divisor : divisor;
            // Past this the quotient fits in no `T`, signed or not; a divisor of 0 is always past it.
            if (dividend_size >> bit_width<T> >= divisor_size) [[unlikely]] {
                return divide_error(core, modrm);
            }
            const Division size = divide_into_fitting_quotient<T>(dividend_size, divisor_size);
            const int32_t quotient = (dividend ^ divisor) < 0 ? -int32_t(size.quotient) : int32_t(size.quotient);
            if (!fits_signed<T>(quotient)) [[unlikely]] {
                return divide_error(core, modrm);
            }
            set_halves<T>(core, dividend < 0 ? -int32_t(size.remainder) : int32_t(size.remainder), quotient);
        }
    }
};

}  // namespace ovx::x86
