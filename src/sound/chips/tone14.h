// The organ chip of the PC-9801-14: eight square waves. Channels 0 and 1 are plain and heard on both sides; 2-4
// (left) and 5-7 (right) add the three octaves below their note, at levels that the user sets like drawbars.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sound/stream.h"

namespace ovx {

inline constexpr uint32_t tone14_channel_count = 8;

struct Tone14Channel {
    uint32_t step, phase;
};

struct Tone14State {
    std::array<Tone14Channel, tone14_channel_count> channels;
    uint8_t enabled;  // a bit for each channel
};

inline Tone14State tone14;

void tone14_init(uint32_t rate);

// The left and the right level of the plain channels, then the four octaves from the top; 0-15 each.
void tone14_set_volumes(std::span<const uint8_t, 6> levels);

void tone14_reset(Tone14State& state);

// The code is --oo nnnn: octave, and note from 1 (A) to 12. Other notes are rests.
void tone14_set_note(Tone14State& state, uint32_t channel, uint8_t code);
void tone14_set_enable(Tone14State& state, uint8_t mask);

void tone14_stream_callback(Tone14State& state, std::span<MixFrame> mix);

}  // namespace ovx
