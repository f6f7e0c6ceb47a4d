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

// ---- Reading a layer

// The layer's samples one after another: it is at the output rate already.
struct Unchanged {
    const int16_t* next;

    int32_t read() { return *next++; }
};

// Between two neighbouring samples, by the fraction of the position. The result lies between the two, so it fits in
// a sample again. The second of the two is read from the layer's data one sample on, at the same index.
struct Interpolated {
    const int16_t* data;
    const int16_t* data_after;
    uint32_t position;
    int32_t step;

    int32_t read() {
        const uint32_t index = position >> synth_fraction_bits;
        const int32_t first = data[index], second = data_after[index];
        const auto fraction = static_cast<int32_t>(position % whole_sample);
        position += step;
        return first + ((second - first) * fraction >> synth_fraction_bits);
    }
};

// ---- Walks through a layer
//
// A walk hands its samples to a sink a run at a time, each run ending at the block's end or at a boundary of the
// layer. A sink's `take(source, count)` reads `count` samples and returns false when the voice has ended.

enum class Walk : uint8_t { unchanged, oneshot, loop, bidirectional };

struct Run {
    size_t samples;
    int64_t overshoot;  // beyond the boundary; unless it is positive, the block ends first
};

// Knowing in advance when the position passes a boundary leaves the sinks' loops without a test of their own.
Run run_towards(const SynthVoice& voice, int32_t boundary, size_t wanted) {
    const uint32_t speed = std::abs(voice.step);
    const uint32_t distance = voice.step > 0 ? boundary - voice.position : voice.position - boundary;
    const bool passes = uint64_t{speed} * wanted > distance;
    const size_t samples = passes ? distance / speed + 1 : wanted;
    return {samples, int64_t{speed} * static_cast<int64_t>(samples) - distance};
}

Interpolated interpolating(const SynthVoice& voice) {
    const int16_t* const data = voice.layer->data.data();
    return {data, data + 1, static_cast<uint32_t>(voice.position), voice.step};
}

template <class Sink>
void walk_unchanged(SynthVoice& voice, size_t count, Sink& sink) {
    const size_t next = voice.position / whole_sample, left = voice.layer->length / whole_sample - next;
    if (left <= count) voice.state = VoiceState::free;
    count = std::min(count, left);
    voice.position += static_cast<int32_t>(count) * whole_sample;
    Unchanged source{voice.layer->data.data() + next};
    sink.take(source, count);
}

template <class Sink>
void synth_resample_oneshot(SynthVoice& voice, size_t count, Sink& sink) {
    voice.step = std::abs(voice.step);
    const Run run = run_towards(voice, voice.layer->length, count);
    if (run.overshoot > 0) voice.state = VoiceState::free;
    Interpolated source = interpolating(voice);
    if (sink.take(source, run.samples) && run.overshoot <= 0) voice.position = static_cast<int32_t>(source.position);
}

// Hands on the samples up to the loop's boundary in the voice's direction, or to the end of the block, and returns
// how far past the boundary the position went: a step may be longer than the loop, and go round it many times, so
// the result comes as the laps completed and where the last one ended. Nothing is past the boundary when the block
// ended first, or when the voice ended.
struct LoopRun {
    bool past_boundary;
    int32_t laps, inside;
};

template <class Sink>
[[gnu::always_inline]] inline LoopRun take_loop_run(SynthVoice& voice, size_t& count, Sink& sink) {
    const int32_t start = voice.layer->loop_start, end = voice.layer->loop_end;
    const Run run = run_towards(voice, voice.step > 0 ? end : start, count);
    Interpolated source = interpolating(voice);
    if (!sink.take(source, run.samples)) {
        count = 0;
        return {};
    }
    count -= run.samples;
    if (run.overshoot <= 0) {
        voice.position = static_cast<int32_t>(source.position);
        count = 0;
        return {};
    }
    const auto beyond = static_cast<int32_t>(run.overshoot - 1);
    return {true, beyond / (end - start), beyond % (end - start) + 1};
}

