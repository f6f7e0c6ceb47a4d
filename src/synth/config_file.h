// "timidity.cfg", which says what patch plays each program and each drum.
//
//   dir FOLDER...       searched before those named earlier; ${basedir} is the program's folder
//   source FILE...      more of the same
//   bank 0, drumset 0   which table the file's next lines define; other numbers have none
//   NUMBER PATCH [amp=PERCENT] [note=NOTE] [pan=left|center|right|-100..100] [keep=env|loop] [strip=env|loop|tail]
//
// Double quotes hold a word together, and '#' begins a comment. A line that makes no sense is skipped.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "synth/patch.h"

namespace ovx {

using SynthDefinitions = std::array<SynthDefinition, 128>;

struct SynthConfig {
    std::vector<std::string> folders;  // in the order of the search, each with its separator
    SynthDefinitions tones, drums;
};

// 0, or -1 when there is no configuration.
int synthmod_configure(SynthConfig& config);

// The name's path in the first folder that has it.
std::optional<std::string> synthmod_find_file(const SynthConfig& config, const std::string& name);

}  // namespace ovx
