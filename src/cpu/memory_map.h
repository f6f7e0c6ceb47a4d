// Who answers each 32 KB area of the first megabyte. Main memory never comes here.
//
//   00000h  main memory; through the map only as 100000h-10FFFFh, where the A20 line decides
//   A0000h  text VRAM, character-generator window
//   A8000h  graphics planes B, R, G
//   C0000h  EMS page frame
//   D0000h  expansion ROMs; RAM on the EPSON model
//   E0000h  graphics plane E, while the 16-colour mode is on
//   E8000h  ROM, with a second bank
#pragma once

#include <array>
#include <cstdint>

#include "cpu/bus.h"

namespace ovx {

inline constexpr uint32_t area_size = 0x8000;
inline constexpr uint32_t ems_page_size = 0x4000;

struct MemoryMap {
    std::array<AreaHandlers, 32> areas;

    AreaHandlers& operator[](uint32_t linear) { return areas[linear / area_size % areas.size()]; }
};

inline MemoryMap memory_map;

// The layout at power-on.
void mem_reset_map();

}  // namespace ovx
