// Channels are rendered one after the other in runs of chip samples, each by loops that are compiled for its
// algorithm: one for stretches over which every envelope keeps its gain, which are most, and one for the rest.
// The sum is then averaged down to the output rate.
#include <algorithm>
#include <utility>

#include "sound/chips/opn_core.h"

namespace ovx {
namespace {

constexpr size_t run_frames = 128;
constexpr size_t run_samples = run_frames * opn_output_sample / opn_chip_sample + 1;

using Bus = std::array<int32_t, run_samples>;

void next_stage(OpnChannel& channel, size_t index) {
    OpnSlot& slot = channel.slots[index];
    if (slot.stage == OpnStage::attack) {
        slot.enter(OpnStage::decay, opn_position::decay, slot.sustain_level, slot.decay.step);
    } else if (slot.stage == OpnStage::decay) {
        slot.enter(OpnStage::sustain, slot.sustain_level, opn_position::silent, slot.sustain.step);
    } else {
        // A key that is still down must go up before it can sound again.
        slot.fall_silent(slot.stage == OpnStage::sustain ? OpnStage::sustain : OpnStage::off);
        channel.sounding &= ~(1 << index);
    }
}

// Most samples leave an envelope within the same 0.75 dB, so all but the advance itself happens here, and rarely.
[[gnu::noinline]] void update_gain(OpnChannel& channel, size_t index) {
    OpnSlot& slot = channel.slots[index];
    if (slot.position >= slot.end) next_stage(channel, index);

    const uint32_t attenuation = slot.attenuation();
    const uint32_t next_level = (slot.position | ((1 << opn_position::shift) - 1)) + 1;
    slot.gain = slot.level > attenuation ? opn_tables.volume[slot.level - attenuation] : 0;
    slot.gain_until = std::min(next_level, slot.end);
}

using Sine = std::span<const int32_t, std::tuple_size_v<decltype(OpnTables::sine)>>;

// A slot's output: the sine at its phase, turned by the modulation, at its gain.
int32_t wave(Sine sine, uint32_t phase, int32_t modulation, int32_t gain) {
    const uint32_t angle = (phase + (static_cast<uint32_t>(modulation) << opn_phase_shift)) >> 24;
    return sine[angle] * gain >> 6;
}

[[gnu::always_inline]] inline int32_t run_slot(OpnChannel& channel, size_t index, int32_t modulation) {
    OpnSlot& slot = channel.slots[index];
    slot.position += slot.step;
    if (slot.position >= slot.gain_until) [[unlikely]] {
        update_gain(channel, index);
    }
    slot.phase += slot.phase_step;
    return wave(opn_tables.sine, slot.phase, modulation, slot.gain);
}

// The first slot can modulate itself. It then passes on the mean of its last two outputs, which keeps it stable.
[[gnu::always_inline]] inline int32_t run_first_slot(OpnChannel& channel) {
    if (!channel.feedback_shift) return run_slot(channel, 0, 0);
    const int32_t output = run_slot(channel, 0, channel.feedback_memory >> channel.feedback_shift);
    if (!channel.slots[0].gain) return 0;
    return (output + std::exchange(channel.feedback_memory, output)) / 2;
}

// One sample of a channel: `first()` runs the first slot, `next(index, modulation)` any other.
template <size_t algorithm, class First, class Next>
[[gnu::always_inline]] inline int32_t run_slots(First first, Next next) {
    static constexpr OpnAlgorithm targets = opn_algorithms[algorithm];
    int32_t heard = 0, into[4] = {};
    const auto pass_on = [&](uint8_t target, int32_t output) __attribute__((always_inline)) {
        if (!target) heard += output;
        if (target & 0b0010) into[1] += output;
        if (target & 0b0100) into[2] += output;
        if (target & 0b1000) into[3] += output;
    };
    pass_on(targets[0], first());
    pass_on(targets[1], next(1, into[1]));
    pass_on(targets[2], next(2, into[2]));
    pass_on(targets[3], next(3, into[3]));
    return heard;
}

// Any envelope may reach a new gain, or fall silent, at any sample.
template <size_t algorithm>
void render_changing(OpnChannel& channel, std::span<int32_t> bus) {
    for (int32_t& sample : bus) {
        if (!channel.is_heard()) return;
        sample += run_slots<algorithm>(
            [&]() __attribute__((always_inline)) { return run_first_slot(channel); },
            [&](size_t index, int32_t modulation)
                __attribute__((always_inline)) { return run_slot(channel, index, modulation); });
    }
}

// Whether every envelope of the channel keeps its gain for the next `samples`.
bool keeps_gains(const OpnChannel& channel, size_t samples) {
    return std::ranges::all_of(channel.slots, [&](const OpnSlot& slot) {
        return slot.position + uint64_t{slot.step} * samples < slot.gain_until;
    });
}

// What moves at every sample while a slot keeps its gain.
struct SteadyWave {
    uint32_t phase, phase_step;
    int32_t gain;

