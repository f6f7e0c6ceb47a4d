// String instructions, single and repeated. A prefix can override the source's segment, but never the destination's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cpu/forms.h"
#include "cpu/instructions/arithmetic.h"
#include "cpu/instructions/ports.h"

namespace ovx::x86 {

inline bool runs_backwards(const Core& core) { return core.cpu().flags & flag::direction; }

// How an index moves from one element to the next.
template <class T>
uint32_t element_step(const Core& core) {
    return (runs_backwards(core) ? -1u : 1u) * uint32_t{sizeof(T)};
}

// The string at DS:SI or ES:DI.
template <class T, Register index>
struct String {
    static uint32_t base(const Core& core) { return index == SI ? core.cpu().data_operand_base : core.cpu().base[ES]; }

    static void skip(const Core& core, uint32_t elements) {
        core.cpu().regs[index] += elements * element_step<T>(core);
    }

    // Steps over an element and gives its address.
    static uint32_t next(const Core& core, uint32_t step) {
        uint16_t& offset = core.cpu().regs[index];
        const uint32_t linear = base(core) + offset;
        offset += step;
        return linear;
    }

    static uint32_t next(const Core& core) { return next(core, element_step<T>(core)); }

    // How many of the next elements lie in one piece in main memory. The two below serve only for those.
    static uint32_t unbroken_elements(const Core& core) {
        const uint32_t offset = core.cpu().regs[index];
        if (!is_main_memory<T>(base(core) + offset)) return 0;
        if (runs_backwards(core)) return offset / sizeof(T) + 1;
        return std::min(address::segment_size - offset, address::direct_write_limit - base(core) - offset) / sizeof(T);
    }

    static uint8_t* element(const Core& core, uint32_t number) {
        const uint32_t step = (runs_backwards(core) ? -number : number) * uint32_t{sizeof(T)};
        return core.main_memory(base(core) + core.cpu().regs[index] + step);
    }

    static uint8_t* lowest_of(const Core& core, uint32_t elements) {
        return element(core, runs_backwards(core) ? elements - 1 : 0);
    }
};

template <class T>
using Source = String<T, SI>;
template <class T>
using Destination = String<T, DI>;

// ---- One element

template <class T, Register index, int32_t single_clocks, int32_t repeated_clocks>
struct StringInstruction : Instruction<T, single_clocks> {
    static constexpr int32_t setup_clocks = 5;
    static constexpr int32_t element_clocks = repeated_clocks;

    static uint32_t locate(Core& core) { return String<T, index>::next(core); }

    // The same within a repeat, which works out the step once: no device changes DF meanwhile.
    static uint32_t locate(Core& core, uint32_t step) { return String<T, index>::next(core, step); }
};

template <class T>
struct Lods : StringInstruction<T, SI, 5, 4> {
    static void execute(Core& core, auto source) { accumulator<T>(core).set(source.get()); }
};

template <class T>
struct Cmps : StringInstruction<T, SI, 8, 9> {
    static void execute(Core& core, auto source) {
        const T first = source.get();
        Cmp::apply(core.status(), first, core.read<T>(Destination<T>::next(core)));
    }
};

template <class T>
struct Scas : StringInstruction<T, DI, 7, 8> {
    static void execute(Core& core, auto destination) { combine<Cmp>(core, accumulator<T>(core), destination.get()); }

    // Steps over up to `elements` that would not end a repeat, and returns how many they were.
    static uint32_t pass_over(const Core& core, uint32_t elements, bool equal) {
        elements = std::min(elements, Destination<T>::unbroken_elements(core));
        const T wanted = accumulator<T>(core).get();
        uint32_t passed = 0;
        while (passed < elements && (load_le<T>(Destination<T>::element(core, passed)) == wanted) == equal) ++passed;
        Destination<T>::skip(core, passed);
        return passed;
    }
};

template <class T>
struct Ins : StringInstruction<T, DI, 5, 4> {
    static void execute(Core& core, auto destination) { destination.set(read_port<T>(core, core.cpu().dx())); }
};

template <class T>
struct Outs : StringInstruction<T, SI, 3, 4> {
    static void execute(Core& core, auto source) { write_port<T>(core, core.cpu().dx(), source.get()); }
};

// MOVS and STOS give way when the slice has fewer than `clocks_to_go_on` left. `execute_block` does many elements at
// once, and returns whether it could.

template <class T>
struct Movs : StringInstruction<T, SI, 5, 4> {
    static constexpr int32_t clocks_to_go_on = 0;

