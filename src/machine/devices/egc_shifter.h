// The EGC's shifter, which moves a block of bits from its offset in the source to its offset in the destination.
// Every input gives `egc.output` the next piece of the block, and `egc.output_mask` the bits of it that count: none
// while too few have come in, and only some at either end of the block.
#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "machine/devices/egc.h"

namespace ovx {

// `PlaneWords` as one number, so that an operation covers the four planes at once.
using PlaneBits = uint64_t;

// Built from 32-bit pairs of planes, which a 32-bit processor holds in one register each.
constexpr PlaneBits from_pairs(uint32_t blue_red, uint32_t green_intensity) {
    return PlaneBits{green_intensity} << 32 | blue_red;
}

inline PlaneBits bits_of(const PlaneWords& words) {
    return from_pairs(load_aligned_le<uint32_t>(&words[0]), load_aligned_le<uint32_t>(&words[2]));
}

inline PlaneWords words_of(PlaneBits bits) {
    PlaneWords words;
    store_aligned_le<uint32_t>(&words[0], static_cast<uint32_t>(bits));
    store_aligned_le<uint32_t>(&words[2], static_cast<uint32_t>(bits >> 32));
    return words;
}

constexpr PlaneBits in_all_planes(uint16_t word) { return PlaneBits{word * 0x0001'0001U} * 0x0001'0000'0001; }

// The bits of a word that the byte at an even (0) or odd (1) address takes up.
constexpr uint16_t byte_lane(uint32_t half) { return static_cast<uint16_t>(0xFF << 8 * half); }

constexpr PlaneBits merge_planes(PlaneBits old_bits, PlaneBits new_bits, uint16_t mask) {
    return old_bits ^ ((old_bits ^ new_bits) & in_all_planes(mask));
}

// Starts a block as the shift and length registers describe it.
void egc_shift_setup();

// Takes one half of each plane's word, and gives the same half.
void egc_shift_in_byte(PlaneBits data, uint32_t half);

// Takes each plane's word, in the direction of the block.
void egc_shift_in_word(PlaneBits data);

}  // namespace ovx
