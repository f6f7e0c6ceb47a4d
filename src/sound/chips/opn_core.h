// The FM generator's insides, which its registers (opn.cpp), tables (opn_tables.cpp) and renderer (opn_render.cpp)
// share.
//
// A channel has four operators, or slots. Each is a sine wave with an envelope, and the channel's algorithm says
// which of them are heard (the carriers) and which shift the phase of another.
#pragma once

#include <array>
#include <cstdint>

#include "sound/chips/opn.h"

namespace ovx {

// The chip's sample is 203/256 of an output sample: near enough its own 55.5 kHz, or a half or a quarter of that.
inline constexpr int32_t opn_chip_sample = 203;
inline constexpr int32_t opn_output_sample = 256;

// Levels count in steps of 0.75 dB.
inline constexpr uint32_t opn_levels = 128;

// An envelope is a position that only moves forward: through the curve of the attack, then down the levels.
namespace opn_position {
inline constexpr int shift = 16;
inline constexpr uint32_t decay = opn_levels << shift;
inline constexpr uint32_t silent = 2 * decay;
inline constexpr uint32_t never = silent + 1;
}  // namespace opn_position

inline constexpr uint32_t opn_key_codes = 32;

// Frequencies, detunes and the outputs that modulate a slot count in 2^-20 of a cycle, and a phase in 2^-32, so that
// it wraps round once a cycle and its top byte is the angle.
inline constexpr int opn_phase_shift = 12;

struct OpnTables {
    using RateSteps = std::array<uint32_t, 62 + opn_key_codes>;  // by twice the rate plus the scaled key code

    int32_t master_volume;
    uint32_t rate_shift;
    std::array<int32_t, 256> sine;
    std::array<int32_t, opn_levels> volume;
    std::array<uint8_t, opn_levels> attack_curve;
    std::array<std::array<int32_t, opn_key_codes>, 8> detune;
    RateSteps attack_steps, decay_steps;

    bool vr_on;
    uint8_t vr_left, vr_right;
};

inline OpnTables opn_tables;

enum class OpnStage : uint8_t { off, release, sustain, decay, attack };

struct OpnRate {
    uint8_t base;   // in the table of steps; 0 stands still
    uint32_t step;  // at the slot's key
};

struct OpnSlot {
    uint32_t phase, phase_step;
    uint32_t multiple;  // in halves, at the scale of a phase
    uint32_t position = opn_position::silent, step = 0, end = opn_position::never;

    // The renderer's note of the envelope's volume, and of the position up to which that holds.
    int32_t gain;
    uint32_t gain_until;

    OpnStage stage;
    uint8_t level;  // 127 is the loudest
    uint8_t detune;
    uint8_t key_scale_shift;
    uint8_t scaled_key;
    bool holds;  // stays at the sustain level
    uint32_t sustain_level;
    OpnRate attack, decay, sustain, release;

    void enter(OpnStage next, uint32_t from, uint32_t to, uint32_t by) {
        stage = next;
        position = from;
        end = to;
        step = by;
        gain_until = 0;
    }
    void fall_silent(OpnStage next) { enter(next, opn_position::silent, opn_position::never, 0); }

    uint32_t attenuation() const {
        const uint32_t index = position >> opn_position::shift;
        return index < opn_levels ? opn_tables.attack_curve[index] : index - opn_levels;
    }
};

struct OpnPitch {
    uint32_t frequency;
    uint8_t key_code;
    uint8_t latch;
};

enum class OpnBus : uint8_t { centre, left, right };

struct OpnChannel {
    std::array<OpnSlot, 4> slots;
    int32_t feedback_memory;
    uint8_t feedback_shift;  // 0: none
    uint8_t algorithm;
    uint8_t sounding, carriers;  // a bit for each slot
    uint8_t sides;
    OpnOutput output;
    OpnBus bus;
    OpnPitch pitch;
    std::array<OpnPitch, 3> special_pitches;

    bool is_heard() const { return sounding & carriers; }
};

struct OpnMixState {
    std::array<OpnChannel, opn_channel_count> channels;
    uint32_t channels_rendered;

    // The last chip sample, and how much of it still belongs to the next output sample.
    MixFrame last;
    int32_t overhang;
};

inline OpnMixState opn_mix;

// Where each slot's output goes: a bit for every slot that it modulates, or none for a carrier.
using OpnAlgorithm = std::array<uint8_t, 4>;
inline constexpr std::array<OpnAlgorithm, 8> opn_algorithms = {{
    {0b0010, 0b0100, 0b1000, 0},  // 1 > 2 > 3 > 4
    {0b0100, 0b0100, 0b1000, 0},  // (1 + 2) > 3 > 4
    {0b1000, 0b0100, 0b1000, 0},  // (1 + (2 > 3)) > 4
    {0b0010, 0b1000, 0b1000, 0},  // ((1 > 2) + 3) > 4
    {0b0010, 0, 0b1000, 0},       // (1 > 2) + (3 > 4)
    {0b1110, 0, 0, 0},            // 1 > (2 + 3 + 4)
    {0b0010, 0, 0, 0},            // (1 > 2) + 3 + 4
    {0, 0, 0, 0},                 // 1 + 2 + 3 + 4
}};

}  // namespace ovx
