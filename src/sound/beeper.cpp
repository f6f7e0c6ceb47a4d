/*
 * Turns the speaker's level changes into sound. Gate and timer output meet in beep_log_edge, which
 * logs each change in the shared beeper state with its distance from the one before, and the
 * stream callback walks that log sample by sample. Edge mode plays the time spent high; tone mode
 * takes from the log when a generated square wave is on. After a render the log must restart, so
 * that its last level becomes the next log's first.
 */
#include "sound/beeper.h"

#include <algorithm>

#include "machine/config.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

constexpr uint32_t one_sample = 0x10000;  // in the log's distances
constexpr uint32_t never = UINT32_MAX;
constexpr uint32_t edges_before_sync = 128;
constexpr uint16_t lowest_audible_count = 128;
constexpr uint32_t steps_per_sample = 4;
constexpr uint32_t half_cycle = 0x8000;
constexpr int32_t full_level = 1024;  // of a whole sample high, at volume 1

struct {
    uint32_t rate;
    int32_t volume;
    uint32_t samples_per_clock;  // with 16 bits of fraction
} beep_config;

// Walks the log, one output sample at a time.
class EdgeCursor {
public:
    explicit EdgeCursor(const BeepState& state) : edges_(state.edges.data(), state.edge_count) {
        high_ = state.start_level;
        aim();
    }

    bool is_high() const { return high_; }
    bool edge_in_sample() const { return distance_ < one_sample; }
    bool silent_for_good() const { return !high_ && edges_.empty(); }

    // Returns how much of the sample the speaker spent high.
    uint32_t pass_sample() {
        uint32_t left = one_sample, high_time = 0;
        // Both distance_ and left count from the last edge passed. From low, with edges at 0x4000
        // and 0x8000 after that, the passes add 0 and 0x8000, and the last 0x4000 is low: half a
        // sample high. An edge right at the sample's end waits for the next one.
        while (distance_ < left) {
            if (high_) high_time += distance_;
            left -= distance_;
            high_ = edges_.front().level;
            edges_ = edges_.subspan(1);
            aim();
        }
        // The value never must not count down, or a long silence would bring it below one_sample
        // with no edge left to read.
        if (!edges_.empty()) distance_ -= left;
        return high_ ? high_time + left : high_time;
    }

private:
    void aim() { distance_ = edges_.empty() ? never : edges_.front().distance; }

    std::span<const BeepEdge> edges_;
    uint32_t distance_ = 0;
    bool high_ = false;
};

void add(MixFrame& frame, int32_t sample) {
    frame.left += sample;
    frame.right += sample;
}

int32_t edge_sample(EdgeCursor& cursor) {
    const auto high_time = static_cast<int32_t>(cursor.pass_sample());
    // Volume is at most 3, so the product stays within 32 bits. Half a sample high at volume 2
    // gives 1024.
    return high_time * beep_config.volume * full_level / static_cast<int32_t>(one_sample);
}

int32_t tone_sample(BeepState& state) {
    int32_t sum = 0;
    for (uint32_t i = 0; i < steps_per_sample; ++i) {
        // The 16-bit phase wraps once a cycle. Averaging the steps softens the edges: three high
        // and one low at volume 2 give 1024, not 2048.
        sum += state.tone_phase & half_cycle ? 1 : -1;
        state.tone_phase += state.tone_step;
    }
    return sum * beep_config.volume * full_level / static_cast<int32_t>(steps_per_sample);
}

void beep_render_edges(const BeepState& state, std::span<MixFrame> mix) {
    EdgeCursor cursor(state);
    for (MixFrame& frame : mix) add(frame, edge_sample(cursor));
}

void beep_render_tone(BeepState& state, std::span<MixFrame> mix) {
    EdgeCursor cursor(state);
    for (MixFrame& frame : mix) {
        if (cursor.silent_for_good()) return;
        if (cursor.edge_in_sample()) {
            // A sample with an edge in it comes from the log, and the tone starts its cycle afresh
            // after it.
            state.tone_phase = 0;
            add(frame, edge_sample(cursor));
            continue;
        }
        if (cursor.is_high() && state.tone_step) add(frame, tone_sample(state));
        cursor.pass_sample();
    }
}

