// The 16 KB sound BIOS of a board. Its image is the user's to supply; without one, a stub keeps the place.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

inline constexpr uint32_t soundrom_usual_address = 0xCC000;

struct SoundRom {
    std::array<char, 24> file_name;  // empty for the stub
    uint32_t address;                // 0 without a ROM
};

inline SoundRom soundrom;

void soundrom_reset();

// Loads "sound<name>.rom", else "sound.rom", else the stub.
void soundrom_load(uint32_t address, const char* name);

// By jumper: 0-3 are the four places from C8000h on, and anything else disables the ROM.
void soundrom_select(uint32_t index, const char* name);

}  // namespace ovx
