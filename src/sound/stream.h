// The sound stream, where every source meets the wave output.
//
// The machine's thread renders the samples that the CPU's clocks are worth; the wave thread takes them a block at
// a time, and renders the rest of a block itself when the machine has fallen behind. So a source's callback runs
// on either thread, always under the one lock, and these rules hold:
//
//  - Whatever a callback reads is changed only under a SoundChange or a SoundLock; whatever it writes is also read
//    only under one. What no callback touches (latches, timers, register copies) needs no lock.
//  - A callback leaves the CPU, the scheduler and the interrupt controller alone, unless sound_on_machine_thread().
//  - A reset or a state load mutes the output, which keeps the wave thread out altogether.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace ovx {

// One sample of the mix. It has room for many sources at full 16-bit scale, and is clipped only on its way out.
struct MixFrame {
    int32_t left, right;
};

struct WaveFrame {
    int16_t left, right;
};

// Adds its samples to the mix, which is never empty.
using SoundCallback = void (*)(void* handle, std::span<MixFrame> mix);

// What a source does while there is no room for its samples, because the machine is ahead or has no wave output.
enum class Unheard : uint8_t {
    waits,
    plays_on,  // for a source whose progress the guest can see
};

struct SoundStreamSource {
    void* handle;
    SoundCallback callback;
    Unheard unheard;
};

// The ratio of samples to CPU clocks.
struct SoundClock {
    uint32_t scaled_rate, scaled_clock;
    int32_t minimum_clocks;  // fewer are not worth a render
    uint32_t mark;           // the CPU clock up to which samples are rendered
    uint32_t present;        // the latest CPU clock that the stream was told; the wave thread knows no other
};

struct SoundStreamCore {
    std::unique_ptr<MixFrame[]> buffer;  // null while there is no stream
    uint32_t rate;
    uint32_t block;  // 0 without a wave output
    uint32_t extra;  // how far the machine may get ahead
    uint32_t filled;
    bool taken;  // by the wave thread
    SoundClock clock;
    uint32_t source_count;
    std::array<SoundStreamSource, 16> sources;
};

inline SoundStreamCore sound_stream;

// Holds the program's one lock for a scope. Locks nest, and work whether or not a stream exists.
class SoundLock {
public:
    SoundLock();
    ~SoundLock();
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;
};

// sound_sync and the lock in one, so that a change made in its scope is heard from this very CPU clock on.
class SoundChange : SoundLock {
public:
    SoundChange();
};

inline constexpr std::array<uint32_t, 3> sound_output_rates = {11025, 22050, 44100};
constexpr bool sound_is_output_rate(uint32_t rate) { return std::ranges::count(sound_output_rates, rate) > 0; }

// How often the highest output rate halves to this one. Any rate that is not one of them counts as the lowest.
constexpr uint32_t sound_rate_halvings(uint32_t rate) {
    return rate == sound_output_rates[2] ? 0 : rate == sound_output_rates[1] ? 1 : 2;
}

// Returns 0, or 1 when nothing will be heard. Without a wave output (none opens, or `heard` is false) there is still
// a stream, for the sources that play on; with a rate that is not one of the three, there is none.
int sound_create(uint32_t rate, uint32_t latency_ms, bool heard = true);
void sound_destroy();

// Both empty the buffer and the table of sources; the second also starts the clock again.
void sound_reset_streams();
void sound_reset();

// After the CPU's clock rate has changed.
void sound_update_clock();

// After the CPU's clock count has jumped: empties the buffer and goes on from `mark`, if that is recent.
void sound_resume(uint32_t mark);

// Ignored when there is no stream or the table is full. A source stays until the next reset.
void sound_add_stream(void* handle, SoundCallback callback, Unheard unheard = Unheard::waits);

// The same for a callback that takes its record.
template <auto callback, class Record>
void sound_add_stream(Record& record, Unheard unheard = Unheard::waits) {
    sound_add_stream(
        &record, [](void* handle, std::span<MixFrame> mix) { callback(*static_cast<Record*>(handle), mix); }, unheard);
}

// Renders up to the CPU's clock. Takes the lock only when a render is due.
void sound_sync();

// ---- Under the lock

// The CPU's clock, for a source that logs its changes instead of syncing. Machine's thread only.
uint32_t sound_now();

uint32_t sound_clocks_to_samples(uint32_t clocks);

inline bool sound_on_machine_thread() { return !sound_stream.taken; }

// ---- For the wave thread

// Returns the next block with the lock held, or null.
const MixFrame* sound_lock_buffer();
void sound_unlock_buffer(const MixFrame* buffer);

void sound_clip_to_s16(std::span<WaveFrame> destination, const MixFrame* source);
void sound_clip_to_s16_swapped(std::span<WaveFrame> destination, const MixFrame* source);

}  // namespace ovx