// 0 for a tone that is too high to be heard or rendered.
uint16_t tone_step(uint16_t count) {
    if (count < lowest_audible_count || !beep_config.rate) return 0;
    // For a base clock of 2457600, a rate of 44100 and a count of 1000 this is 913, out of 65536
    // for a cycle. The product needs 64 bits.
    const uint64_t step = uint64_t{config.base_clock} * (2 * half_cycle / steps_per_sample) / beep_config.rate / count;
    return step < half_cycle ? static_cast<uint16_t>(step) : 0;
}

void beep_log_reset() {
    beeper.pit_output = beeper.level = 0;
    beep_log_restart();
}

void beep_log_edge() {
    const uint32_t level = beeper.gate & beeper.pit_output;
    if (level == beeper.level) return;

    const SoundLock lock;
    // The sync must come before the new level is stored, since a restart copies beeper.level into
    // start_level.
    if (beeper.edge_count >= edges_before_sync) sound_sync();
    beeper.level = level;
    // A full log drops the edge but keeps the level, so the next restart begins from the right
    // one.
    if (beeper.edge_count == beeper.edges.size()) return;

    const uint32_t now = sound_now();
    beeper.edges[beeper.edge_count++] = {(now - beeper.last_edge_clock) * beep_config.samples_per_clock, level};
    beeper.last_edge_clock = now;
}

}  // namespace

void beep_set_rate(uint32_t rate) {
    beep_config.rate = rate;
    beep_config.volume = 2;
}

void beep_term() { beep_config = {}; }

void beep_set_volume(uint32_t volume) {
    const SoundLock lock;
    beep_config.volume = static_cast<int32_t>(volume & 3);
}

void beep_update_clock() {
    // With a CPU clock of 9830400 and a rate of 44100 this is 294, so 100 clocks make a distance
    // of 29400, a little under half a sample.
    beep_config.samples_per_clock = static_cast<uint32_t>(uint64_t{beep_config.rate} * one_sample / config.cpu_clock);
}

void beep_reset() {
    const SoundLock lock;
    beep_update_clock();
    beeper = {};
    beep_log_restart();

    // The timer comes out of its reset with a tone, and programs beep without ever loading another.
    beeper.mode = BeepMode::tone;
    // No edge needs logging, as the cleared gate holds the level at 0.
    beeper.pit_output = 1;
    beeper.tone_step = tone_step(pit[PitKind::beeper].count);
}

void beep_set_counter(uint16_t count) {
    const SoundChange change;
    beeper.tone_step = tone_step(count);
}

void beep_update_mode() {
    const uint8_t mode_bits = pit[PitKind::beeper].control & (pit_control::mode_bit1 | pit_control::mode_bit2);
    // Control word B6h has 01 in bits 2-3, which gives tone.
    const auto mode = static_cast<BeepMode>(mode_bits / pit_control::mode_bit1);
    if (mode == beeper.mode) return;

    const SoundChange change;
    beeper.mode = mode;
    beep_log_reset();
}

void beep_set_pit_output(bool high) {
    beeper.pit_output = high;
    beep_log_edge();
}

void beep_update_gate(bool open) {
    beeper.gate = open;
    beep_log_edge();
}

void beep_log_restart() {
    beeper.start_level = beeper.level;
    beeper.last_edge_clock = sound_stream.clock.mark;
    beeper.edge_count = 0;
}

uint32_t beep_log_start() {
    uint32_t clock = beeper.last_edge_clock;
    if (!beep_config.samples_per_clock) return clock;
    for (const BeepEdge& edge : std::span(beeper.edges).first(beeper.edge_count)) {
        // Undoes the multiplication in beep_log_edge, walking back from the last edge to the
        // start.
        clock -= edge.distance / beep_config.samples_per_clock;
    }
    return clock;
}

void beep_stream_callback(BeepState& state, std::span<MixFrame> mix) {
    if (!beep_config.volume) return;
    if (state.mode == BeepMode::tone) beep_render_tone(state, mix);
    // A steady level adds nothing in this mode, even a high one.
    if (state.mode == BeepMode::edges && state.edge_count) beep_render_edges(state, mix);
}

}  // namespace ovx
