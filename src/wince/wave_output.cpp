/*
 * Plays the sound stream through two blocks that circulate between the device and a callback. When
 * a block has been played, the callback refills it and queues it again, so the output keeps itself
 * going once hostsound_open has queued both. Muting replaces the sound with silence but keeps the
 * blocks moving. The callback runs on another thread, so the headers, the mute mask and the
 * `played` flag are changed under SoundLock. Closing breaks the cycle first and then waits for the
 * device to run dry.
 */
#include "wince/wave_output.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "machine/host.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/wave.h"
#include "sound/midi/midi_out.h"
#include "sound/stream.h"

namespace ovx {
namespace {

constexpr int close_attempts = 10;
constexpr DWORD close_retry_ms = 500;
constexpr DWORD watchdog_interval_ms = 1000;
constexpr int stalls_before_reopening = 3;

// One bit for each reason, so sound returns when the last reason is gone: unmuting `inactive`
// leaves a `busy` mute in force.
constexpr uint32_t mute_bit(Mute reason) { return 1U << static_cast<uint32_t>(reason); }

struct HostSoundOutput {
    HWAVEOUT device = nullptr;  // null while closed
    // A single allocation that holds both blocks one after the other; the headers point into it,
    // so it must outlive their use by the device.
    std::unique_ptr<WaveFrame[]> blocks;
    uint32_t rate = 0, latency_ms = 0;
    DWORD last_watch = 0;
    int stalls = 0;

