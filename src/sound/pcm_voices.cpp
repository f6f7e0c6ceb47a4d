/*
 * Turns a WAV image into mono samples at the output rate and adds playing voices to the sound
 * stream's mix. Decoding runs twice, first to count the samples and then to fill a buffer of that
 * size. A voice plays from the unplayed rest of its sample, which the mixer shortens as it goes
 * and refills for a loop.
 */
#include "sound/pcm_voices.h"

#include <algorithm>
#include <new>

#include "common/hostfile.h"
#include "sound/wav/reader.h"

namespace ovx {
namespace {

ScopedWavReader open_as_mono(std::span<const uint8_t> image, uint32_t rate) {
    ScopedWavReader reader = wavefile_open(image);
    // A refused output format gives the same empty reader as an unreadable image, so callers need
    // one test.
    if (reader && wavefile_set_output(*reader, rate, 1) != 0) reader.reset();
    return reader;
}

// Only decoding tells: a block may be cut short or faulty.
size_t count_samples(std::span<const uint8_t> image, uint32_t rate) {
    const ScopedWavReader reader = open_as_mono(image, rate);
    if (!reader) return 0;
    std::array<int16_t, 128> piece;
    size_t total = 0;
    while (const size_t count = wavefile_read(*reader, piece)) total += count;
    return total;
}

void mix_voice(PcmVoice& voice, std::span<MixFrame> mix) {
    const int32_t left = voice.flags & voice_flag::left ? voice.level : 0;
    const int32_t right = voice.flags & voice_flag::right ? voice.level : 0;

    while (!mix.empty() && !voice.rest.empty()) {
        const size_t count = std::min(mix.size(), voice.rest.size());
        for (size_t i = 0; i < count; ++i) {
            // Levels are fixed point with 4096 as unity: a sample of 1000 at level 2048 adds 1000
            // * 2048 >> 12 = 500.
            mix[i].left += voice.rest[i] * left >> voice_level_shift;
            mix[i].right += voice.rest[i] * right >> voice_level_shift;
        }
        mix = mix.subspan(count);
        voice.rest = voice.rest.subspan(count);
        // An empty sample leaves the rest empty, which ends the loop even when looping is on.
        if (voice.rest.empty() && voice.flags & voice_flag::loop) voice.start();
    }
}

}  // namespace

// From the C library, which answers a shortage with null; a count too large to number its bytes gets nothing either.
PcmSample::PcmSample(size_t count)
    : data_(static_cast<int16_t*>(count <= max_count ? std::malloc(count * sizeof(int16_t)) : nullptr)),
      count_(count) {}

int sound_decode_wav(PcmSample& sample, std::span<const uint8_t> image, uint32_t rate) {
    sample = PcmSample(count_samples(image, rate));
    const ScopedWavReader reader = open_as_mono(image, rate);
    if (!reader || !wavefile_read(*reader, sample.samples())) sample = {};
    return sample.empty();
}

int sound_load_wav(PcmSample& sample, const char* path, uint32_t rate) {
    // Emptied first, so that each early return leaves no old sound behind.
    sample = {};
    const ScopedFile file(hostfile_open_read(path));
    if (!file.is_open()) return 1;

    const uint32_t size = hostfile_get_size(file);
    const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
    if (!image) return 1;
    return sound_decode_wav(sample, {image.get(), hostfile_read(file, {image.get(), size})}, rate);
}

void sound_pcmmix_callback(PcmVoiceSet& set, std::span<MixFrame> mix) {
    for (PcmVoice& voice : set.voices) mix_voice(voice, mix);
}

}  // namespace ovx
