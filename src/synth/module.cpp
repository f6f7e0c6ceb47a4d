/*
 * Fills the tables of tones and drums from the definitions in the configuration, either all at
 * once or one by number. Both ways end in `load`, which reads a patch only into an empty slot, at
 * the module's output rate.
 */
#include "synth/module.h"

#include "common/host_path.h"
#include "common/sjis.h"
#include "synth/midi.h"

namespace ovx {
namespace {

std::optional<SynthInstrument> synthmod_load_patch(const SynthModule& module, const SynthDefinition& definition) {
    if (definition.patch_name.empty()) return std::nullopt;
    std::string name = definition.patch_name;
    hostfile_path_cut_extension(name.data());
    // The cut works on the buffer and cannot change the string's size, so the name is taken up to
    // its terminator through `c_str()`.
    const auto path = synthmod_find_file(module.config, name.c_str() + std::string(".pat"));
    return path ? synthmod_read_patch(path->c_str(), definition, module.rate) : std::nullopt;
}

int load(const SynthModule& module, const SynthDefinitions& definitions, SynthInstruments& instruments,
         uint32_t number) {
    // Drops the bank or set: 291, which is 256 + 35, gives 35.
    const uint32_t index = number & midi::data_mask;
    // A loaded instrument is never replaced, while one that failed leaves its slot empty and is
    // tried again at the next call.
    if (!instruments[index]) instruments[index] = synthmod_load_patch(module, definitions[index]);
    return instruments[index] ? 0 : -1;
}

// Fills a table of instruments from its table of definitions.
void synthmod_load_tables(const SynthModule& module, const SynthDefinitions& definitions,
                          SynthInstruments& instruments) {
    for (uint32_t number = 0; number < instruments.size(); ++number) load(module, definitions, instruments, number);
}

}  // namespace

ScopedSynthModule synthmod_create(uint32_t rate) {
    ScopedSynthModule module(new SynthModule{rate});
    // Reading a patch divides by the rate, so 0 is refused here.
    if (rate == 0 || synthmod_configure(module->config) != 0) return nullptr;
    return module;
}

void synthmod_destroy(SynthModule* module) { delete module; }

void synthmod_load_all(SynthModule& module) {
    synthmod_load_tables(module, module.config.tones, module.tones);
    synthmod_load_tables(module, module.config.drums, module.drums);
}

int synthmod_load_tone(SynthModule& module, uint32_t number) {
    return load(module, module.config.tones, module.tones, number);
}

int synthmod_load_drum(SynthModule& module, uint32_t number) {
    return load(module, module.config.drums, module.drums, number);
}

uint32_t synthmod_get_version(std::span<char> name) {
    sjis_copy(name, "SORVANEL 1.05");
    return 0x10500;
}

}  // namespace ovx
