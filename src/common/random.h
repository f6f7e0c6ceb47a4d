// The program's one linear congruential generator. The PSG's noise steps it too.
#pragma once

#include <cstdint>

namespace ovx {

inline uint32_t rand_state = 1;

constexpr uint32_t rand_step(uint32_t state) { return state * 214013 + 2531011; }

inline void rand_seed(uint32_t value) { rand_state = value; }

// -32768 to 32767.
inline int32_t rand_next() {
    rand_state = rand_step(rand_state);
    return static_cast<int32_t>(rand_state) >> 16;
}

}  // namespace ovx
