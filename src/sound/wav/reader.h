// Reads a RIFF/WAVE image in memory (PCM, Microsoft ADPCM or IMA ADPCM) as 16-bit samples at any rate.
//
// A decoder turns the data into frames a block at a time, and a converter turns those into the output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/owner.h"

namespace ovx {

struct WavReader;

// Fills the reader's block from its data, and returns the frames in it: 0 at the end.
using WavDecoder = uint32_t (*)(WavReader& reader);

// Uses up the reader's block or fills the output, and returns what is left of the output.
using WavConverter = std::span<int16_t> (*)(WavReader& reader, std::span<int16_t> output);

struct WavReader {
    // The file. Both spans point into its image.
    std::span<const uint8_t> data;          // not yet decoded
    std::span<const uint8_t> coefficients;  // of Microsoft ADPCM
    uint32_t rate, channels;
    uint32_t block_align, frames_per_block;
    uint32_t sample_bytes;  // once decoded: 1 is unsigned, 2 signed
    WavDecoder decode;

    std::unique_ptr<uint8_t[]> block;
    std::span<const uint8_t> frames;  // of the block, not yet converted

    // The converter's weights are in 4096ths of an output sample.
    WavConverter convert;
    int32_t ratio;  // the length of an input frame
    int32_t position;
    std::array<int32_t, 2> carried;  // for each output channel, from one input frame to the next
};

void wavefile_close(WavReader* reader);
using ScopedWavReader = Owner<WavReader, wavefile_close>;

// Null for an image that cannot be read. The output starts as the file's own rate and channels.
ScopedWavReader wavefile_open(std::span<const uint8_t> image);

// Returns 0, or 1 for a rate outside 8000-96000 Hz or more than two channels.
int wavefile_set_output(WavReader& reader, uint32_t rate, uint32_t channels);

// `output` is a whole number of frames. Returns the samples written: 0 at the end.
size_t wavefile_read(WavReader& reader, std::span<int16_t> output);

}  // namespace ovx