    static void execute(Core& core, auto source) { core.write<T>(Destination<T>::next(core), source.get()); }

    static bool execute_block(const Core& core, uint32_t elements) {
        if (elements > std::min(Source<T>::unbroken_elements(core), Destination<T>::unbroken_elements(core))) {
            return false;
        }
        const uint8_t* from = Source<T>::lowest_of(core, elements);
        uint8_t* to = Destination<T>::lowest_of(core, elements);

        // A copy that runs into its own output repeats a pattern, as programs know.
        const size_t size = elements * sizeof(T);
        const ptrdiff_t lead = runs_backwards(core) ? from - to : to - from;
        if (lead > 0 && static_cast<size_t>(lead) < size) return false;

        std::memmove(to, from, size);
        Source<T>::skip(core, elements);
        Destination<T>::skip(core, elements);
        return true;
    }
};

template <class T>
struct Stos : StringInstruction<T, DI, 3, 3> {
    static constexpr int32_t setup_clocks = 4;
    static constexpr int32_t clocks_to_go_on = sizeof(T) == 1 ? 1 : 0;

    static void execute(Core& core, auto destination) { destination.set(accumulator<T>(core).get()); }

    static bool execute_block(const Core& core, uint32_t elements) {
        if (elements > Destination<T>::unbroken_elements(core)) return false;
        uint8_t* to = Destination<T>::lowest_of(core, elements);
        const T value = accumulator<T>(core).get();
        const uint8_t low = core.cpu().al();
        if (sizeof(T) == 1 || low == core.cpu().ah()) {
            std::memset(to, low, elements * sizeof(T));
        } else {
            for (uint32_t i = 0; i < elements; ++i) store_le<T>(to + i * sizeof(T), value);
        }
        Destination<T>::skip(core, elements);
        return true;
    }
};

// ---- Repetition

template <class I>
void count_off(Core& core, int32_t elements) {
    core.spend(elements * I::element_clocks);
    core.cpu().cx() -= elements;
}

// Goes on while there are elements and `go_on` holds after the last.
template <class I>
void repeat_while(Core& core, auto go_on) {
    const uint32_t step = element_step<typename I::Value>(core);
    for (uint32_t left = core.cpu().cx(); left > 0;) {
        core.spend(I::element_clocks);
        I::execute(core, Mapped<typename I::Value>{core, I::locate(core, step)});
        core.cpu().cx() = --left;
        if (!go_on()) return;
    }
}

template <class I>
void repeat_to_the_end(Core& core) {
    repeat_while<I>(core, [] { return true; });
}

template <class I, bool equal>
void repeat_comparison(Core& core) {
    // Only the last comparison leaves its flags.
    if constexpr (requires { I::pass_over; }) {
        if (core.cpu().cx() > 1) count_off<I>(core, I::pass_over(core, core.cpu().cx() - 1, equal));
    }
    repeat_while<I>(core, [&] { return core.status().zero() == equal; });
}

// When the slice ends first, the instruction starts again in the next one, from its first prefix.
template <class I>
void repeat_within_slice(Core& core) {
    if (core.cpu().cx() == 0) return;

    const int32_t affordable = std::max(core.remaining_clocks() - I::clocks_to_go_on, 0) / I::element_clocks + 1;
    const int32_t elements = std::min<int32_t>(core.cpu().cx(), affordable);
    if (I::execute_block(core, elements)) {
        count_off<I>(core, elements);
    } else {
        repeat_while<I>(core, [&] { return core.remaining_clocks() >= I::clocks_to_go_on; });
    }
    if (core.cpu().cx() > 0) core.jump_by(-(core.cpu().prefix_count + 1));
}

}  // namespace ovx::x86