    [[gnu::always_inline]] int32_t next(Sine sine, int32_t modulation) {
        phase += phase_step;
        return wave(sine, phase, modulation, gain);
    }
};

// While every gain holds, an envelope only counts on, so it is brought up to date once, at the end.
template <size_t algorithm, bool feeds_back>
void render_steady(OpnChannel& channel, std::span<int32_t> bus) {
    std::array<SteadyWave, 4> waves;
    for (size_t i = 0; i < waves.size(); ++i) {
        const OpnSlot& slot = channel.slots[i];
        waves[i] = {slot.phase, slot.phase_step, slot.gain};
    }
    const Sine sine = opn_tables.sine;
    const uint8_t feedback_shift = channel.feedback_shift;
    int32_t memory = channel.feedback_memory;

    for (int32_t& sample : bus) {
        sample += run_slots<algorithm>(
            [&]() __attribute__((always_inline)) {
                if (!feeds_back) return waves[0].next(sine, 0);
                const int32_t output = waves[0].next(sine, memory >> feedback_shift);
                return (output + std::exchange(memory, output)) / 2;
            },
            [&](size_t index, int32_t modulation)
                __attribute__((always_inline)) { return waves[index].next(sine, modulation); });
    }

    for (size_t i = 0; i < waves.size(); ++i) {
        OpnSlot& slot = channel.slots[i];
        slot.phase = waves[i].phase;
        slot.position += slot.step * static_cast<uint32_t>(bus.size());
    }
    channel.feedback_memory = memory;
}

// A first slot without gain feeds nothing back, and leaves its memory as it was.
template <size_t algorithm>
void render_steady_channel(OpnChannel& channel, std::span<int32_t> bus) {
    if (channel.feedback_shift && channel.slots[0].gain) {
        render_steady<algorithm, true>(channel, bus);
    } else {
        render_steady<algorithm, false>(channel, bus);
    }
}

template <size_t algorithm>
void render_channel(OpnChannel& channel, std::span<int32_t> bus) {
    // Most envelopes keep a gain for hundreds of samples; one that moves faster is followed a short stretch at a time.
    constexpr size_t stretch = 16;
    while (!bus.empty() && channel.is_heard()) {
        const bool whole = keeps_gains(channel, bus.size());
        const size_t samples = whole ? bus.size() : std::min(bus.size(), stretch);
        if (whole || keeps_gains(channel, samples)) {
            render_steady_channel<algorithm>(channel, bus.first(samples));
        } else {
            render_changing<algorithm>(channel, bus.first(samples));
        }
        bus = bus.subspan(samples);
    }
}

constexpr std::array channel_renderers = {render_channel<0>, render_channel<1>, render_channel<2>, render_channel<3>,
                                          render_channel<4>, render_channel<5>, render_channel<6>, render_channel<7>};

// The mean of chip samples fits in 32 bits; only the sums on the way need more.
int32_t output_level(int64_t weighted_sum) {
    const auto mean = static_cast<int32_t>(weighted_sum >> 8);
    return static_cast<int32_t>(int64_t{mean} * opn_tables.master_volume >> 11);
}

// Each output sample is the mean of the chip samples that it covers. While no channel is on one side alone, the
// buses of the sides are silent and left out.
template <bool sides_apart>
void resample(const std::array<Bus, 3>& buses, std::span<MixFrame> mix) {
    const auto& [centre, left, right] = buses;
    MixFrame last = opn_mix.last;
    int32_t overhang = opn_mix.overhang;
    size_t next = 0;

    for (MixFrame& frame : mix) {
        int64_t left_sum = int64_t{overhang} * last.left, right_sum = int64_t{overhang} * last.right;
        for (overhang -= opn_output_sample; overhang < 0; overhang += opn_chip_sample, ++next) {
            const int32_t weight = std::min(-overhang, opn_chip_sample);
            last = sides_apart ? MixFrame{(centre[next] + left[next]) >> 4, (centre[next] + right[next]) >> 4}
                               : MixFrame{centre[next] >> 4, centre[next] >> 4};
            left_sum += int64_t{weight} * last.left;
            right_sum += int64_t{weight} * last.right;
        }
        frame.left += output_level(left_sum);
        frame.right += output_level(right_sum);
    }
    opn_mix.last = last;
    opn_mix.overhang = overhang;
}

void render_run(std::span<OpnChannel> channels, std::span<MixFrame> mix) {
    const size_t length = mix.size() * opn_output_sample - opn_mix.overhang;
    const size_t samples = (length + opn_chip_sample - 1) / opn_chip_sample;

    const bool sides_apart =
        std::ranges::any_of(channels, [](const OpnChannel& channel) { return channel.bus != OpnBus::centre; });
    std::array<Bus, 3> buses;
    for (Bus& bus : std::span(buses).first(sides_apart ? buses.size() : 1)) std::fill_n(bus.begin(), samples, 0);
    for (OpnChannel& channel : channels) {
        Bus& bus = buses[static_cast<size_t>(channel.bus)];
        channel_renderers[channel.algorithm](channel, std::span(bus).first(samples));
    }
    if (sides_apart) {
        resample<true>(buses, mix);
    } else {
        resample<false>(buses, mix);
    }
}

}  // namespace

void opn_stream_callback(void*, std::span<MixFrame> mix) {
    const auto channels = std::span(opn_mix.channels).first(opn_mix.channels_rendered);
    while (!mix.empty()) {
        if (std::ranges::none_of(channels, &OpnChannel::is_heard)) {
            opn_mix.last = {};
            return;
        }
        const size_t frames = std::min(mix.size(), run_frames);
        render_run(channels, mix.first(frames));
        mix = mix.subspan(frames);
    }
}

}  // namespace ovx
