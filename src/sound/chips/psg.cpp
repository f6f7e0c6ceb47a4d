#include "sound/chips/psg.h"

#include <algorithm>
#include <cmath>

#include "common/bytes.h"
#include "common/random.h"

namespace ovx {
namespace {

// The tone and noise counters tick at a sixteenth of the chip's clock, and so does the envelope's.
constexpr uint32_t tick_rate = 125000;

// Every output sample is the sum of this many looks at the waves.
constexpr int32_t sub_samples = 8;

constexpr uint8_t top_level = 15;
constexpr uint8_t follows_envelope = 0x10;
constexpr uint8_t tone_enables = 0x07, noise_enables = 0x38;
constexpr uint32_t shortest_tone_period = 10;  // anything shorter is beyond hearing
constexpr uint32_t noise_bit = 0x1000000;

// An envelope's level is its steps left, inverted by the low bits of its pattern.
namespace pattern {
constexpr uint8_t fall = 0x00;
constexpr uint8_t rise = 0x0F;
constexpr uint8_t hold = 0x10;
constexpr uint8_t at_top = 0x20;
constexpr uint8_t saw = 0x40;  // starts each cycle in the same direction

// clang-format off
constexpr uint8_t of_shape[] = {
    fall | hold, fall | hold,          fall | hold, fall | hold,
    rise | hold, rise | hold,          rise | hold, rise | hold,
    fall | saw,  fall | hold,          fall,        fall | hold | at_top,
    rise | saw,  rise | hold | at_top, rise,        rise | hold,
};
// clang-format on
}  // namespace pattern

struct PsgTables {
    uint32_t rate;
    uint8_t hold_samples;
    std::array<int32_t, top_level + 1> base, level;
} tables;

uint32_t step_of_period(uint32_t period) {
    if (!tables.rate) return 0;
    const uint64_t step = (uint64_t{tick_rate} << 32) / (tables.rate * sub_samples * period);
    return static_cast<uint32_t>(std::min<uint64_t>(step, UINT32_MAX));
}

uint32_t register_pair(const PsgState& psg, uint8_t low) {
    return make_word(psg.registers[low], psg.registers[low + 1]);
}

void step_envelope(PsgEnvelope& envelope) {
    if (envelope.steps_left == 0) {
        if (envelope.pattern & pattern::hold) {
            envelope.level = envelope.pattern & pattern::at_top ? top_level : 0;
            return;
        }
        if (!(envelope.pattern & pattern::saw)) envelope.pattern ^= pattern::rise;
        envelope.steps_left = top_level + 1;
    }
    envelope.level = (--envelope.steps_left ^ envelope.pattern) & top_level;
    envelope.countdown = envelope.period;
}

// These two return a bit for each sub-sample, set where the wave is low.
uint32_t run_noise(PsgState& psg) {
    uint32_t low = 0;
    for (int i = 0; i < sub_samples; ++i) {
        if (psg.noise_counter < psg.noise_step) {
            rand_state = rand_step(rand_state);
            psg.noise_low = rand_state & noise_bit;
        }
        psg.noise_counter -= psg.noise_step;
        low = low << 1 | psg.noise_low;
    }
    return low;
}

uint32_t run_tone(uint32_t& phase, uint32_t step) {
    uint32_t low = 0;
#pragma GCC unroll 8
    for (int i = 0; i < sub_samples; ++i) {
        phase += step;
        low = low << 1 | phase >> 31;
    }
    return low;
}

// High sub-samples less low ones.
constexpr auto balance = [] {
    std::array<int8_t, 1 << sub_samples> table{};
    for (uint32_t low = 0; low < table.size(); ++low) table[low] = sub_samples - 2 * std::popcount(low);
    return table;
}();

// The balance of a tone alone, which needs only the count of its low sub-samples.
int32_t tone_balance(uint32_t& phase, uint32_t step) {
    int32_t low = 0;
#pragma GCC unroll 8
    for (int i = 0; i < sub_samples; ++i) {
        phase += step;
        low += phase >> 31;
    }
    return sub_samples - 2 * low;
}

// A stretch of output is rendered a source at a time: first what the tones share, then each tone by a loop for
// the way that it sounds, which the mixer register fixes for the whole of a callback.
constexpr size_t stretch_frames = 64;

struct Stretch {
    std::span<MixFrame> mix;  // no longer than stretch_frames
    std::array<int32_t, stretch_frames> envelope_gains;
    std::array<uint8_t, stretch_frames> noise;  // as run_noise returns it
};

// How a tone sounds, by the mixer register. With tone and noise off, a level is heard for a moment after it is
// written: that is how samples are played.
enum class Sounding : uint8_t { tone, tone_and_noise, noise, written_level };

// All bits set for each side that hears the tone.
struct Sides {
    int32_t left, right;
};

// A tone is silent, and stands still, at level 0.
template <Sounding way, bool enveloped>
void render_tone(PsgTone& tone, const Stretch& stretch, int32_t level_gain, Sides sides) {
    uint32_t phase = tone.phase;
    const uint32_t step = tone.step;
    for (size_t i = 0; i < stretch.mix.size(); ++i) {
        const int32_t gain = enveloped ? stretch.envelope_gains[i] : level_gain;
        if (enveloped && !gain) continue;

        int32_t sample_balance;
        if constexpr (way == Sounding::tone) {
            sample_balance = tone_balance(phase, step);
        } else if constexpr (way == Sounding::tone_and_noise) {
            sample_balance = int32_t{balance[run_tone(phase, step) & stretch.noise[i]]};
        } else if constexpr (way == Sounding::noise) {
            sample_balance = int32_t{balance[stretch.noise[i]]};
        } else {
            if (!tone.hold) break;
            --tone.hold;
            sample_balance = sub_samples;
        }
        const int32_t sample = gain * sample_balance;
        stretch.mix[i].left += sample & sides.left;
        stretch.mix[i].right += sample & sides.right;
    }
    tone.phase = phase;
}

using ToneRenderer = void (*)(PsgTone& tone, const Stretch& stretch, int32_t level_gain, Sides sides);

template <Sounding way>
constexpr std::array<ToneRenderer, 2> tone_renderers_for{render_tone<way, false>, render_tone<way, true>};

constexpr std::array tone_renderers{tone_renderers_for<Sounding::tone>, tone_renderers_for<Sounding::tone_and_noise>,
                                    tone_renderers_for<Sounding::noise>, tone_renderers_for<Sounding::written_level>};

Sounding sounding_of(uint8_t enabled) {
    constexpr uint8_t tone_on = 0x01, noise_on = 0x08;
    if (enabled & tone_on) return enabled & noise_on ? Sounding::tone_and_noise : Sounding::tone;
    return enabled & noise_on ? Sounding::noise : Sounding::written_level;
}

void render_stretch(PsgState& psg, std::span<MixFrame> mix) {
    Stretch stretch;
    stretch.mix = mix;
    const size_t frames = mix.size();
    for (size_t i = 0; i < frames; ++i) {
        if (psg.envelope.countdown && --psg.envelope.countdown == 0) step_envelope(psg.envelope);
        stretch.envelope_gains[i] = tables.level[psg.envelope.level];
    }
    if (psg.enabled & noise_enables) {
        for (size_t i = 0; i < frames; ++i) stretch.noise[i] = static_cast<uint8_t>(run_noise(psg));
    }

    for (size_t i = 0; i < psg.tones.size(); ++i) {
        PsgTone& tone = psg.tones[i];
        const bool enveloped = tone.level & follows_envelope;
        const int32_t level_gain = tables.level[tone.level & top_level];
        if (!enveloped && !level_gain) continue;
        const Sides sides{tone.output != PsgOutput::right_only ? -1 : 0, tone.output != PsgOutput::left_only ? -1 : 0};
        tone_renderers[static_cast<size_t>(sounding_of(psg.enabled >> i))][enveloped](tone, stretch, level_gain, sides);
    }
}

bool is_at_rest(const PsgState& psg) {
    const auto silent = [&](const PsgTone& tone) {
        return !(tone.level & follows_envelope ? psg.envelope.level : tone.level);
    };
    return !psg.envelope.countdown && std::ranges::all_of(psg.tones, silent);
}

}  // namespace

void psg_init_tables(uint32_t rate) {
    constexpr double three_decibels_down = 0.7067537387272779;
    tables = {};
    tables.rate = rate;
    tables.hold_samples = static_cast<uint8_t>(std::max(2 * (rate / sound_output_rates[0]), 1U));
    for (int i = 1; i <= top_level; ++i) {
        tables.base[i] = static_cast<int32_t>(3072 * std::pow(three_decibels_down, top_level - i));
    }
}

void psg_set_volume(uint32_t volume) {
    const SoundLock lock;
    for (int i = 1; i <= top_level; ++i) tables.level[i] = tables.base[i] * static_cast<int32_t>(volume) >> 9;
}

void psg_reset(PsgState& psg) {
    const SoundLock lock;
    psg = {};
    psg.registers[psg_reg::mixer] = 0xBF;
    psg.registers[psg_reg::port_a] = psg.registers[psg_reg::port_b] = 0xFF;
    psg_restore(psg);
}

void psg_restore(PsgState& psg) {
    for (uint8_t reg = 0; reg < psg_reg::port_a; ++reg) psg_write_reg(psg, reg, psg.registers[reg]);
}

void psg_write_reg(PsgState& psg, uint8_t reg, uint8_t value) {
    reg %= psg_reg::count;
    psg.registers[reg] = value;
    if (reg >= psg_reg::port_a) return;

    const SoundChange change;
    if (reg < psg_reg::noise_period) {
        const uint32_t period = register_pair(psg, reg & ~1) & 0xFFF;
        psg.tones[reg / 2].step = period < shortest_tone_period ? 0 : step_of_period(period);
    } else if (reg == psg_reg::noise_period) {
        psg.noise_step = step_of_period(std::max(value & 31, 1));
    } else if (reg == psg_reg::mixer) {
        psg.enabled = ~value & (tone_enables | noise_enables);
        psg.hold = tables.hold_samples;
    } else if (reg < psg_reg::envelope_period) {
        PsgTone& tone = psg.tones[reg - psg_reg::level_a];
        tone.level = value & (follows_envelope | top_level);
        psg.hold = tone.hold = tables.hold_samples;
    } else if (reg < psg_reg::envelope_shape) {
        const uint32_t samples = register_pair(psg, psg_reg::envelope_period) * tables.rate / tick_rate;
        psg.envelope.period = static_cast<uint16_t>(std::max(samples, 1U));
    } else {
        psg.envelope.pattern = pattern::of_shape[value & 15];
        psg.envelope.steps_left = top_level + 1;
        psg.envelope.countdown = 1;
    }
}

void psg_set_channel_output(PsgState& psg, uint32_t channel, PsgOutput output) {
    const SoundLock lock;
    if (channel < psg.tones.size()) psg.tones[channel].output = output;
}

void psg_stream_callback(PsgState& psg, std::span<MixFrame> mix) {
    if (!psg.enabled) {
        mix = mix.first(std::min<size_t>(mix.size(), psg.hold));
        psg.hold -= static_cast<uint32_t>(mix.size());
    }
    if (is_at_rest(psg)) return;

    for (size_t done = 0; done < mix.size(); done += stretch_frames) {
        render_stretch(psg, mix.subspan(done, std::min(stretch_frames, mix.size() - done)));
    }
}

}  // namespace ovx
