/*
 * Mixes eight square-wave channels by stepping a phase and looking up four of its bits in a
 * waveform table. Setting the volumes builds the three tables, setting a note gives a channel its
 * step, and the callback adds each enabled channel through the table of its group. tone14_init
 * clears the tables, so the volumes must be set after it.
 */
#include "sound/chips/tone14.h"

namespace ovx {
namespace {

constexpr uint32_t first_left_channel = 2, first_right_channel = 5;
// At 11025 Hz this makes 44100 steps a second; with 1307 a step and 131072 to a cycle, the lowest
// A comes to about 440 Hz.
constexpr int steps_per_sample = 4;
constexpr int octave_shift = 16;  // bit 16 of a phase is the note, bits 17-19 the octaves below
constexpr int32_t level_unit = 32;

// At 11025 Hz, the lowest output rate, from the A of 440 Hz upward.
constexpr uint16_t note_steps[4][16] = {
    {0, 1307, 1385, 1467, 1555, 1647, 1745, 1849, 1959, 2075, 2199, 2330, 2468},
    {0, 2615, 2771, 2935, 3110, 3295, 3491, 3698, 3918, 4151, 4398, 4660, 4937},
    {0, 5230, 5542, 5871, 6220, 6590, 6982, 7397, 7837, 8303, 8797, 9320, 9874},
    {0, 10461, 11084, 11743, 12441, 13181, 13965, 14795, 15675, 16607, 17594, 18641, 19749, 20923},
};

// A channel's output for each state of its four octaves.
using Waveform = std::array<MixFrame, 16>;

struct {
    uint32_t rate_shift;
    Waveform plain, left, right;
} tone14_config;

void render_channel(Tone14Channel& channel, const Waveform& waveform, std::span<MixFrame> mix) {
    for (MixFrame& frame : mix) {
        for (int i = 0; i < steps_per_sample; ++i) {
            channel.phase += channel.step;
            // The phase may overflow freely, since only bits 16-19 are used.
            const MixFrame& level = waveform[(channel.phase >> octave_shift) % waveform.size()];
            frame.left += level.left;
            frame.right += level.right;
        }
    }
}

}  // namespace

void tone14_init(uint32_t rate) {
    tone14_config = {};
    tone14_config.rate_shift = sound_rate_halvings(sound_output_rates[0]) - sound_rate_halvings(rate);
}

void tone14_set_volumes(std::span<const uint8_t, 6> levels) {
    const SoundLock lock;
    for (uint32_t octaves = 0; octaves < tone14_config.plain.size(); ++octaves) {
        // With all four octaves at level 15, state 0001 gives 480 - 3 * 480 = -960.
        const auto square = [&](int octave, uint8_t level) {
            return (level & 15) * (octaves >> octave & 1 ? level_unit : -level_unit);
        };
        int32_t organ = 0;
        for (int octave = 0; octave < 4; ++octave) organ += square(octave, levels[2 + octave]);

        tone14_config.plain[octaves] = {square(0, levels[0]), square(0, levels[1])};
        tone14_config.left[octaves] = {organ, 0};
        tone14_config.right[octaves] = {0, organ};
    }
}

void tone14_reset(Tone14State& state) {
    const SoundLock lock;
    state = {};
}

void tone14_set_note(Tone14State& state, uint32_t channel, uint8_t code) {
    const SoundChange change;
    // Code 24h picks 6220, which a shift of 2 makes 1555. The shift is applied here, so a later
    // change of rate does not reach notes already set.
    state.channels[channel % tone14_channel_count].step =
        note_steps[code >> 4 & 3][code & 15] >> tone14_config.rate_shift;
}

void tone14_set_enable(Tone14State& state, uint8_t mask) {
    const SoundChange change;
    state.enabled = mask;
}

void tone14_stream_callback(Tone14State& state, std::span<MixFrame> mix) {
    for (uint32_t i = 0; i < tone14_channel_count; ++i) {
        // A rest must be skipped, or its standing phase would add a constant to the mix. A skipped
        // channel keeps its phase and goes on from there.
        if (!(state.enabled >> i & 1) || !state.channels[i].step) continue;
        const Waveform& waveform = i < first_left_channel    ? tone14_config.plain
                                   : i < first_right_channel ? tone14_config.left
                                                             : tone14_config.right;
        render_channel(state.channels[i], waveform, mix);
    }
}

}  // namespace ovx
