/*
 * Builds the machine's configuration from the settings, and finds and loads its data files.
 * pccore_config forces the clock, multiple and memory size into the ranges that is_valid accepts,
 * while pccore_read_rom gets its path from pccore_data_path.
 */
#include "machine/config.h"

#include <algorithm>

#include "common/hostfile.h"
#include "common/sjis.h"

namespace ovx {
namespace {

Model model_named(const char* name) {
    if (sjis_equal_nocase(name, "VM")) return Model::vm;
    if (sjis_equal_nocase(name, "EPSON")) return Model::epson;
    return Model::vx;
}

}  // namespace

void pccore_config() {
    // Any base clock is snapped to one of two, split at their midpoint.
    const bool is_8mhz_family = settings.base_clock < (base_clock_2mhz + base_clock_2_5mhz) / 2;

    config = {};
    config.model = model_named(settings.model.data());
    config.base_clock = is_8mhz_family ? base_clock_2mhz : base_clock_2_5mhz;
    config.clock_family = is_8mhz_family ? config_bit::family_8mhz : 0;
    config.multiple = std::clamp(settings.clock_multiple, 1U, max_clock_multiple);
    config.cpu_clock = config.base_clock * config.multiple;
    config.dip_switches = settings.dip_switches;
    // is_set reads config.dip_switches, so the switches must be stored before this line and the
    // V30 test below.
    config.device_flags = config.is_set(dip::sasi) ? config_bit::sasi_present : 0;
    // With the V30 switch on, extended memory stays at the 0 left by clearing config.
    if (!config.is_set(dip::v30)) {
        config.extended_memory_mb = std::min(settings.extended_memory_mb, max_extended_memory_mb);
    }
    config.sound_board = static_cast<uint32_t>(settings.sound_board);
    config.option_bits = config_bit::mpu98 | (settings.pc9861_enabled ? config_bit::pc9861 : 0);
}

void pccore_data_path(std::span<char> path, const char* name) {
    if (settings.bios_folder[0]) {
        hostfile_path_join(path, settings.bios_folder.data(), name);
    } else if (!sjis_copy(path, hostfile_program_path(name))) {
        path[0] = '\0';
    }
}

bool pccore_read_rom(const char* name, std::span<uint8_t> rom) {
    HostPath path;
    pccore_data_path(path, name);
    const ScopedFile file(hostfile_open_read(path.data()));
    return file.is_open() && hostfile_read_all(file, rom);
}

}  // namespace ovx
