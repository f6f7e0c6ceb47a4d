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

// Outside video memory, areas differ only in where a byte lives.
using Locator = uint8_t& (*)(uint32_t linear);

struct Area : AreaHandlers {
    Locator source = nullptr;  // where reads come from, if reading is free of waits and effects
};

struct MemoryMap {
    std::array<Area, 32> areas;

    Area& operator[](uint32_t linear) { return areas[linear / area_size % areas.size()]; }
};

inline MemoryMap memory_map;

// An unbroken piece of host memory that reads just as the guest's memory does, seen from one of its bytes.
struct PlainMemory {
    const uint8_t* byte;
    uint32_t behind;
    uint32_t ahead;  // `byte` included; 0 where memory is not plain
};

// Good until the map, the ROM bank, the A20 line or an EMS window changes.
PlainMemory mem_plain_around(uint32_t linear);

// The layout at power-on.
void mem_reset_map();

}  // namespace ovx
