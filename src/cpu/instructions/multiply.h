// Multiplication and division. The double-width operand is AH:AL for bytes and DX:AX for words.
#pragma once

#include <cstdint>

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
        set_halves<T>(core, dividend % divisor, dividend / divisor);
    }
};

template <class T>
struct Idiv : LongInstruction<T, 17> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        const int32_t divisor = as_signed(rm.get());
        const int32_t dividend = as_signed(upper_half<T>(core).get()) << bit_width<T> | accumulator<T>(core).get();

        // No divisor brings the most negative dividend into range, and -1 would make the host trap.
        if (divisor == 0 || dividend == INT32_MIN || !fits_signed<T>(dividend / divisor)) [[unlikely]] {
            return divide_error(core, modrm);
        }
        set_halves<T>(core, dividend % divisor, dividend / divisor);
    }
};

}  // namespace ovx::x86
