/*
 * Port handlers record the guest's choice of bank, and cpu.rom_bank carries it to the CPU's side.
 * The two bind functions split port 43Dh by model: necio_bind attaches it for NEC's models and
 * rombank_bind for the EPSON model, whose handler hands the codes 10h and 12h on to the NEC one.
 * On the EPSON model the copy commands also move images between the ROM, the second bank's RAM and
 * the backup.
 */
#include "machine/devices/rombank.h"

#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint16_t necio_port = 0x439;
constexpr std::array<uint16_t, 2> zero_ports = {0xC13, 0xC14};

// Written to port 43Fh.
constexpr uint8_t disable_switching = 0x40, enable_switching = 0x42;

// Written to port C07h. The first two commands answer to either of two codes.
namespace copy_command {
constexpr uint8_t backup_to_bank = 0x2A, backup_to_bank_too = 0x2B;
constexpr uint8_t rom_to_bank = 0x2C, rom_to_bank_too = 0x2D;
constexpr uint8_t rom_to_both = 0xA6;
constexpr uint8_t upper_rom_to_both = 0xE6;
}  // namespace copy_command

namespace bank_flag {
constexpr uint8_t switching_enabled = 0x01;
constexpr uint8_t ram_selected = 0x02;
}  // namespace bank_flag

// The EPSON model has two RAM images of the ROM area: the second bank, and a backup for it.
constexpr uint32_t bank_ram = address::second_bank + address::rom;
constexpr uint32_t backup_ram = 0x1C8000;

void copy(uint32_t from, uint32_t to, uint32_t size) { std::ranges::copy(guest_bytes(from, size), &guest_memory[to]); }

// The upper part is read from address::rom_bank_copy, not from behind the lower part at
// address::rom, but it lands right behind the lower part in the image.
void load_upper_rom(uint32_t image) {
    copy(address::rom_bank_copy, image + address::lower_rom_size, address::upper_rom_size);
}

void load_rom(uint32_t image) {
    copy(address::rom, image, address::lower_rom_size);
    load_upper_rom(image);
}

void necio_out_439(uint16_t, uint8_t value) { necio.port_439 = value; }

void necio_out_bank(uint16_t, uint8_t value) {
    if (value == rombank_select::second || value == rombank_select::first) {
        cpu.rom_bank = value == rombank_select::second;
    }
}

// Codes 10h and 12h bypass the enable bit and leave ram_selected alone. Codes 00h and 02h count
// only after 42h has gone to 43Fh: then 02h sets both ram_selected and cpu.rom_bank, and 00h
// clears both.
void rombank_out_bank(uint16_t port, uint8_t value) {
    if (value != rombank_select::rom && value != rombank_select::ram) return necio_out_bank(port, value);
    if (!(rombank.flags & bank_flag::switching_enabled)) return;
    set_bits(rombank.flags, bank_flag::ram_selected, value == rombank_select::ram);
    cpu.rom_bank = value == rombank_select::ram;
}

// Disabling keeps the bank that is selected: flags 03h become 02h, and cpu.rom_bank is not
// touched.
void rombank_out_enable(uint16_t, uint8_t value) {
    if (value == disable_switching || value == enable_switching) {
        set_bits(rombank.flags, bank_flag::switching_enabled, value == enable_switching);
    }
}

void rombank_out_copy(uint16_t, uint8_t value) {
    using namespace copy_command;
    switch (value) {
        case backup_to_bank:
        case backup_to_bank_too: copy(backup_ram, bank_ram, address::rom_size); break;
        case rom_to_bank:
        case rom_to_bank_too: load_rom(bank_ram); break;
        case rom_to_both: std::ranges::for_each(std::array{backup_ram, bank_ram}, load_rom); break;
        case upper_rom_to_both: std::ranges::for_each(std::array{backup_ram, bank_ram}, load_upper_rom); break;
        default: break;
    }
}

uint8_t rombank_in_shutdown_code(uint16_t) { return rombank.shutdown_code; }
uint8_t rombank_in_zero(uint16_t) { return 0; }

}  // namespace

void necio_reset() { necio.port_439 = 0xFF; }

void necio_bind() {
    ioport_attach_out(necio_port, necio_out_439);
    // Skipped on the EPSON model, so the outcome does not depend on which bind function runs
    // first.
    if (!config.is_epson()) ioport_attach_out(rombank_port::select, necio_out_bank);
}

void rombank_init() { rombank = {}; }
void rombank_reset() { rombank.shutdown_code = shutdown_code::real_mode; }

// The ROM is read from guest memory, which must be filled before this runs. Only the backup is
// rebuilt; the second bank's RAM is left as it stands.
void rombank_resume() {
    if (config.is_epson()) load_rom(backup_ram);
}

void rombank_bind() {
    if (!config.is_epson()) return;
    ioport_attach_out(rombank_port::select, rombank_out_bank);
    ioport_attach_out(rombank_port::enable, rombank_out_enable);
    ioport_attach_out(rombank_port::copy, rombank_out_copy);
    ioport_attach_in(rombank_port::shutdown_code, rombank_in_shutdown_code);
    for (const uint16_t port : zero_ports) ioport_attach_in(port, rombank_in_zero);
}

}  // namespace ovx
