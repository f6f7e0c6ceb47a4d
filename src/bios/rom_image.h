// The ROM area E8000h-FFFFFh and its second bank, built at every reset from "bios.rom" or from the code in rom/.
//
// The services are not x86 code. The ROM has a NOP at a fixed address for each, on which the CPU calls
// bios_trap_dispatch, and the instruction after the NOP returns to the guest.
#pragma once

#include <cstdint>
#include <span>

#include "cpu/memory.h"

namespace ovx {

// Where things lie, as linear addresses.
struct BiosRomImage {
    // Built-in ROM only.
    static constexpr uint16_t basic_segment = 0xE800;
    static constexpr uint32_t basic = 0xE8000;
    static constexpr uint32_t notice = 0xE8DD8;
    static constexpr uint32_t lower_checksum = 0xF31F0;
    static constexpr uint32_t fragment = 0xF538E;
    static constexpr uint32_t lio = 0xF9900;

    // Laid over a user's ROM too.
    static constexpr uint16_t segment = 0xFD80;
    static constexpr uint32_t entry = 0xFD800;
    static constexpr uint32_t vector_offsets = 0xFD840;
    static constexpr uint32_t disk_wait_trap = 0xFD8B4;
    static constexpr uint32_t key_tables = 0xFE600;
    static constexpr uint32_t parameters_144 = 0xFF180;
    static constexpr uint32_t drive_pointers_2hd = 0xFF2AF;
    static constexpr uint32_t parameters_2hd = 0xFF2B7;
    static constexpr uint32_t drive_pointers_2dd = 0xFF2D7;
    static constexpr uint32_t parameters_2dd = 0xFF2DF;
    static constexpr uint32_t drive_pointers_144 = 0xFFB61;
    static constexpr uint32_t boot_trap = 0xFFFE8;
    static constexpr uint32_t load_trap = 0xFFFEC;
    static constexpr uint32_t reset_jump = 0xFFFF0;
    static constexpr uint32_t upper_checksum = 0xFFFFE;

    // In the second bank.
    static constexpr uint16_t itf_segment = 0xF800;

    // Of an address in `segment`.
    static constexpr uint16_t offset_of(uint32_t linear) { return static_cast<uint16_t>(linear - entry); }
};

// rom/*.asm, as the build assembled them.
extern const std::span<const uint8_t> rom_basic, rom_entry, rom_fragment, rom_itf, rom_key_tables, rom_lio;

void bios_build_rom();

// After a state load, which may have changed the model. Only the EPSON model's second bank is in the file.
void bios_resume();

}  // namespace ovx
