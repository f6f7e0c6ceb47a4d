/*
 * Each decoder takes one block off the front of reader.data, writes it to reader.block as
 * interleaved frames and returns how many there are, with 0 for the end. PCM is copied as it is;
 * the two ADPCM kinds become 16-bit samples through a small predictor state for each channel,
 * which is loaded anew from every block's header. The block buffer must have room for
 * frames_per_block frames.
 */
#include "sound/wav/decoders.h"

#include <algorithm>
#include <utility>

#include "common/bytes.h"
#include "common/saturate.h"

namespace ovx {
namespace {

// Up to `size` bytes off the front of the data.
std::span<const uint8_t> take(WavReader& reader, size_t size) {
    // At the end of the data the result is short or empty, and callers tell the end by its size.
    const auto bytes = reader.data.first(std::min(size, reader.data.size()));
    reader.data = reader.data.subspan(bytes.size());
    return bytes;
}

void put(WavReader& reader, size_t frame, size_t channel, int16_t sample) {
    // Stored in little-endian order, because the converters read the block back with load_le.
    store_le<int16_t>(&reader.block[(frame * reader.channels + channel) * sizeof sample], sample);
}

struct MsAdpcmChannel {
    // 64 bits wide, since the sum of two products of 16-bit values can reach 2^31.
    int64_t coefficient1, coefficient2;
    int32_t delta;
    int16_t sample1, sample2;

    int16_t decode(uint8_t code) {
        constexpr int32_t adaptation[] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
        // The floor keeps delta from reaching 0, where no factor could raise it again. The ceiling
        // keeps 768 * delta within an int32_t.
        constexpr int32_t min_delta = 16, max_delta = INT32_MAX / 768;

        const int64_t prediction = (sample1 * coefficient1 + sample2 * coefficient2) >> 8;
        // Codes 8 to 15 stand for -8 to -1. This step uses the old delta: with a prediction of 100
        // and a delta of 16, code 9 gives 100 - 7 * 16 = -12, and only then does delta become 614
        // * 16 >> 8 = 38.
        sample2 = std::exchange(sample1, saturate16(prediction + (code < 8 ? code : code - 16) * delta));
        delta = std::clamp(adaptation[code] * delta >> 8, min_delta, max_delta);
        return sample1;
    }
};

struct ImaAdpcmChannel {
    static constexpr int16_t steps[] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static constexpr int last_index = std::size(steps) - 1;

    int16_t sample;
    int index;

    int16_t decode(uint8_t code) {
        constexpr int index_change[] = {-1, -1, -1, -1, 2, 4, 6, 8};
        const int magnitude = code & 7;
        // Uses the step from before the index moves. At index 0 the step is 7, so magnitude 7
        // gives 7 * 15 >> 3 = 13, and the index goes to 8 for the next code.
        const int32_t difference = steps[index] * (2 * magnitude + 1) >> 3;
        index = std::clamp(index + index_change[magnitude], 0, last_index);
        return sample = saturate16(code & 8 ? sample - difference : sample + difference);
    }
};

}  // namespace

uint32_t wavefile_decode_pcm(WavReader& reader) {
    const auto bytes = take(reader, reader.frames_per_block * reader.block_align);
    std::ranges::copy(bytes, reader.block.get());
    // A partial frame at the end is copied but not counted: 10 bytes with a block_align of 4 make
    // 2 frames.
    return static_cast<uint32_t>(bytes.size()) / reader.block_align;
}

// The header has each of its four fields for one channel after the other. A short last block is decoded as it is.
uint32_t wavefile_decode_msadpcm(WavReader& reader) {
    const uint32_t channels = reader.channels;
    const auto bytes = take(reader, reader.block_align);
    if (bytes.size() < msadpcm_header_size * channels) return 0;

    std::array<MsAdpcmChannel, 2> states{};
    for (uint32_t channel = 0; channel < channels; ++channel) {
        const auto field = [&](uint32_t n) {
            // The selector bytes of all channels come first, then the 16-bit fields. In stereo,
            // field(1) of channel 1 is at 2 + 2 * (2 + 1) = 8.
            return load_le<int16_t>(&bytes[channels + 2 * (n * channels + channel)]);
        };
        const size_t pair = bytes[channel] * 2 * sizeof(int16_t);
        if (pair >= reader.coefficients.size()) {
            // A selector beyond the table ends the whole stream, because no data is left for the
            // next call.
            reader.data = {};
            return 0;
        }
        states[channel] = {load_le<int16_t>(&reader.coefficients[pair]),
                           load_le<int16_t>(&reader.coefficients[pair + 2]), field(0), field(1), field(2)};
        // sample2 is the older of the two, so it is played first.
        put(reader, 0, channel, states[channel].sample2);
        put(reader, 1, channel, states[channel].sample1);
    }

    const auto codes = bytes.subspan(msadpcm_header_size * channels);
    for (size_t i = 0; i < 2 * codes.size(); ++i) {
        // The high half of a byte comes first. In stereo it is the left sample and the low half
        // the right one; in mono they are two successive frames.
        const uint8_t code = i % 2 ? codes[i / 2] & 15 : codes[i / 2] >> 4;
        put(reader, 2 + i / channels, i % channels, states[i % channels].decode(code));
    }
    return msadpcm_frames(static_cast<uint32_t>(bytes.size()), channels);
}

// The channels take turns with four bytes each: first a header, then eight codes at a time.
uint32_t wavefile_decode_imaadpcm(WavReader& reader) {
    const auto bytes = take(reader, reader.block_align);
    if (bytes.size() < reader.block_align) return 0;

    for (uint32_t channel = 0; channel < reader.channels; ++channel) {
        const auto turn = [&](uint32_t n) { return &bytes[(n * reader.channels + channel) * imaadpcm_header_size]; };
        const uint8_t index = turn(0)[2];
        // The index comes from the data and is used on the step table, so one above 88 is replaced
        // by 0.
        ImaAdpcmChannel state{load_le<int16_t>(turn(0)), index <= ImaAdpcmChannel::last_index ? index : 0};
        put(reader, 0, channel, state.sample);

        for (uint32_t i = 0; i + 1 < reader.frames_per_block; ++i) {
            // Codes run from the lowest four bits up. Code 9 is in turn 2, shifted down by 4.
            put(reader, 1 + i, channel, state.decode(load_le<uint32_t>(turn(1 + i / 8)) >> 4 * (i % 8) & 15));
        }
    }
    return reader.frames_per_block;
}

}  // namespace ovx
