/*
 * Plays six drum samples at the bidding of register writes. The samples are loaded into one shared
 * configuration, and binding gives them to a state's voices and joins those to the stream.
 * Register writes then start or stop voices, or change attenuations, from which all the levels are
 * worked out again. rhythm_init clears the samples and the volume, and a reset clears the voices,
 * so a state must be bound after either.
 */
#include "sound/chips/rhythm.h"

#include <cmath>
#include <utility>

#include "common/bytes.h"
#include "common/host_path.h"
#include "machine/config.h"
#include "sound/chips/opn.h"

namespace ovx {
namespace {

constexpr const char* file_names[rhythm_drum_count] = {"2608_bd.wav", "2608_sd.wav",  "2608_top.wav",
                                                       "2608_hh.wav", "2608_tom.wav", "2608_rim.wav"};
constexpr uint8_t dump = 0x80;
constexpr uint8_t total_level_bits = 0x3F, drum_level_bits = 0x1F;

struct RhythmConfig {
    uint32_t rate = 0;
    int32_t volume = 0;
    std::array<PcmSample, rhythm_drum_count> samples;
    bool files_sought = false;
    // Two attenuations add up to 63 + 31 = 94 at most, so 96 entries cover every sum.
    std::array<int32_t, 96> levels{};  // by attenuation
} rhythm_config;

void rhythm_load_samples() {
    // One search serves all later binds, whatever it found; after rhythm_retry_missing_files only
    // the drums still empty are tried.
    if (std::exchange(rhythm_config.files_sought, true)) return;
    for (size_t drum = 0; drum < rhythm_drum_count; ++drum) {
        if (!rhythm_config.samples[drum].empty()) continue;
        HostPath path;
        pccore_data_path(path, file_names[drum]);
        sound_load_wav(rhythm_config.samples[drum], path.data(), rhythm_config.rate);
    }
}

void rhythm_update_levels(RhythmState& state) {
    for (size_t drum = 0; drum < rhythm_drum_count; ++drum) {
        const int32_t level = rhythm_config.levels[state.total_attenuation + state.attenuation[drum]];
        state.drums.voices[drum].level = rhythm_config.volume * level >> 10;
    }
}

void strike(RhythmState& state, uint8_t keys) {
    for (size_t drum = 0; drum < rhythm_drum_count; ++drum) {
        // The dump bit turns a strike into a stop for the drums named: 01h starts drum 0, 81h
        // stops it.
        if (keys >> drum & 1) state.drums.voices[drum].key(!(keys & dump));
    }
}

}  // namespace

void rhythm_init(uint32_t rate) {
    rhythm_config = {};
    rhythm_config.rate = rate;
    for (uint32_t i = 0; i < rhythm_config.levels.size(); ++i) {
        // A step is about 0.45 dB, and 40 steps leave an eighth.
        rhythm_config.levels[i] = static_cast<int32_t>(32768 * std::pow(2, i * -0.07500000000000001));
    }
}

void rhythm_term() {
    // The voices are cleared before the samples that they play are released.
    rhythm_reset(rhythm);
    rhythm_config.samples = {};
}

// Voices keep their level until the next bind or level write.
void rhythm_set_volume(uint32_t volume) { rhythm_config.volume = static_cast<int32_t>(volume); }

void rhythm_reset(RhythmState& state) {
    const SoundLock lock;
    state = {};
}

void rhythm_retry_missing_files() { rhythm_config.files_sought = false; }

void rhythm_bind(RhythmState& state) {
    rhythm_load_samples();

    const SoundLock lock;
    for (size_t drum = 0; drum < rhythm_drum_count; ++drum) {
        state.drums.voices[drum].sample = rhythm_config.samples[drum].samples();
    }
    rhythm_update_levels(state);
    sound_add_stream<sound_pcmmix_callback>(state.drums);
}

void rhythm_write_reg(RhythmState& state, uint8_t reg, uint8_t value) {
    const SoundChange change;
    // Registers below 18h wrap round to large numbers, 12h to FAh, and so fail the drum test
    // below.
    const auto drum = static_cast<uint8_t>(reg - rhythm_reg::first_drum);
    if (reg == rhythm_reg::keys) {
        strike(state, value);
    } else if (reg == rhythm_reg::total_level) {
        state.total_attenuation = ~value & total_level_bits;
        rhythm_update_levels(state);
    } else if (drum < rhythm_drum_count) {
        set_bits(state.drums.voices[drum].flags, voice_flag::left, value & opn_side::left);
        set_bits(state.drums.voices[drum].flags, voice_flag::right, value & opn_side::right);
        state.attenuation[drum] = ~value & drum_level_bits;
        rhythm_update_levels(state);
    }
}

uint32_t rhythm_loaded_mask() {
    uint32_t mask = 0;
    for (size_t drum = 0; drum < rhythm_drum_count; ++drum) {
        set_bits(mask, 1 << drum, !rhythm_config.samples[drum].empty());
    }
    return mask;
}

}  // namespace ovx
