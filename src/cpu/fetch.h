// Fetching through the memory map, for code that cannot be run where it lies: in video memory, where each fetch has
// its wait, and at the very end of a segment or of an area.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/core.h"

namespace ovx::x86 {

// Prefixes, opcode, ModR/M byte, displacement, immediate.
inline constexpr uint32_t longest_instruction = max_prefixes + 1 + 1 + 2 + 2;

using InstructionBytes = std::array<uint8_t, longest_instruction>;

// The instruction at CS:IP. Nothing beyond its end is read.
InstructionBytes fetch_instruction();

}  // namespace ovx::x86
