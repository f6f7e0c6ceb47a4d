// Shifts and rotates.
#pragma once

#include <bit>
#include <cstdint>

#include "cpu/forms.h"

namespace ovx::x86 {

template <class T>
constexpr bool top_bit(T value) {
    return as_signed(value) < 0;
}

// What an operation hands to `set_flags`: the new value and the last bit moved out of it.
template <class T>
struct Shifted {
    T value;
    bool carry;

    // The low bits of `wide`, and the bit above them.
    static constexpr Shifted split(uint32_t wide) { return {static_cast<T>(wide), (wide >> bit_width<T> & 1) != 0}; }
};

// ---- Operations, for counts of 1 to 31

enum class Toward : uint8_t { left, right };

// `set_flags` reads these two: the direction tells where the former sign went, and `rotates` which
// flags stay untouched.
template <Toward direction, bool circular>
struct ShiftKind {
    static constexpr Toward toward = direction;
    static constexpr bool rotates = circular;
};

struct Rol : ShiftKind<Toward::left, true> {
    template <class T>
    static Shifted<T> apply(const StatusFlags&, T value, uint32_t count) {
        const T result = std::rotl(value, static_cast<int>(count));
        // The last bit to leave at the top has come in at the bottom. This also holds for a byte
        // rotated by 8, which keeps its value but still sets the carry.
        return {result, (result & 1) != 0};
    }
};

struct Ror : ShiftKind<Toward::right, true> {
    template <class T>
    static Shifted<T> apply(const StatusFlags&, T value, uint32_t count) {
        const T result = std::rotr(value, static_cast<int>(count));
        return {result, top_bit(result)};
    }
};

template <Toward direction>
struct RotateThroughCarry : ShiftKind<direction, true> {
    template <class T>
    static Shifted<T> apply(const StatusFlags& status, T value, uint32_t count) {
        // The carry sits above the value and turns with it, so a byte rotates through 9 places and
        // a word through 17.
        constexpr uint32_t ring_size = bit_width<T> + 1;
        const uint32_t ring = uint32_t{status.carry()} << bit_width<T> | value;
        // A turn to the right is done as the rest of the circle to the left. For a byte, RCR by 1
        // becomes 8 to the left: 0x01 with carry clear gives the ring 0x100, a value of 0 with
        // carry set.
        const uint32_t left = direction == Toward::left ? count % ring_size : ring_size - count % ring_size;
        return Shifted<T>::split(ring << left | ring >> (ring_size - left));
    }
};
using Rcl = RotateThroughCarry<Toward::left>;
using Rcr = RotateThroughCarry<Toward::right>;

struct Shl : ShiftKind<Toward::left, false> {
    template <class T>
    static Shifted<T> apply(const StatusFlags&, T value, uint32_t count) {
        // 32 bits leave room for any count up to 31. A byte shifted by 9 or more has lost even its
        // last carry, so both value and carry are 0.
        return Shifted<T>::split(uint32_t{value} << count);
    }
};

template <bool keeps_sign>
struct ShiftRight : ShiftKind<Toward::right, false> {
    template <class T>
    static Shifted<T> apply(const StatusFlags&, T value, uint32_t count) {
        // Stops one step early so that the last bit to leave is still at the bottom; a count of 0
        // would make this shift negative. SAR of 0x81 by 2 stops at -64, giving a clear carry and
        // 0xE0.
        const int32_t all_but_one = (keeps_sign ? as_signed(value) : value) >> (count - 1);
        return {static_cast<T>(all_but_one >> 1), (all_but_one & 1) != 0};
    }
};
using Shr = ShiftRight<false>;
using Sar = ShiftRight<true>;

// ---- The instruction

enum class Count : uint8_t { one, cl, immediate };

template <class Operation, class T, Count source>
struct Shift : Instruction<T, 2, 7> {
    // These take longer, and differ in the flags that the manual leaves undefined.
    static constexpr bool is_counted_word = sizeof(T) == 2 && source != Count::one;
    static constexpr int32_t register_clocks = is_counted_word ? 5 : 2;
    static constexpr int32_t memory_clocks = is_counted_word ? 8 : 7;

    static void execute(Core& core, auto rm, ModRm) {
        // Just five bits count, so 0x21 shifts by 1. An immediate is fetched even when it masks to
        // 0, which keeps IP right.
        const uint32_t count = (source == Count::one  ? 1
                                : source == Count::cl ? core.cpu().cl()
                                                      : core.fetch<Byte>()) &
                               0x1F;
        // A count of 0 leaves the flags and the operand as they are.
        if (count == 0) return;
        // One clock for each step on top of the base: a word register shifted by 4 takes 5 + 4.
        if (is_counted_word) core.spend(static_cast<int32_t>(count));

        // Must run before `set_flags`, as the rotates through carry need the old carry.
        const Shifted<T> result = Operation::apply(core.status(), rm.get(), count);
        set_flags(core.status(), result, !is_counted_word || count == 1);
        rm.set(result.value);
    }

    static void set_flags(StatusFlags& status, Shifted<T> result, bool sets_overflow) {
        // OF tells whether the last step changed the sign.
        const bool former_sign = Operation::toward == Toward::left ? result.carry : top_bit<T>(result.value << 1);
        // Shifting 0x40 left by 1 gives 0x80 with carry clear, so the sign changed and OF is set.
        // SAR copies the sign down, so there the two agree.
        const bool overflow = former_sign != top_bit(result.value);

        status.set_carry(result.carry);
        if constexpr (Operation::rotates) {
            // A word rotated by a counted amount above 1 keeps its old OF, whereas the shifts
            // below clear it.
            if (sets_overflow) status.set_overflow(overflow);
        } else {
            status.set_result(result.value);
            status.set_auxiliary_and_overflow(!is_counted_word, sets_overflow && overflow);
        }
    }
};

}  // namespace ovx::x86
