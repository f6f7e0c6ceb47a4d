// Gravis Ultrasound patch files, and how the configuration wants one played.
#pragma once

#include <optional>
#include <string>

#include "synth/instrument.h"

namespace ovx {

struct SynthDefinition {
    enum class Envelope : uint8_t { where_it_fits, strip, keep };

    std::string patch_name{};              // empty: not defined
    std::optional<int32_t> amp_percent{};  // none: as loud as its peak allows
    std::optional<uint8_t> pan{};          // none: the patch's
    std::optional<uint8_t> note{};         // none: the note played
    Envelope envelope = Envelope::where_it_fits;
    bool strip_loop = false;
    bool strip_tail = false;
};

// None for a file that is no patch, or a damaged one.
std::optional<SynthInstrument> synthmod_read_patch(const char* path, const SynthDefinition& definition,
                                                   uint32_t output_rate);

}  // namespace ovx
