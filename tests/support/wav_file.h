// Sounds and WAV files made to measure.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "common/bytes.h"
#include "support/bytes.h"

namespace ovx {

// The product is cut towards zero, and the amplitude must stay within 32767 to fit a sample.
inline std::vector<int16_t> sine_wave(double rate, double hertz, double amplitude, int count) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
    }
    return samples;
}

// 16-bit mono.
inline Bytes pcm_wav(uint32_t rate, const std::vector<int16_t>& samples) {
    const auto size = static_cast<uint32_t>(2 * samples.size());
    // The header goes out as 32-bit little-endian words, two of which hold a pair of 16-bit
    // fields: 1 | 1 << 16 is PCM with one channel, and 2 | 16 << 16 is 2 bytes a frame at 16 bits.
    // The RIFF size leaves out the first 8 of the 44 bytes: 36 + size.
    const uint32_t header[] = {
        four_cc("RIFF"), 36 + size, four_cc("WAVE"), four_cc("fmt "), 16, 1 | 1 << 16, rate, 2 * rate, 2 | 16 << 16,
        four_cc("data"), size};
    Bytes file(sizeof header + size);
    std::memcpy(file.data(), header, sizeof header);
    std::memcpy(file.data() + sizeof header, samples.data(), size);
    return file;
}

}  // namespace ovx