    // Shared with the wave thread, under the stream's lock.
    std::array<WAVEHDR, 2> headers{};
    uint32_t mute_mask = mute_bit(Mute::busy);
    bool played = false;
} output;

void queue_block(HWAVEOUT device, WAVEHDR& header) {
    waveOutPrepareHeader(device, &header, sizeof header);
    waveOutWrite(device, &header, sizeof header);
}

// It holds the lock throughout, so whoever has set a mute bit knows that it has left the stream.
void hostsound_callback(HWAVEOUT device, UINT message, void*, WAVEHDR* header, uintptr_t) {
    if (message != WOM_DONE || !header) return;
    const SoundLock lock;
    waveOutUnprepareHeader(device, header, sizeof *header);
    // A null pointer is the mark that retire_headers leaves. The block is dropped here, and the
    // device runs out of work.
    if (!header->lpData) return;

    const std::span block(reinterpret_cast<WaveFrame*>(header->lpData), header->dwBufferLength / sizeof(WaveFrame));
    if (const MixFrame* mix = output.mute_mask ? nullptr : sound_lock_buffer()) {
        sound_clip_to_s16(block, mix);
        sound_unlock_buffer(mix);
    } else {
        // Silence is queued as well, when muted or when the stream has nothing to give. Without a
        // block in the queue no further callback would come, and the sound could not start again.
        std::ranges::fill(block, WaveFrame{});
    }
    queue_block(device, *header);
    // Set for silent blocks too: the watchdog wants to know whether the device moves, not whether
    // it can be heard.
    output.played = true;
}

std::optional<UINT> find_device(uint32_t rate) {
    // Rates other than 11025 and 44100 are looked up as the 22050 Hz format, in 16-bit stereo like
    // the other two.
    const DWORD format = rate == 11025 ? WAVE_FORMAT_1S16 : rate == 44100 ? WAVE_FORMAT_4S16 : WAVE_FORMAT_2S16;
    for (UINT id = 0, count = waveOutGetNumDevs(); id < count; ++id) {
        WAVEOUTCAPS caps{};
        if (waveOutGetDevCaps(id, &caps, sizeof caps) == MMSYSERR_NOERROR && caps.dwFormats & format) return id;
    }
    return std::nullopt;
}

bool open_device(uint32_t rate) {
    const WAVEFORMATEX format = {.wFormatTag = WAVE_FORMAT_PCM,
                                 .nChannels = 2,
                                 .nSamplesPerSec = rate,
                                 .nAvgBytesPerSec = static_cast<DWORD>(rate * sizeof(WaveFrame)),
                                 .nBlockAlign = sizeof(WaveFrame),
                                 .wBitsPerSample = 16};
    const std::optional<UINT> id = find_device(rate);
    return id && waveOutOpen(&output.device, *id, &format, hostsound_callback, nullptr, CALLBACK_FUNCTION) ==
                     MMSYSERR_NOERROR;
}

// Returns the mask as it was.
uint32_t set_mute_mask(uint32_t mask) {
    const SoundLock lock;
    return std::exchange(output.mute_mask, mask);
}

// From now on the callback queues nothing.
void retire_headers() {
    const SoundLock lock;
    for (WAVEHDR& header : output.headers) {
        waveOutUnprepareHeader(output.device, &header, sizeof header);
        header.lpData = nullptr;
    }
}

bool has_played() {
    const SoundLock lock;
    return std::exchange(output.played, false);
}

}  // namespace

uint32_t hostsound_open(uint32_t rate, uint32_t latency_ms) {
    // Zero tells the caller that this call has opened nothing, which includes an output that is
    // already open.
    if (output.device) return 0;
    // A new output starts silent, and stays so until hostsound_unmute is called for `busy`.
    set_mute_mask(mute_bit(Mute::busy));

    const uint32_t samples = wave_block_samples(rate, latency_ms);
    // At 22050 Hz and a latency of 100 ms a block lasts 50 ms, which is 1102 frames, so 2204 are
    // allocated, all zero.
    output.blocks.reset(new (std::nothrow) WaveFrame[output.headers.size() * samples]{});
    if (!output.blocks || !open_device(rate)) {
        output.blocks.reset();
        return 0;
    }

    for (size_t i = 0; i < output.headers.size(); ++i) {
        // The first block may come back through the callback while the second is still being set
        // up.
        const SoundLock lock;
        output.headers[i] = {reinterpret_cast<BYTE*>(&output.blocks[i * samples]),
                             static_cast<DWORD>(samples * sizeof(WaveFrame)), 0};
        queue_block(output.device, output.headers[i]);
    }
    midiout_open_module(rate);
    output.rate = rate;
    output.latency_ms = latency_ms;
    return samples;
}

// Without the lock, since closing waits for a callback that may be waiting for it.
void hostsound_close() {
    if (!output.device) return;
    // Has to come first. As long as the callback requeues its blocks the device is never idle, and
    // waveOutClose fails while blocks are queued.
    retire_headers();

    OSVERSIONINFOW version{};
    GetVersionExW(&version);
    if (version.dwMajorVersion < 4) {
        waveOutPause(output.device);
        waveOutReset(output.device);
    }
    // Blocks still playing make the call fail, so it is repeated, with at most ten pauses of half
    // a second, or 5 seconds in all.
    for (int i = 0; i < close_attempts && waveOutClose(output.device) != MMSYSERR_NOERROR; ++i) Sleep(close_retry_ms);
    output.device = nullptr;
    output.blocks.reset();
}

uint32_t hostsound_mute(Mute reason) { return set_mute_mask(output.mute_mask | mute_bit(reason)); }
uint32_t hostsound_unmute(Mute reason) { return set_mute_mask(output.mute_mask & ~mute_bit(reason)); }

void hostsound_terminate() { midiout_close_module(); }

void hostsound_watchdog() {
    const DWORD now = GetTickCount();
    if (!output.device || now - output.last_watch < watchdog_interval_ms) return;
    output.last_watch = now;
    // has_played also clears the flag, so each check asks about the time since the one before.
    if (has_played() || ++output.stalls < stalls_before_reopening) return;

    // The stream goes on as it is, so the blocks must keep their size, and no reset will come to unmute them.
    const uint32_t mask = output.mute_mask;
    hostsound_close();
    hostsound_open(output.rate, output.latency_ms);
    set_mute_mask(mask);
    output.stalls = 0;
}

}  // namespace ovx