// Where the position lies `inside` the loop from the end it enters by, going the voice's way.
[[gnu::always_inline]] inline void enter_loop(SynthVoice& voice, int32_t inside) {
    voice.position = voice.step > 0 ? voice.layer->loop_start + inside : voice.layer->loop_end - inside;
}

// Past the loop's end the position goes back by the loop's length.
template <class Sink>
void synth_resample_loop(SynthVoice& voice, size_t count, Sink& sink) {
    while (count > 0) {
        if (const LoopRun run = take_loop_run(voice, count, sink); run.past_boundary) enter_loop(voice, run.inside);
    }
}

// Past either end of the loop the position is reflected and the step turns.
template <class Sink>
void synth_resample_bidi(SynthVoice& voice, size_t count, Sink& sink) {
    while (count > 0) {
        if (const LoopRun run = take_loop_run(voice, count, sink); run.past_boundary) {
            if (run.laps % 2 == 0) voice.step = -voice.step;
            enter_loop(voice, run.inside);
        }
    }
}

template <Walk walk, class Sink>
void walk_layer(SynthVoice& voice, size_t count, Sink& sink) {
    if constexpr (walk == Walk::unchanged) walk_unchanged(voice, count, sink);
    if constexpr (walk == Walk::oneshot) synth_resample_oneshot(voice, count, sink);
    if constexpr (walk == Walk::loop) synth_resample_loop(voice, count, sink);
    if constexpr (walk == Walk::bidirectional) synth_resample_bidi(voice, count, sink);
}

// ---- Sinks

// The sum wraps only where the output is already eight times too loud.
void add(int32_t& sum, int32_t value) { sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + value); }

template <PanMode mode>
void add_sample(SynthFrame& frame, int32_t sample, VoiceGains gain) {
    if (mode != PanMode::right) add(frame.left, sample * gain.left);
    if (mode != PanMode::left) add(frame.right, sample * (mode == PanMode::stereo ? gain.right : gain.left));
}

// Interpolated samples, two at a time. The copy of the source is out of reach of the stores to the mix.
template <PanMode mode, class Source>
[[gnu::always_inline]] inline Source mix_stretch(SynthFrame* mix, size_t count, VoiceGains gain, Source source) {
    for (SynthFrame* const last_pair = mix + (count & ~size_t{1}); mix != last_pair; mix += 2) {
        add_sample<mode>(mix[0], source.read(), gain);
        add_sample<mode>(mix[1], source.read(), gain);
    }
    if (count % 2) add_sample<mode>(*mix, source.read(), gain);
    return source;
}

// Whole samples, eight at a time: compilers turn a loop of a known, short length into vector instructions, or unroll
// it where there are none.
template <PanMode mode>
Unchanged mix_stretch(SynthFrame* mix, size_t count, VoiceGains gain, Unchanged source) {
    constexpr size_t group = 8;
    std::span<const int16_t> samples(source.next, count);
    for (; samples.size() >= group; samples = samples.subspan(group), mix += group) {
#pragma GCC unroll group
        for (size_t i = 0; i < group; ++i) add_sample<mode>(mix[i], samples[i], gain);
    }
    for (const int16_t sample : samples) add_sample<mode>(*mix++, sample, gain);
    return {source.next + count};
}

// Adds the samples at the voice's gains as they stand.
template <PanMode mode>
struct Mixing {
    SynthFrame* mix;
    VoiceGains gain;

    template <class Source>
    [[gnu::always_inline]] bool take(Source& source, size_t count) {
        source = mix_stretch<mode>(mix, count, gain, source);
        mix += count;
        return true;
    }
};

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

// Whether the envelope's next step keeps to its stage and to its factor, and so leaves the gains as they are.
bool next_step_is_unheard(const SynthVoice& voice) {
    const int32_t volume = voice.envelope_volume + voice.envelope_increment;
    const int32_t to_go = voice.envelope_target - volume;
    return (voice.envelope_increment > 0 ? to_go > 0 : to_go < 0) &&
           volume >> envelope_index_shift == voice.envelope_volume >> envelope_index_shift;
}

// Adds the samples at the gains of an envelope that steps every `envelope_period` samples. A stretch of one gain runs
// on past the steps that do not change it.
template <PanMode mode>
struct EnvelopeMixing {
    SynthVoice& voice;
    SynthFrame* mix;

