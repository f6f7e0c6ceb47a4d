// The instruments of the SORVANEL synthesizer, prepared for one output rate: a bank of tones and a set of drums,
// which "timidity.cfg" defines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "common/owner.h"
#include "synth/config_file.h"

namespace ovx {

// By program for tones, by note for drums.
using SynthInstruments = std::array<std::optional<SynthInstrument>, 128>;

struct SynthModule {
    uint32_t rate;
    SynthConfig config{};
    SynthInstruments tones{}, drums{};
};

// No engine may play on the module afterwards.
void synthmod_destroy(SynthModule* module);
using ScopedSynthModule = Owner<SynthModule, synthmod_destroy>;

// Reads the configuration, and loads nothing yet. Null when there is none.
ScopedSynthModule synthmod_create(uint32_t rate);

// An instrument that cannot be loaded stays silent.
void synthmod_load_all(SynthModule& module);

// The number is bank x 256 + program, or set x 256 + note; bank and set 0 stand in for all others. 0, or -1 on failure.
int synthmod_load_tone(SynthModule& module, uint32_t number);
int synthmod_load_drum(SynthModule& module, uint32_t number);

// Copies the name with the version, and returns the version.
uint32_t synthmod_get_version(std::span<char> name);

}  // namespace ovx
