#include "sound/stream.h"

#include <algorithm>
#include <new>

#include "common/saturate.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/host.h"
#include "platform/critical_section.h"
#include "sound/beeper.h"

namespace ovx {
namespace {

constexpr uint32_t head_room_ms = 100;
constexpr uint32_t ratio_divisor = 25;  // divides every output rate and every CPU clock

// It outlives every stream, because the wave output's mute mask is under it too.
struct ProgramLock : CRITICAL_SECTION {
    ProgramLock() { InitializeCriticalSection(this); }
    ~ProgramLock() { DeleteCriticalSection(this); }
} program_lock;

// The machine thread's own copy of the mark. It is never ahead of the real one, so it can tell without the lock
// that nothing is due.
uint32_t known_mark;

uint32_t capacity() { return sound_stream.block ? sound_stream.block + sound_stream.extra : 0; }

// Behind the samples that are kept lies as much room again as the head-room, for those that nobody will hear.
uint32_t buffer_size() { return capacity() + sound_stream.extra; }

void sound_render(uint32_t count) {
    SoundStreamCore& stream = sound_stream;
    MixFrame* const position = &stream.buffer[stream.filled];
    const std::span heard(position, std::min(count, capacity() - stream.filled));
    const std::span all(position, std::min(count, buffer_size() - stream.filled));

    std::ranges::fill(all, MixFrame{});
    for (const SoundStreamSource& source : std::span(stream.sources).first(stream.source_count)) {
        const std::span<MixFrame> mix = source.unheard == Unheard::plays_on ? all : heard;
        if (!mix.empty()) source.callback(source.handle, mix);
    }
    stream.filled += static_cast<uint32_t>(heard.size());
}

uint64_t sample_at(uint64_t clocks) {
    return clocks * sound_stream.clock.scaled_rate / sound_stream.clock.scaled_clock;
}

void move_mark(uint32_t mark) {
    sound_stream.clock.mark = mark;
    beep_log_restart();
}

void render_due_samples() {
    if (!sound_stream.buffer) return;
    SoundClock& clock = sound_stream.clock;
    const auto elapsed = static_cast<int32_t>(sound_now() - clock.mark);

    if (elapsed >= clock.minimum_clocks) {
        // Samples are counted from the clock's zero, not from the mark, so that no rounding adds up.
        const uint64_t last = sample_at(uint64_t{clock.mark} + elapsed);
        sound_render(static_cast<uint32_t>(last - sample_at(clock.mark)));
        move_mark(static_cast<uint32_t>((last * clock.scaled_clock + clock.scaled_rate - 1) / clock.scaled_rate));
    } else if (elapsed < 0) {
        move_mark(clock.present);
    }
    known_mark = clock.mark;
}

void start_clock(uint32_t mark) { sound_stream.clock.mark = sound_stream.clock.present = known_mark = mark; }

}  // namespace

SoundLock::SoundLock() { EnterCriticalSection(&program_lock); }
SoundLock::~SoundLock() { LeaveCriticalSection(&program_lock); }
SoundChange::SoundChange() { render_due_samples(); }

int sound_create(uint32_t rate, uint32_t latency_ms, bool heard) {
    sound_destroy();
    if (!sound_is_output_rate(rate)) return 1;

    // The output starts muted. Without one the stream still runs, since a guest may wait for a sample to end.
    SoundStreamCore& stream = sound_stream;
    stream.block = heard ? hostsound_open(rate, latency_ms) : 0;
    stream.rate = rate;
    stream.extra = rate * head_room_ms / 1000;
    stream.buffer.reset(new (std::nothrow) MixFrame[buffer_size()]);
    if (!stream.buffer) {
        sound_destroy();
        return 1;
    }
    sound_update_clock();
    return stream.block == 0;
}

void sound_destroy() {
    if (sound_stream.block) {
        hostsound_mute(Mute::busy);
        hostsound_close();
    }
    sound_stream = {};
}

void sound_reset_streams() {
    const SoundLock lock;
    sound_stream.filled = 0;
    sound_stream.source_count = 0;
}

void sound_reset() {
    const SoundLock lock;
    sound_reset_streams();
    start_clock(cpu.clocks_before_slice);
    beep_log_restart();
}

void sound_update_clock() {
    if (!sound_stream.buffer) return;
    const SoundLock lock;
    SoundClock& clock = sound_stream.clock;

    // At start-up the machine has no clock yet.
    clock.scaled_clock = std::max(config.cpu_clock, base_clock_2mhz) / ratio_divisor;
    clock.scaled_rate = sound_stream.rate / ratio_divisor;
    clock.minimum_clocks = static_cast<int32_t>(2 * clock.scaled_clock / clock.scaled_rate);
    start_clock(cpu.clocks_before_slice);
}

void sound_resume(uint32_t mark) {
    const SoundLock lock;
    const bool recent = cpu.clock() - mark < config.cpu_clock / 1000 * head_room_ms;
    sound_stream.filled = 0;
    start_clock(recent ? mark : cpu.clock());
    if (!recent) beep_log_restart();
}

void sound_add_stream(void* handle, SoundCallback callback, Unheard unheard) {
    const SoundLock lock;
    SoundStreamCore& stream = sound_stream;
    if (!stream.buffer || !callback || stream.source_count == stream.sources.size()) return;
    stream.sources[stream.source_count++] = {handle, callback, unheard};
}

void sound_sync() {
    if (cpu.clock() - known_mark < static_cast<uint32_t>(sound_stream.clock.minimum_clocks)) return;
    const SoundChange render;
}

uint32_t sound_now() { return sound_stream.clock.present = cpu.clock(); }

uint32_t sound_clocks_to_samples(uint32_t clocks) { return static_cast<uint32_t>(sample_at(clocks)); }

const MixFrame* sound_lock_buffer() {
    EnterCriticalSection(&program_lock);
    SoundStreamCore& stream = sound_stream;
    if (stream.taken || !stream.block) {
        LeaveCriticalSection(&program_lock);
        return nullptr;
    }

    stream.taken = true;
    if (stream.filled < stream.block) {
        sound_render(stream.block - stream.filled);
        move_mark(stream.clock.present);
    }
    return stream.buffer.get();
}

void sound_unlock_buffer(const MixFrame* buffer) {
    if (!buffer) return;
    SoundStreamCore& stream = sound_stream;
    std::copy(buffer + stream.block, buffer + stream.filled, stream.buffer.get());
    stream.filled -= stream.block;
    stream.taken = false;
    LeaveCriticalSection(&program_lock);
}

void sound_clip_to_s16(std::span<WaveFrame> destination, const MixFrame* source) {
    for (WaveFrame& frame : destination) {
        frame = {saturate16(source->left), saturate16(source->right)};
        ++source;
    }
}

void sound_clip_to_s16_swapped(std::span<WaveFrame> destination, const MixFrame* source) {
    sound_clip_to_s16(destination, source);
    for (WaveFrame& frame : destination) std::swap(frame.left, frame.right);
}

}  // namespace ovx
