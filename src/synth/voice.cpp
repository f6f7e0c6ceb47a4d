#include "synth/voice.h"

#include <algorithm>
#include <array>

namespace ovx {
namespace {

constexpr int32_t whole_sample = 1 << synth_fraction_bits;
constexpr float longest_step = 1 << 30;
constexpr int32_t max_gain = (1 << synth_gain_bits) - 1;
constexpr size_t cut_samples = 20;

// From a sixteenth to unity in equal ratios, by the top seven bits of the envelope's volume.
constexpr int envelope_factor_bits = 12, envelope_index_shift = 17;
const auto envelope_factors = [] {
    std::array<int16_t, 128> factors;
    for (int i = 0; i < 128; ++i) {
        factors[i] = static_cast<int16_t>(std::exp2(envelope_factor_bits + 4 * (i - 127) / 127.0));
    }
    return factors;
}();

// ---- Resamplers

struct Run {
    size_t samples;
    int64_t overshoot;  // beyond the boundary; unless it is positive, the voice's position has moved on
};

// Interpolates until the block is full or the position has passed a boundary. Knowing that moment in advance leaves
// the loop without a test of its own.
[[gnu::always_inline]] inline Run run_towards(SynthVoice& voice, int32_t boundary, std::span<int16_t> block) {
    const int32_t step = voice.step;
    const uint32_t speed = std::abs(step);
    const uint32_t distance = step > 0 ? boundary - voice.position : voice.position - boundary;
    const bool passes = uint64_t{speed} * block.size() > distance;
    const size_t samples = passes ? distance / speed + 1 : block.size();

    const int16_t* const data = voice.layer->data.data();
    uint32_t position = voice.position;
    for (int16_t& output : block.first(samples)) {
        const int16_t* const pair = data + (position >> synth_fraction_bits);
        const auto fraction = static_cast<int32_t>(position % whole_sample);
        output = static_cast<int16_t>(pair[0] + ((pair[1] - pair[0]) * fraction >> synth_fraction_bits));
        position += step;
    }
    if (!passes) voice.position = static_cast<int32_t>(position);
    return {samples, int64_t{speed} * static_cast<int64_t>(samples) - distance};
}

size_t synth_resample_oneshot(SynthVoice& voice, std::span<int16_t> block) {
    voice.step = std::abs(voice.step);
    const Run run = run_towards(voice, voice.layer->length, block);
    if (run.overshoot > 0) voice.state = VoiceState::free;
    return run.samples;
}

template <bool bidirectional>
size_t resample_looping(SynthVoice& voice, std::span<int16_t> block) {
    const int32_t start = voice.layer->loop_start, end = voice.layer->loop_end;
    for (std::span<int16_t> rest = block; !rest.empty();) {
        const Run run = run_towards(voice, voice.step > 0 ? end : start, rest);
        rest = rest.subspan(run.samples);
        if (run.overshoot <= 0) break;

        // A step may be longer than the loop, and go round it many times.
        const auto beyond = static_cast<int32_t>(run.overshoot - 1);
        const int32_t laps = beyond / (end - start), inside = beyond % (end - start) + 1;
        if (bidirectional && laps % 2 == 0) voice.step = -voice.step;
        voice.position = voice.step > 0 ? start + inside : end - inside;
    }
    return block.size();
}

constexpr SynthVoice::Resampler synth_resample_loop = resample_looping<false>;
constexpr SynthVoice::Resampler synth_resample_bidi = resample_looping<true>;

// A layer that is already at the output rate is its own block.
std::span<const int16_t> take_unchanged(SynthVoice& voice, size_t count) {
    const size_t next = voice.position / whole_sample, left = voice.layer->length / whole_sample - next;
    if (left <= count) voice.state = VoiceState::free;
    count = std::min(count, left);
    voice.position += static_cast<int32_t>(count) * whole_sample;
    return {voice.layer->data.data() + next, count};
}

// ---- Mixers

// The sum wraps only where the output is already eight times too loud.
void add(int32_t& sum, int32_t value) { sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + value); }

template <PanMode mode>
void add_sample(SynthFrame& frame, int16_t sample, VoiceGains gain) {
    if (mode != PanMode::right) add(frame.left, sample * gain.left);
    if (mode != PanMode::left) add(frame.right, sample * (mode == PanMode::stereo ? gain.right : gain.left));
}

template <PanMode mode>
void mix_plain(SynthVoice& voice, SynthFrame* mix, std::span<const int16_t> block) {
    // Compilers turn a loop of a known, short length into vector instructions, or unroll it where there are none.
    constexpr size_t group = 8;
    const VoiceGains gain = voice.gain;
    for (; block.size() >= group; block = block.subspan(group), mix += group) {
#pragma GCC unroll group
        for (size_t i = 0; i < group; ++i) add_sample<mode>(mix[i], block[i], gain);
    }
    for (const int16_t sample : block) add_sample<mode>(*mix++, sample, gain);
}

// Returns false when the envelope has ended.
bool synth_envelope_step(SynthVoice& voice) {
    voice.envelope_volume += voice.envelope_increment;
    const int32_t to_go = voice.envelope_target - voice.envelope_volume;
    if (voice.envelope_increment > 0 ? to_go <= 0 : to_go >= 0) {
        voice.envelope_volume = voice.envelope_target;
        if (!synth_envelope_stage(voice, voice.next_stage)) return false;
        synth_choose_mixer(voice);
    }
    synth_voice_gains(voice);
    return true;
}

template <PanMode mode>
void mix_envelope(SynthVoice& voice, SynthFrame* mix, std::span<const int16_t> block) {
    while (!block.empty()) {
        if (voice.envelope_countdown == 0) {
            if (!synth_envelope_step(voice)) return;
            voice.envelope_countdown = envelope_period;
            if (voice.envelope_increment == 0) return mix_plain<mode>(voice, mix, block);
        }
        const size_t count = std::min<size_t>(voice.envelope_countdown, block.size());
        mix_plain<mode>(voice, mix, block.first(count));
        voice.envelope_countdown -= static_cast<uint32_t>(count);
        mix += count;
        block = block.subspan(count);
    }
}

// A straight fade over the block, which is too short to hear and spares the click.
template <PanMode mode>
void mix_cut(SynthVoice& voice, SynthFrame* mix, std::span<const int16_t> block) {
    constexpr int extra_bits = 6;
    const auto faded = [&](int32_t gain, int32_t samples) {
        const int32_t fine = gain << extra_bits;
        return static_cast<int16_t>(
            std::max(fine - samples * std::max(fine / static_cast<int32_t>(block.size()), 1), 0) >> extra_bits);
    };
    int32_t done = 0;
    for (const int16_t sample : block) {
        ++done;
        add_sample<mode>(*mix++, sample, {faded(voice.gain.left, done), faded(voice.gain.right, done)});
    }
}

struct Mixers {
    SynthVoice::Mixer plain, envelope, cut;
};

template <PanMode mode>
constexpr Mixers mixers_for{mix_plain<mode>, mix_envelope<mode>, mix_cut<mode>};

constexpr std::array mixers_by_pan_mode{mixers_for<PanMode::stereo>, mixers_for<PanMode::left>,
                                        mixers_for<PanMode::right>, mixers_for<PanMode::centre>};

}  // namespace

