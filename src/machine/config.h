// The machine as it was put together at the last reset.
#pragma once

#include <cstdint>
#include <span>

#include "machine/settings.h"

namespace ovx {

enum class Model : uint8_t { vm = 0x01, vx = 0x02, epson = 0x81 };

inline constexpr uint32_t max_clock_multiple = 32;
inline constexpr uint8_t max_extended_memory_mb = 13;

namespace config_bit {
inline constexpr uint8_t family_8mhz = 0x20;    // clock_family
inline constexpr uint8_t sasi_present = 0x04;   // device_flags
inline constexpr uint8_t external_bios = 0x01;  // rom_flags
inline constexpr uint32_t pc9861 = 0x01;        // option_bits
inline constexpr uint32_t mpu98 = 0x02;
}  // namespace config_bit

struct PcCoreConfig {
    uint32_t base_clock;
    uint32_t multiple;
    uint8_t clock_family;
    Model model;
    uint8_t device_flags;
    uint8_t extended_memory_mb;
    DipSwitches dip_switches;
    uint8_t rom_flags;
    uint32_t sound_board;  // a SoundBoardType
    uint32_t option_bits;
    uint32_t cpu_clock;

    bool is_8mhz_family() const { return clock_family & config_bit::family_8mhz; }
    bool is_set(DipSwitch dip_switch) const { return dip_switch.in(dip_switches); }
    bool is_epson() const { return model == Model::epson; }
};
static_assert(sizeof(PcCoreConfig) == 28);

inline bool is_valid(const PcCoreConfig& c) {
    return (c.base_clock == base_clock_2mhz || c.base_clock == base_clock_2_5mhz) && c.multiple >= 1 &&
           c.multiple <= max_clock_multiple && c.cpu_clock == c.base_clock * c.multiple &&
           (c.model == Model::vm || c.model == Model::vx || c.model == Model::epson) &&
           c.extended_memory_mb <= max_extended_memory_mb && c.sound_board <= UINT8_MAX;
}

inline PcCoreConfig config;

// Rebuilds `config` from the settings.
void pccore_config();

// The path of a ROM, sample or key-map file: in the BIOS folder when one is set, else in the program folder.
// A path that does not fit comes back empty.
void pccore_data_path(std::span<char> path, const char* name);
// Fills `rom` from the start of such a file. False when the file is missing or too short.
bool pccore_read_rom(const char* name, std::span<uint8_t> rom);

}  // namespace ovx
