// The wave output: two blocks, of which the device plays one while its thread refills the other from the sound
// stream. Opening, closing and muting are in machine/host.h.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ovx {

// Each block lasts half the latency that the user has chosen, within reason.
constexpr uint32_t wave_block_samples(uint32_t rate, uint32_t latency_ms) {
    constexpr uint32_t shortest_block_ms = 50, longest_block_ms = 500;
    return rate * std::clamp(latency_ms / 2, shortest_block_ms, longest_block_ms) / 1000;
}

// At exit: frees the synthesizer's instruments, which outlive a change of the latency.
void hostsound_terminate();

// Reopens an output that has been found standing still for three seconds.
void hostsound_watchdog();

}  // namespace ovx
