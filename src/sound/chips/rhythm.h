// The OPNA's six drums. The chip has them in its ROM; here they come from WAV files that the user supplies, and a
// drum without a file is silent.
//
//   10h  d-kk kkkk  dump, keys     11h  --tt tttt  total level     18h-1Dh  lr-i iiii  sides, level of one drum
#pragma once

#include <array>
#include <cstdint>

#include "sound/pcm_voices.h"

namespace ovx {

inline constexpr uint8_t rhythm_drum_count = 6;

namespace rhythm_reg {
inline constexpr uint8_t keys = 0x10;
inline constexpr uint8_t total_level = 0x11;
inline constexpr uint8_t first_drum = 0x18;
}  // namespace rhythm_reg

inline constexpr uint8_t rhythm_dump_all = 0xFF;

struct RhythmState {
    PcmVoiceSet drums;
    uint8_t total_attenuation;
    std::array<uint8_t, rhythm_drum_count> attenuation;
};

inline RhythmState rhythm;

// With the sound stream.
void rhythm_init(uint32_t rate);
void rhythm_term();
void rhythm_set_volume(uint32_t volume);

void rhythm_reset(RhythmState& state);

// Files that were not found are sought again only after this. A state load would spend half of its time on them.
void rhythm_retry_missing_files();

// Loads the files that are still missing, and joins the stream.
void rhythm_bind(RhythmState& state);

void rhythm_write_reg(RhythmState& state, uint8_t reg, uint8_t value);

// Bit n: drum n has its sample.
uint32_t rhythm_loaded_mask();

}  // namespace ovx
