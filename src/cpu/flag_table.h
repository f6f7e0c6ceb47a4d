// CF, PF, ZF and SF of a byte result, in their FLAGS positions. Bit 8 of the index is the carry out.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "cpu/state.h"

namespace ovx {

using CpuFlagTable = std::array<uint8_t, 512>;

inline constexpr CpuFlagTable cpu_flag_table = [] {
    CpuFlagTable table{};
    for (uint32_t result = 0; result < table.size(); ++result) {
        const auto byte = static_cast<uint8_t>(result);
        table[result] = (result != byte ? flag::carry : 0) | (std::popcount(byte) % 2 == 0 ? flag::parity : 0) |
                        (byte == 0 ? flag::zero : 0) | (byte & flag::sign);
    }
    return table;
}();

}  // namespace ovx
