// Recorded sounds: samples decoded at the output rate, and a small mixer that plays them once or in a loop.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "sound/stream.h"

namespace ovx {

// Mono.
class PcmSample {
public:
    PcmSample() = default;

    // Stays empty when memory is short.
    explicit PcmSample(size_t count);

    std::span<int16_t> samples() const { return {data_.get(), data_ ? count_ : 0}; }
    bool empty() const { return samples().empty(); }

private:
    static constexpr size_t max_count = PTRDIFF_MAX / sizeof(int16_t);

    struct Release {
        void operator()(int16_t* samples) const { std::free(samples); }
    };
    std::unique_ptr<int16_t[], Release> data_;
    size_t count_ = 0;
};

// Both return 0, or 1 and leave the sample empty.
int sound_decode_wav(PcmSample& sample, std::span<const uint8_t> image, uint32_t rate);
int sound_load_wav(PcmSample& sample, const char* path, uint32_t rate);

namespace voice_flag {
inline constexpr uint32_t left = 0x1;
inline constexpr uint32_t right = 0x2;
inline constexpr uint32_t centre = left | right;
inline constexpr uint32_t loop = 0x4;
}  // namespace voice_flag

inline constexpr int voice_level_shift = 12;
inline constexpr int32_t voice_unity_level = 1 << voice_level_shift;

struct PcmVoice {
    std::span<const int16_t> sample;
    uint32_t flags;
    int32_t level;
    std::span<const int16_t> rest;  // still to be played; empty while the voice is silent

    void start() { rest = sample; }
    void key(bool on) { rest = sample.first(on ? sample.size() : 0); }
};

struct PcmVoiceSet {
    std::array<PcmVoice, 6> voices;
};

void sound_pcmmix_callback(PcmVoiceSet& set, std::span<MixFrame> mix);

}  // namespace ovx
