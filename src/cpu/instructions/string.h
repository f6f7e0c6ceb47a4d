// String instructions, single and repeated. A prefix can override the source's segment, but never the destination's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cpu/forms.h"
#include "cpu/instructions/arithmetic.h"
#include "cpu/instructions/ports.h"

namespace ovx::x86 {

inline bool runs_backwards() { return cpu.flags & flag::direction; }

// The string at DS:SI or ES:DI.
template <class T, Register index>
struct String {
    static uint32_t base() { return index == SI ? cpu.data_operand_base : cpu.base[ES]; }

    static void skip(uint32_t elements) { cpu.regs[index] += (runs_backwards() ? -elements : elements) * sizeof(T); }

    // Steps over an element and gives its address.
    static uint32_t next() {
        const uint32_t linear = base() + cpu.regs[index];
        skip(1);
        return linear;
    }

    // How many of the next elements lie in one piece in main memory. The two below serve only for those.
    static uint32_t unbroken_elements() {
        const uint32_t offset = cpu.regs[index];
        if (!is_main_memory<T>(base() + offset)) return 0;
        if (runs_backwards()) return offset / sizeof(T) + 1;
        return std::min(address::segment_size - offset, address::direct_write_limit - base() - offset) / sizeof(T);
    }

    static uint8_t* element(uint32_t number) {
        return &guest_memory[base() + cpu.regs[index] + (runs_backwards() ? -number : number) * uint32_t{sizeof(T)}];
    }

    static uint8_t* lowest_of(uint32_t elements) { return element(runs_backwards() ? elements - 1 : 0); }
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

    static uint32_t locate(Core&) { return String<T, index>::next(); }
};

template <class T>
struct Lods : StringInstruction<T, SI, 5, 4> {
    static void execute(Core&, auto source) { accumulator<T>().set(source.get()); }
};

template <class T>
struct Cmps : StringInstruction<T, SI, 8, 9> {
    static void execute(Core& core, auto source) {
        const T first = source.get();
        Cmp::apply(first, core.read<T>(Destination<T>::next()));
    }
};

template <class T>
struct Scas : StringInstruction<T, DI, 7, 8> {
    static void execute(Core&, auto destination) { combine<Cmp>(accumulator<T>(), destination.get()); }

    // Steps over up to `elements` that would not end a repeat, and returns how many they were.
    static uint32_t pass_over(uint32_t elements, bool equal) {
        elements = std::min(elements, Destination<T>::unbroken_elements());
        const T wanted = accumulator<T>().get();
        uint32_t passed = 0;
        while (passed < elements && (load_le<T>(Destination<T>::element(passed)) == wanted) == equal) ++passed;
        Destination<T>::skip(passed);
        return passed;
    }
};

template <class T>
struct Ins : StringInstruction<T, DI, 5, 4> {
    static void execute(Core& core, auto destination) { destination.set(read_port<T>(core, cpu.dx())); }
};

template <class T>
struct Outs : StringInstruction<T, SI, 3, 4> {
    static void execute(Core& core, auto source) { write_port<T>(core, cpu.dx(), source.get()); }
};

// MOVS and STOS give way when the slice has fewer than `clocks_to_go_on` left. `execute_block` does many elements at
// once, and returns whether it could.

template <class T>
struct Movs : StringInstruction<T, SI, 5, 4> {
    static constexpr int32_t clocks_to_go_on = 0;

    static void execute(Core& core, auto source) { core.write<T>(Destination<T>::next(), source.get()); }

    static bool execute_block(uint32_t elements) {
        if (elements > std::min(Source<T>::unbroken_elements(), Destination<T>::unbroken_elements())) return false;
        const uint8_t* from = Source<T>::lowest_of(elements);
        uint8_t* to = Destination<T>::lowest_of(elements);

        // A copy that runs into its own output repeats a pattern, as programs know.
        const size_t size = elements * sizeof(T);
        const ptrdiff_t lead = runs_backwards() ? from - to : to - from;
        if (lead > 0 && static_cast<size_t>(lead) < size) return false;

        std::memmove(to, from, size);
        Source<T>::skip(elements);
        Destination<T>::skip(elements);
        return true;
    }
};

template <class T>
struct Stos : StringInstruction<T, DI, 3, 3> {
    static constexpr int32_t setup_clocks = 4;
    static constexpr int32_t clocks_to_go_on = sizeof(T) == 1 ? 1 : 0;

    static void execute(Core&, auto destination) { destination.set(accumulator<T>().get()); }

    static bool execute_block(uint32_t elements) {
        if (elements > Destination<T>::unbroken_elements()) return false;
        uint8_t* to = Destination<T>::lowest_of(elements);
        const T value = accumulator<T>().get();
        if (sizeof(T) == 1 || cpu.al() == cpu.ah()) {
            std::memset(to, cpu.al(), elements * sizeof(T));
        } else {
            for (uint32_t i = 0; i < elements; ++i) store_le<T>(to + i * sizeof(T), value);
        }
        Destination<T>::skip(elements);
        return true;
    }
};

// ---- Repetition

template <class I>
void count_off(Core& core, int32_t elements) {
    core.spend(elements * I::element_clocks);
    cpu.cx() -= elements;
}

// Goes on while there are elements and `go_on` holds after the last.
template <class I>
void repeat_while(Core& core, auto go_on) {
    for (uint32_t left = cpu.cx(); left > 0;) {
        core.spend(I::element_clocks);
        I::execute(core, Mapped<typename I::Value>{core, I::locate(core)});
        cpu.cx() = --left;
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
        if (cpu.cx() > 1) count_off<I>(core, I::pass_over(cpu.cx() - 1, equal));
    }
    repeat_while<I>(core, [] { return status.zero() == equal; });
}

// When the slice ends first, the instruction starts again in the next one, from its first prefix.
template <class I>
void repeat_within_slice(Core& core) {
    if (cpu.cx() == 0) return;

    const int32_t affordable = std::max(core.remaining_clocks() - I::clocks_to_go_on, 0) / I::element_clocks + 1;
    const int32_t elements = std::min<int32_t>(cpu.cx(), affordable);
    if (I::execute_block(elements)) {
        count_off<I>(core, elements);
    } else {
        repeat_while<I>(core, [&] { return core.remaining_clocks() >= I::clocks_to_go_on; });
    }
    if (cpu.cx() > 0) core.jump_by(-(cpu.prefix_count + 1));
}

}  // namespace ovx::x86
