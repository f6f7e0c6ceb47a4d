/*
 * Turns each head movement into a noise and a wait for the guest. A seek measures the distance
 * from the drive's last cylinder, keys a voice to match, and schedules an event that clears the
 * wait flag when it fires. The noise runs apart from that wait: it ends by the host's tick count,
 * in the tick function. Samples are loaded by the init function, so it must run before the bind,
 * which adds no stream when there are none.
 */
#include "disk/drive_noise.h"

#include <cstdlib>
#include <utility>

#include "machine/config.h"
#include "machine/host.h"
#include "sound/pcm_voices.h"

namespace ovx {

extern const std::span<const uint8_t> drive_seek_wav, drive_step_wav;

namespace {

constexpr uint8_t unknown_cylinder = 42;  // about the middle

constexpr uint32_t step_ms = 25, seek_ms_per_cylinder = 15;
constexpr uint32_t revolution_ms = 166, track_bytes = 8192;
constexpr uint32_t long_seek = 32;  // cylinders that cost a revolution

enum Voice : uint8_t { seek_voice, step_voice };

struct FddNoiseVoices {
    std::array<PcmSample, 2> samples;
    PcmVoiceSet mixer{};

    bool present() const { return !samples[seek_voice].empty() || !samples[step_voice].empty(); }
} noises;

// The volume is a percentage: 50 plays the voice at half of voice_unity_level.
void load_voice(Voice voice, std::span<const uint8_t> image, uint32_t rate, uint32_t flags) {
    sound_decode_wav(noises.samples[voice], image, rate);
    noises.mixer.voices[voice] = {
        noises.samples[voice].samples(), flags, settings.seek_volume * voice_unity_level / 100, {}};
}

void fddsound_voice(Voice voice, bool on) {
    const SoundChange change;
    noises.mixer.voices[voice].key(on);
}

// A click plays to its end.
void fddsound_stop() {
    if (std::exchange(fddsound.noise, FddNoise::none) == FddNoise::seek) fddsound_voice(seek_voice, false);
}

void make_noise(FddNoise noise, Voice voice, uint32_t milliseconds) {
    // A seek (100) cuts off a step (80), but a step during a seek, or a second noise of the same
    // kind, is dropped and leaves the deadline as it was.
    if (fddsound.noise >= noise) return;
    fddsound_stop();
    fddsound_voice(voice, true);
    fddsound.noise = noise;
    fddsound.deadline = timing_get_ticks() + milliseconds;
}

}  // namespace

void fddsound_init(uint32_t rate) {
    fddsound_term();
    if (settings.seek_volume == 0) return;
    load_voice(seek_voice, drive_seek_wav, rate, voice_flag::centre | voice_flag::loop);
    load_voice(step_voice, drive_step_wav, rate, voice_flag::centre);
}

void fddsound_term() {
    const SoundLock lock;
    noises = {};
}

void fddsound_bind() {
    if (noises.present()) sound_add_stream<sound_pcmmix_callback>(noises.mixer);
}

void fddsound_reset() {
    fddsound_stop();
    fddsound = {};
    // The first seek after a reset is measured from here: going to cylinder 0 counts as 42
    // cylinders, so 630 ms of noise and one extra revolution of waiting.
    fddsound.last_cylinder.fill(unknown_cylinder);
}

void fddsound_seek(uint8_t drive, uint8_t cylinder, uint32_t bytes) {
    const uint8_t from = std::exchange(fddsound.last_cylinder[drive % fddsound.last_cylinder.size()], cylinder);
    const auto distance = static_cast<uint32_t>(std::abs(cylinder - from));

    if (!settings.seek_sound) {
        if (bytes == 0) return;
        event_set(EventId::floppy_seek, static_cast<int32_t>(bytes * config.multiple), fddsound_seek_done, From::now);
    } else {
        // The wait is the share of a revolution that the bytes take, rounded down. 1024 bytes give
        // 20 ms, and a move of 40 cylinders adds 166, so 186 ms, while its noise lasts 600.
        uint32_t delay = bytes * revolution_ms / track_bytes;
        if (distance == 1) make_noise(FddNoise::step, step_voice, step_ms);
        if (distance > 1) make_noise(FddNoise::seek, seek_voice, distance * seek_ms_per_cylinder);
        if (distance >= long_seek) delay += revolution_ms;
        // A short move without data costs no time, so neither event nor wait flag is set.
        if (delay == 0) return;
        event_set_ms(EventId::floppy_seek, static_cast<int32_t>(delay), fddsound_seek_done, From::now);
    }
    fddsound.seek_wait = true;
}

void fddsound_tick(uint32_t ticks) {
    // The signed difference stays right when the tick count wraps: a deadline of 0xFFFFFFF0 and
    // ticks of 0x10 give 32, which is past.
    if (static_cast<int32_t>(ticks - fddsound.deadline) > 0) fddsound_stop();
}

void fddsound_cancel() {
    fddsound.seek_wait = false;
    event_remove(EventId::floppy_seek);
}

void fddsound_seek_done(EventItem& item) {
    if (item.fired()) fddsound.seek_wait = false;
}

}  // namespace ovx
