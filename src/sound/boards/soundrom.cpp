#include "sound/boards/soundrom.h"

#include <algorithm>

#include "common/sjis.h"
#include "cpu/memory.h"
#include "machine/config.h"

namespace ovx {
namespace {

constexpr uint32_t rom_size = 0x4000;
constexpr uint32_t first_address = 0xC8000;
constexpr uint32_t jumper_positions = 4;

// Programs find a sound BIOS by its table of interrupt vectors.
constexpr uint32_t vector_table = 0x2E00;
constexpr uint8_t stub[] = {
    0x01, 0x00, 0x00, 0x00,  // one entry:
    0xD2, 0x00, 0x08, 0x00,  // INT D2h, at offset 8,
    0xCB,                    // where there is a RETF
};

int soundrom_load_file(uint32_t address, const char* name) {
    SoundRom rom{{"sound"}, address};
    sjis_append(rom.file_name, name);
    sjis_append(rom.file_name, ".rom");
    if (!pccore_read_rom(rom.file_name.data(), guest_bytes(address, rom_size))) return 1;
    soundrom = rom;
    return 0;
}

}  // namespace

void soundrom_reset() { soundrom = {}; }

void soundrom_load(uint32_t address, const char* name) {
    if (soundrom_load_file(address, name) == 0 || soundrom_load_file(address, "") == 0) return;
    std::ranges::copy(stub, &guest_memory[address + vector_table]);
    soundrom = {{}, address};
}

void soundrom_select(uint32_t index, const char* name) {
    soundrom_reset();
    if (index < jumper_positions) soundrom_load(first_address + index * rom_size, name);
}

}  // namespace ovx
