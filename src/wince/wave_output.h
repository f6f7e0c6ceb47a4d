// The wave output: two blocks, of which the device plays one while its thread refills the other from the sound
// stream. Opening, closing and muting are in machine/host.h.
#pragma once

namespace ovx {

// At exit: frees the synthesizer's instruments, which outlive a change of the latency.
void hostsound_terminate();

// Reopens an output that has been found standing still for three seconds.
void hostsound_watchdog();

}  // namespace ovx
