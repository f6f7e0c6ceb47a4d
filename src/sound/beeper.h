// The built-in speaker: channel 1 of the interval timer, gated by bit 3 of the system port.
//
// While the channel makes a square wave, so does the beeper. In the one-shot modes it follows the speaker's level
// edge by edge, which is how programs play samples on it. machine/peripherals.h has the calls that drive it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/devices/pit.h"
#include "sound/stream.h"

namespace ovx {

// Bits 2-3 of the channel's control word. The other two values are silent.
enum class BeepMode : uint8_t { edges = 0, tone = 1 };

struct BeepEdge {
    uint32_t distance;  // from the edge before, in output samples with 16 bits of fraction
    uint32_t level;
};

struct BeepState {
    uint16_t tone_phase;
    uint16_t tone_step;  // for a quarter of a sample
    uint32_t gate;
    uint32_t unused;
    BeepMode mode;
    std::array<uint8_t, 3> padding;
    uint32_t pit_output;
    uint32_t level;  // of the speaker, now
    uint32_t start_level;
    uint32_t last_edge_clock;  // the stream's mark while the log is empty
    uint32_t edge_count;
    std::array<BeepEdge, 256> edges;  // since the last render
};
static_assert(sizeof(BeepState) == 2084);

inline bool is_valid(const BeepState& s) { return s.edge_count <= s.edges.size(); }

inline BeepState beeper;

// With the sound stream.
void beep_set_rate(uint32_t rate);
void beep_term();

void beep_update_clock();
void beep_reset();

// Under the lock, after every render.
void beep_log_restart();

// The CPU clock at which the log starts. That is the stream's mark, which a state file holds in no other form.
uint32_t beep_log_start();

void beep_stream_callback(BeepState& state, std::span<MixFrame> mix);

}  // namespace ovx
