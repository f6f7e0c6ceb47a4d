// The block decoders of the WAV reader.
#pragma once

#include "sound/wav/reader.h"

namespace ovx {

// The bytes that each channel has at the start of a block.
inline constexpr uint32_t msadpcm_header_size = 7;
inline constexpr uint32_t imaadpcm_header_size = 4;

// A header holds two frames, and a byte two samples.
constexpr uint32_t msadpcm_frames(uint32_t block_bytes, uint32_t channels) {
    return 2 + (block_bytes - msadpcm_header_size * channels) * 2 / channels;
}

uint32_t wavefile_decode_pcm(WavReader& reader);
uint32_t wavefile_decode_msadpcm(WavReader& reader);
uint32_t wavefile_decode_imaadpcm(WavReader& reader);

}  // namespace ovx
