// Guest memory as it lies, without the map: no waits and no dirty marks.
#pragma once

#include <algorithm>

#include "common/bytes.h"
#include "cpu/memory.h"
#include "support/bytes.h"

namespace ovx {

inline Bytes peek(uint32_t linear, size_t size) { return slice(guest_memory, linear, size); }
inline uint16_t peek16(uint32_t linear) { return load_le<uint16_t>(&guest_memory[linear]); }
inline void poke(uint32_t linear, const Bytes& bytes) { std::ranges::copy(bytes, &guest_memory[linear]); }

}  // namespace ovx