    template <class Source>
    bool take(Source& source, size_t count) {
        while (count > 0) {
            size_t stretch = count;
            if (voice.envelope_increment != 0) {
                if (voice.envelope_countdown == 0) {
                    if (!synth_envelope_step(voice)) return false;
                    voice.envelope_countdown = envelope_period;
                    continue;
                }
                while (voice.envelope_countdown < count && next_step_is_unheard(voice)) {
                    voice.envelope_volume += voice.envelope_increment;
                    voice.envelope_countdown += envelope_period;
                }
                stretch = std::min<size_t>(voice.envelope_countdown, count);
                voice.envelope_countdown -= static_cast<uint32_t>(stretch);
            }
            source = mix_stretch<mode>(mix, stretch, voice.gain, source);
            mix += stretch;
            count -= stretch;
        }
        return true;
    }
};

// Keeps the samples for a mixer that needs to know how many there are before it starts.
struct Keeping {
    int16_t* next;

    template <class Source>
    bool take(Source& source, size_t count) {
        for (; count > 0; --count) *next++ = static_cast<int16_t>(source.read());
        return true;
    }
};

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

// ---- Renderers

template <Walk walk, PanMode mode>
void render_plain(SynthVoice& voice, std::span<SynthFrame> mix, std::span<int16_t>) {
    Mixing<mode> sink{mix.data(), voice.gain};
    walk_layer<walk>(voice, mix.size(), sink);
}

template <Walk walk, PanMode mode>
void render_envelope(SynthVoice& voice, std::span<SynthFrame> mix, std::span<int16_t>) {
    EnvelopeMixing<mode> sink{voice, mix.data()};
    walk_layer<walk>(voice, mix.size(), sink);
}

template <Walk walk, PanMode mode>
void render_cut(SynthVoice& voice, std::span<SynthFrame> mix, std::span<int16_t> scratch) {
    voice.state = VoiceState::free;
    Keeping sink{scratch.data()};
    walk_layer<walk>(voice, std::min(mix.size(), cut_samples), sink);
    mix_cut<mode>(voice, mix.data(), {scratch.data(), sink.next});
}

struct Renderers {
    SynthVoice::Renderer plain, envelope, cut;
};

template <Walk walk, PanMode mode>
constexpr Renderers renderers_for{render_plain<walk, mode>, render_envelope<walk, mode>, render_cut<walk, mode>};

template <Walk walk>
constexpr std::array renderers_by_pan_mode{renderers_for<walk, PanMode::stereo>, renderers_for<walk, PanMode::left>,
                                           renderers_for<walk, PanMode::right>, renderers_for<walk, PanMode::centre>};

constexpr std::array renderers_by_walk{renderers_by_pan_mode<Walk::unchanged>, renderers_by_pan_mode<Walk::oneshot>,
                                       renderers_by_pan_mode<Walk::loop>, renderers_by_pan_mode<Walk::bidirectional>};

// Without an envelope to fade it, a released voice must leave its loop to end at all.
Walk walk_of(const SynthVoice& voice) {
    const SynthLayer& layer = *voice.layer;
    if (layer.sample_rate == 0) return Walk::unchanged;
    if (!layer.has(layer_mode::loop) || !(layer.has(layer_mode::envelope) || voice.is_held())) return Walk::oneshot;
    return layer.has(layer_mode::bidirectional) ? Walk::bidirectional : Walk::loop;
}

}  // namespace

void synth_set_state(SynthVoice& voice, VoiceState state) {
    voice.state = state;
    synth_choose_mixer(voice);
}

void synth_choose_mixer(SynthVoice& voice) {
    const Renderers& renderers =
        renderers_by_walk[static_cast<size_t>(walk_of(voice))][static_cast<size_t>(voice.pan_mode)];
    voice.render = voice.state == VoiceState::cut ? renderers.cut
                   : voice.envelope_increment     ? renderers.envelope
                                                  : renderers.plain;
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
    voice.render(voice, mix, scratch);
}

}  // namespace ovx