void synth_set_state(SynthVoice& voice, VoiceState state) {
    voice.state = state;

    // Without an envelope to fade it, a released voice must leave its loop to end at all.
    const SynthLayer& layer = *voice.layer;
    if (layer.has(layer_mode::loop) && (layer.has(layer_mode::envelope) || voice.is_held())) {
        voice.resampler = layer.has(layer_mode::bidirectional) ? synth_resample_bidi : synth_resample_loop;
    } else {
        voice.resampler = synth_resample_oneshot;
    }
}

void synth_choose_mixer(SynthVoice& voice) {
    const Mixers& mixers = mixers_by_pan_mode[static_cast<size_t>(voice.pan_mode)];
    voice.mixer = voice.state == VoiceState::cut ? mixers.cut
                  : voice.envelope_increment     ? mixers.envelope
                                                 : mixers.plain;
}

void synth_voice_amplitude(SynthVoice& voice) {
    const int32_t base = (voice.velocity * voice.channel->level >> 7) * voice.layer->amplitude >> 5;
    voice.amplitude = {base, base};
    if (voice.pan_mode != PanMode::stereo) return;

    // The nearer side stays at its full level.
    if (voice.pan < 64) {
        voice.amplitude.right = base * (voice.pan + 1) >> 6;
    } else {
        voice.amplitude.left = base * (127 - voice.pan) >> 6;
    }
}

void synth_voice_gains(SynthVoice& voice) {
    const int64_t factor = voice.layer->has(layer_mode::envelope)
                               ? envelope_factors[voice.envelope_volume >> envelope_index_shift]
                               : 1 << envelope_factor_bits;
    const auto gain = [&](int32_t amplitude) {
        return static_cast<int16_t>(std::min<int64_t>(amplitude * factor >> (envelope_factor_bits + 4), max_gain));
    };
    voice.gain = {gain(voice.amplitude.left), gain(voice.amplitude.right)};
}

void synth_voice_step(SynthVoice& voice) {
    if (voice.layer->sample_rate == 0) return;
    // A voice that stood still would never end.
    const float exact = std::clamp(voice.base_step * voice.channel->bend_factor * whole_sample, 1.0f, longest_step);
    voice.step = static_cast<int32_t>(voice.step < 0 ? -exact : exact);
}

bool synth_envelope_stage(SynthVoice& voice, int stage) {
    const SynthLayer& layer = *voice.layer;
    for (; stage < envelope_stage_count; ++stage) {
        if (stage >= first_release_stage && voice.is_held()) {
            voice.envelope_increment = 0;
            return true;
        }
        const int32_t target = layer.envelope_offsets[stage], rate = layer.envelope_rates[stage];
        if (target == voice.envelope_volume) continue;
        voice.next_stage = stage + 1;
        voice.envelope_target = target;
        voice.envelope_increment = target < voice.envelope_volume ? -rate : rate;
        return true;
    }
    voice.state = VoiceState::free;
    return false;
}

void synth_render_voice(SynthVoice& voice, std::span<SynthFrame> mix, std::span<int16_t> scratch) {
    size_t count = mix.size();
    if (voice.state == VoiceState::cut) {
        voice.state = VoiceState::free;
        count = std::min(count, cut_samples);
    }
    const std::span<const int16_t> block = voice.layer->sample_rate == 0
                                               ? take_unchanged(voice, count)
                                               : scratch.first(voice.resampler(voice, scratch.first(count)));
    voice.mixer(voice, mix.data(), block);
}

}  // namespace ovx
