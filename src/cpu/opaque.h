// A hint to the optimiser.
#pragma once

namespace ovx::x86 {

// The value itself, but the optimiser forgets where it came from. Left to itself, it computes a sum twice (in 16 bits
// for the register and in 32 for the flags) and keeps the old code pointer alive beside the new one. In handlers of
// fifteen host instructions, that shows.
template <class T>
T opaque(T value) {
    asm("" : "+r"(value));
    return value;
}

}  // namespace ovx::x86
