// The playing half of the SORVANEL synthesizer: 16 MIDI channels on 24 voices. It knows the messages of General MIDI
// and a few of Roland's GS. It has no lock of its own, and rendering allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/owner.h"
#include "synth/midi.h"
#include "synth/module.h"
#include "synth/voice.h"

namespace ovx {

struct SynthEngine {
    const SynthModule& module;
    std::vector<SynthFrame> mix;
    std::vector<int16_t> scratch;
    uint8_t running_status = 0;
    uint8_t master_volume = 0;
    int master_gain_step = 0;
    int32_t master_level = 0;
    std::array<SynthChannel, midi::channel_count> channels{};
    std::array<SynthVoice, 24> voices{};
};

void synth_destroy(SynthEngine* engine);
using ScopedSynthEngine = Owner<SynthEngine, synth_destroy>;

// A block is 512 to 16384 samples; any other wish gets the largest.
ScopedSynthEngine synth_create(const SynthModule& module, uint32_t block_samples);

// Ends every note at once, and puts everything but the master gain back to its default.
void synth_reset(SynthEngine& engine);

// In steps of 1.5 dB, from -16 to 8.
void synth_set_master_gain(SynthEngine& engine, int step);

// As `midi::pack` makes it. Under running status the data begin in the low byte.
void synth_short_message(SynthEngine& engine, uint32_t message);

// An exclusive message, from its F0h to its F7h.
void synth_long_message(SynthEngine& engine, std::span<const uint8_t> message);

// Up to a block of samples, which last until the next call. None when no voice sounds.
std::span<const SynthFrame> synth_render(SynthEngine& engine, size_t count);

// Adds any number of samples to frames that have a `left` and a `right`.
template <class Frame>
void synth_render_mix(SynthEngine& engine, std::span<Frame> mix) {
    for (auto next = mix.begin(); next != mix.end();) {
        const std::span<const SynthFrame> block = synth_render(engine, mix.end() - next);
        if (block.empty()) return;
        for (const SynthFrame& frame : block) {
            next->left += frame.left;
            next->right += frame.right;
            ++next;
        }
    }
}

}  // namespace ovx
