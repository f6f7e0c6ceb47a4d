#include "bios/rom_image.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "bios/disk.h"
#include "bios/lio/lio.h"
#include "common/bytes.h"
#include "machine/config.h"
#include "machine/devices/fdc.h"
#include "machine/devices/key_codes.h"

namespace ovx {
namespace {

using Rom = BiosRomImage;

constexpr std::string_view notice = "Orvalendrimatic PC-9801 built-in BIOS";
static_assert(notice.size() == 37);

constexpr std::array<uint8_t, 2> trap_and_far_return = {0x90, 0xCB};

// A row for each size code: MFM transfer, MFM format, FM transfer, FM format. Zeros where there is no such format.
constexpr FloppyParameterTable parameters_2hd = {{
    {{{0, 0x00}, {0, 0x00}, {26, 0x07}, {26, 0x1B}}},
    {{{26, 0x0E}, {26, 0x36}, {15, 0x0E}, {15, 0x2A}}},
    {{{15, 0x1B}, {15, 0x50}, {8, 0x1B}, {8, 0x3A}}},
    {{{8, 0x35}, {8, 0x74}, {0, 0x00}, {0, 0x00}}},
}};
constexpr FloppyParameterTable parameters_2dd = {{
    {{{0, 0x00}, {0, 0x00}, {16, 0x07}, {16, 0x1B}}},
    {{{16, 0x0E}, {16, 0x36}, {9, 0x0E}, {9, 0x2A}}},
    {{{9, 0x2A}, {9, 0x50}, {5, 0x1B}, {5, 0x3A}}},
    {{{5, 0x35}, {5, 0x74}, {0, 0x00}, {0, 0x00}}},
}};
constexpr FloppyParameterTable parameters_144 = {{{}, {}, {{{18, 0x1B}, {18, 0x54}}}, {}}};

template <class Bytes>
void place(uint32_t linear, const Bytes& bytes) {
    std::ranges::copy(bytes, &guest_memory[linear]);
}

void place_far_jump(uint32_t linear, uint16_t segment, uint16_t offset) {
    constexpr uint8_t opcode = 0xEA;
    place(linear, std::array{opcode, low_byte(offset), high_byte(offset), low_byte(segment), high_byte(segment)});
}

// Every drive starts with the same table.
void place_floppy_parameters(uint32_t pointers, uint32_t linear, const FloppyParameterTable& table) {
    place(linear, bytes_of(table));
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) {
        store_le<uint16_t>(&guest_memory[pointers + 2 * drive], Rom::offset_of(linear));
    }
}

// The machine has none of the hardware that a Plug and Play BIOS would go looking for.
void hide_plug_and_play() {
    constexpr uint32_t first_place = 0xF0000, alignment = 16;
    for (uint32_t linear = first_place; linear < address::high_memory; linear += alignment) {
        if (load_le<uint32_t>(&guest_memory[linear]) == four_cc("$PnP")) {
            store_le<uint32_t>(&guest_memory[linear], four_cc("nP$P"));
            return;
        }
    }
}

// Makes the even bytes of the area add up to zero, and the odd bytes too, by changing the two at an even offset.
void bios_fix_checksum(std::span<uint8_t> area, uint32_t fix_offset) {
    std::array<uint8_t, 2> sums{};
    for (size_t i = 0; i < area.size(); ++i) sums[i % 2] += area[i];
    area[fix_offset] -= sums[0];
    area[fix_offset + 1] -= sums[1];
}

void place_built_in_rom() {
    place(Rom::basic, rom_basic);
    if (!config.is_epson()) {
        place(Rom::notice, notice);
        place(Rom::fragment, rom_fragment);
    }
    bios_fix_checksum(guest_bytes(address::rom, address::lower_rom_size), Rom::lower_checksum - address::rom);
    lio_install_rom();
}

void place_bios() {
    place(Rom::entry, rom_entry);
    place(Rom::key_tables, rom_key_tables);
    guest_memory[Rom::key_tables + key_code::xfer] = settings.xfer_key_code;
    place_floppy_parameters(Rom::drive_pointers_2hd, Rom::parameters_2hd, parameters_2hd);
    place_floppy_parameters(Rom::drive_pointers_2dd, Rom::parameters_2dd, parameters_2dd);
    place_floppy_parameters(Rom::drive_pointers_144, Rom::parameters_144, parameters_144);
    place(Rom::boot_trap, trap_and_far_return);
    place(Rom::load_trap, trap_and_far_return);
    place_far_jump(Rom::reset_jump, Rom::segment, 0);
    bios_fix_checksum(guest_bytes(address::rom_traps, address::upper_rom_size),
                      Rom::upper_checksum - address::rom_traps);
}

// The initial test program learns the model from the entry that it is started at.
uint16_t itf_entry() {
    switch (config.model) {
        case Model::epson: return 4;
        case Model::vm: return 8;
        default: return 0;
    }
}

void build_second_bank() {
    const auto upper = guest_bytes(address::second_bank + address::rom_traps, address::upper_rom_size);
    std::ranges::fill(upper, 0);
    std::ranges::copy(rom_itf, upper.begin());
    place_far_jump(address::second_bank + Rom::reset_jump, Rom::itf_segment, itf_entry());
    place(address::rom_bank_copy, upper);
    place(address::second_bank + address::rom, guest_bytes(address::rom, address::lower_rom_size));
}

}  // namespace

void bios_build_rom() {
    if (pccore_read_rom("bios.rom", guest_bytes(address::rom, address::rom_size))) {
        config.rom_flags |= config_bit::external_bios;
        hide_plug_and_play();
    } else {
        place_built_in_rom();
    }
    place_bios();
    build_second_bank();

    // The only thing that the services remember outside guest memory.
    bios_fdd_unstable_reset();
}

void bios_resume() {
    if (!config.is_epson()) build_second_bank();
    bios_fdd_unstable_reset();
}

}  // namespace ovx
