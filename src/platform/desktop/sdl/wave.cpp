// One device, which is SDL's default. Its thread is SDL's audio thread.
#include "platform/wave.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <span>

#include <SDL.h>

namespace ovx {
namespace {

// A whole number of milliseconds at every rate, so that drivers that sleep between pieces keep the pace.
constexpr Uint16 piece_samples = 441;

// Holds SDL's audio for as long as it lives. SDL counts the starts, so the short-lived one in
// waveOutGetNumDevs does not stop the audio of an open device. A copy would stop it once too
// often.
class AudioSystem {
public:
    AudioSystem() : started_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~AudioSystem() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool started() const { return started_; }

private:
    bool started_;
};

// The header and its data stay the caller's; `unplayed` shrinks from the front as the block is
// played.
struct QueuedBlock {
    WAVEHDR* header;
    std::span<const BYTE> unplayed;
};

}  // namespace

struct WaveOut {
    AudioSystem system;
    SDL_AudioDeviceID id = 0;
    WaveOutCallback callback = nullptr;
    void* instance = nullptr;

    // Never held during the callback, which takes the program's own lock.
    std::mutex queue_lock;
    std::array<QueuedBlock, 8> queue{};
    size_t queued = 0;
};

namespace {

// Plays from the first block into `piece`. Returns the block's header when that was its end.
WAVEHDR* play_first_block(WaveOut& device, std::span<BYTE>& piece) {
    const std::scoped_lock lock(device.queue_lock);
    if (device.queued == 0) return nullptr;

    auto& [header, unplayed] = device.queue.front();
    // A block may span several pieces, and a piece several blocks. Once the piece is full the
    // count is zero, so a next block with data left stays in the queue and ends the caller's loop.
    const size_t count = std::min(piece.size(), unplayed.size());
    std::copy_n(unplayed.begin(), count, piece.begin());
    piece = piece.subspan(count);
    unplayed = unplayed.subspan(count);
    if (!unplayed.empty()) return nullptr;

    WAVEHDR* const done = header;
    std::shift_left(device.queue.begin(), device.queue.end(), 1);
    --device.queued;
    return done;
}

// Runs on SDL's audio thread. With 1764 bytes to fill and 1000 left in the first block, it copies
// those, reports the block as done and takes 764 from the next. The callback may queue a new block
// with waveOutWrite, which then follows in the same piece without a gap. What remains is filled
// with zeros, which is silence in signed samples.
void fill_piece(void* context, Uint8* bytes, int size) {
    WaveOut& device = *static_cast<WaveOut*>(context);
    std::span piece(bytes, size);
    while (WAVEHDR* done = play_first_block(device, piece)) {
        device.callback(&device, WOM_DONE, device.instance, done, 0);
    }
    std::ranges::fill(piece, 0);
}

}  // namespace

UINT waveOutGetNumDevs() { return AudioSystem().started(); }

// SDL converts whatever the real device cannot play.
MMRESULT waveOutGetDevCaps(UINT device_id, WAVEOUTCAPS* caps, UINT) {
    if (device_id != 0) return MMSYSERR_BADDEVICEID;
    caps->dwFormats = WAVE_FORMAT_1S16 | WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, WaveOutCallback callback,
                     void* instance, DWORD) {
    if (device_id != 0) return MMSYSERR_BADDEVICEID;
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16) return WAVERR_BADFORMAT;

    auto opened = std::make_unique<WaveOut>();
    opened->callback = callback;
    opened->instance = instance;

    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format->nSamplesPerSec);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format->nChannels);
    wanted.samples = piece_samples;
    wanted.callback = fill_piece;
    wanted.userdata = opened.get();
    // The last zero allows SDL no change of format, so `fill_piece` gets to fill exactly what was
    // asked for.
    if (opened->system.started()) opened->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (opened->id == 0) return MMSYSERR_NODRIVER;

    // SDL opens a device paused. Until the first waveOutWrite it plays silence.
    SDL_PauseAudioDevice(opened->id, 0);
    *device = opened.release();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    // Closing waits for a running `fill_piece` to end, and only then may the device it uses be
    // deleted. Blocks still in the queue are not reported as done.
    SDL_CloseAudioDevice(device->id);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT, WAVEHDR* header, UINT) {
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT, WAVEHDR* header, UINT) {
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT) {
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    const std::scoped_lock lock(device->queue_lock);
    // The caller has to wait for a WOM_DONE before it can queue a ninth block.
    if (device->queued == device->queue.size()) return MMSYSERR_NOMEM;
    // Only pointers are queued, so the data must stay in place until the block is done or the
    // device is reset.
    device->queue[device->queued++] = {header, {header->lpData, header->dwBufferLength}};
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device) {
    SDL_PauseAudioDevice(device->id, 1);
    return MMSYSERR_NOERROR;
}

// Drops the blocks without a WOM_DONE. One that `fill_piece` has just taken out may still be
// reported afterwards, since the callback runs outside the lock.
MMRESULT waveOutReset(HWAVEOUT device) {
    const std::scoped_lock lock(device->queue_lock);
    device->queued = 0;
    return MMSYSERR_NOERROR;
}

}  // namespace ovx
