// The EGC's shifter, which moves a block of bits from its offset in the source to its offset in the destination.
// Every input gives `egc.output` the next piece of the block, and `egc.output_mask` the bits of it that count: none
// while too few have come in, and only some at either end of the block.
#pragma once

#include <bit>
#include <cstdint>

#include "machine/devices/egc.h"

namespace ovx {

// `PlaneWords` as one number, so that an operation covers the four planes at once.
using PlaneBits = uint64_t;

constexpr PlaneBits bits_of(const PlaneWords& words) { return std::bit_cast<PlaneBits>(words); }
constexpr PlaneWords words_of(PlaneBits bits) { return std::bit_cast<PlaneWords>(bits); }
constexpr PlaneBits in_all_planes(uint16_t word) { return word * PlaneBits{0x0001'0001'0001'0001}; }

// The bits of a word that the byte at an even (0) or odd (1) address takes up.
constexpr uint16_t byte_lane(uint32_t half) { return static_cast<uint16_t>(0xFF << 8 * half); }

constexpr PlaneBits merge_planes(PlaneBits old_bits, PlaneBits new_bits, uint16_t mask) {
    return old_bits ^ ((old_bits ^ new_bits) & in_all_planes(mask));
}

// Starts a block as the shift and length registers describe it.
void egc_shift_setup();

// Takes one half of each plane's word, and gives the same half.
void egc_shift_in_byte(PlaneBits data, uint32_t half);

void egc_shift_in_word_up(PlaneBits data);
void egc_shift_in_word_down(PlaneBits data);

}  // namespace ovx
