// An instrument as the synthesizer plays it: one or more layers of samples, each for a range of pitches.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ovx {

// Positions in a layer, and steps through it, have this many bits below the sample.
inline constexpr int synth_fraction_bits = 12;
inline constexpr uint32_t max_layer_samples = (1U << (31 - synth_fraction_bits)) - 1;

// Zeros after the last sample, so that interpolating at the very end needs no test.
inline constexpr uint32_t layer_guard_samples = 2;

inline constexpr int envelope_stage_count = 6;
inline constexpr int first_release_stage = 3;
inline constexpr uint32_t envelope_period = 22;  // output samples from one step to the next

// As in the patch file.
namespace layer_mode {
inline constexpr uint8_t sixteen_bit = 0x01;
inline constexpr uint8_t is_unsigned = 0x02;
inline constexpr uint8_t loop = 0x04;
inline constexpr uint8_t bidirectional = 0x08;
inline constexpr uint8_t reverse = 0x10;
inline constexpr uint8_t sustain = 0x20;
inline constexpr uint8_t envelope = 0x40;
}  // namespace layer_mode

// Tremolo or vibrato. Read from the patch, but not played.
struct SynthModulation {
    int32_t sweep_increment, phase_increment;
    uint8_t depth;
};

// Frequencies are in thousandths of a hertz.
struct SynthLayer {
    std::vector<int16_t> data;
    int32_t loop_start, loop_end, length;  // a layer that loops has loop_start < loop_end <= length
    uint32_t sample_rate;                  // 0: already at the output rate and the instrument's fixed pitch
    uint32_t low_frequency, high_frequency, root_frequency;
    std::array<int32_t, envelope_stage_count> envelope_rates, envelope_offsets;
    int32_t amplitude;  // 128 is unity
    SynthModulation tremolo, vibrato;
    uint8_t modes;
    uint8_t pan;

    bool has(uint8_t any_mode) const { return modes & any_mode; }
};

struct SynthInstrument {
    uint32_t fixed_frequency;  // 0: that of the note played
    std::vector<SynthLayer> layers;
};

inline uint32_t synth_note_frequency(int note) { return static_cast<uint32_t>(440000 * std::exp2((note - 69) / 12.0)); }

}  // namespace ovx
