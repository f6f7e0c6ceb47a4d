// The noise of a floppy drive's head, and the time that the floppy BIOS makes the guest wait for it.
#pragma once

#include <array>
#include <cstdint>

#include "machine/event.h"

namespace ovx {

// In the order in which one drowns another.
enum class FddNoise : uint8_t { none = 0, step = 80, seek = 100 };

struct FddSoundState {
    bool seek_wait;  // the BIOS keeps the guest waiting while this is set
    std::array<uint8_t, 4> last_cylinder;
    uint32_t deadline;  // the host's tick count at which the noise ends
    FddNoise noise;
};

inline FddSoundState fddsound;

// With the sound stream.
void fddsound_init(uint32_t rate);
void fddsound_term();

void fddsound_bind();
void fddsound_reset();

// The head of `drive` has moved to `cylinder`, and `bytes` were transferred there.
void fddsound_seek(uint8_t drive, uint8_t cylinder, uint32_t bytes);

// Ends a noise whose time is up.
void fddsound_tick(uint32_t ticks);

// Ends the wait, which a state file does not hold.
void fddsound_cancel();

void fddsound_seek_done(EventItem& item);

}  // namespace ovx
