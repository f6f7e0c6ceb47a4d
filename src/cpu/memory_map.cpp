/*
 * Fills `memory_map` with the handlers that answer each 32 KB area. Outside video memory they are
 * built at compile time from locators, functions that turn a linear address into a reference to
 * its byte. A locator looks at the A20 mask, the ROM bank or the EMS windows on each access, so
 * switching those needs no remapping. `mem_reset_map` lays out everything and ends with the two
 * setters, which replace only the graphics planes or the ROM area.
 */
#include "cpu/memory_map.h"

#include "common/bytes.h"
#include "cpu/memory.h"
#include "cpu/state.h"

namespace ovx {
namespace {

uint8_t& in_place(uint32_t linear) { return guest_memory[linear]; }
uint8_t& behind_a20_gate(uint32_t linear) { return guest_memory[linear & cpu.address_mask]; }
uint8_t& in_rom_bank(uint32_t linear) { return guest_memory[cpu.rom_bank ? linear + address::second_bank : linear]; }
// For C4000h the division gives 31h, and 31h % 4 is window 1. The remainder is the offset within
// its page.
uint8_t& in_ems_page(uint32_t linear) {
    return cpu.ems_window[linear / address::ems_page_size % cpu.ems_window.size()][linear % address::ems_page_size];
}

constexpr AreaHandlers absent = {
    .read8 = [](uint32_t) -> uint8_t { return 0xFF; },
    .write8 = [](uint32_t, uint8_t) {},
    .read16 = [](uint32_t) -> uint16_t { return 0xFFFF; },
    .write16 = [](uint32_t, uint16_t) {},
};

// A word is located byte by byte, since its halves can lie in different pages: at C3FFFh the low
// byte belongs to window 0 and the high byte to window 1.
template <Locator source, Locator destination>
constexpr AreaHandlers located = {
    .read8 = [](uint32_t linear) { return source(linear); },
    .write8 = [](uint32_t linear, uint8_t value) { destination(linear) = value; },
    .read16 = [](uint32_t linear) { return make_word(source(linear), source(linear + 1)); },
    .write16 =
        [](uint32_t linear, uint16_t value) {
            destination(linear) = low_byte(value);
            destination(linear + 1) = high_byte(value);
        },
};

template <Locator source, Locator destination = source>
constexpr Area ram = {located<source, destination>, source};

template <Locator source>
constexpr Area rom = {{ram<source>.read8, absent.write8, ram<source>.read16, absent.write16}, source};

struct RomAreaLayout {
    Area expansion;  // D0000h-DFFFFh
    Area lower_rom;  // E8000h-F7FFFh
    Area upper_rom;  // F8000h-FFFFFh
};

using RomAreaMapTable = std::array<RomAreaLayout, 2>;

// The EPSON model has RAM under its ROM, which takes the writes whichever bank is being read.
constexpr RomAreaMapTable rom_area_maps = {{
    {rom<in_place>, rom<in_place>, rom<in_rom_bank>},
    {ram<in_place>, ram<in_rom_bank, in_place>, ram<in_rom_bank, in_place>},
}};

// Areas are replaced whole, so both ends have to lie on 32 KB boundaries.
void map_range(uint32_t first, uint32_t end, const Area& area) {
    for (uint32_t linear = first; linear < end; linear += area_size) memory_map[linear] = area;
}

}  // namespace

void mem_reset_map() {
    map_range(0, address::text_vram, ram<in_place>);
    // 100000h / 8000h is 32, which wraps to area 0. This therefore overwrites the first two areas
    // set above, and has to come after them.
    map_range(address::high_memory, address::high_memory_end, ram<behind_a20_gate>);
    map_range(address::text_vram, address::plane_b, {text_vram_handlers()});
    map_range(address::ems_frame, address::expansion, ram<in_ems_page>);
    mem_set_vram_access_mode(vram_mode_maps_plane_e);
    mem_set_rom_area_map(RomAreaMap::nec);
}

void mem_set_rom_area_map(RomAreaMap map) {
    const RomAreaLayout& layout = rom_area_maps[map == RomAreaMap::epson];
    // Plane E lies between this range and the next, and keeps its handlers.
    map_range(address::expansion, address::plane_e, layout.expansion);
    map_range(address::rom, address::rom_traps, layout.lower_rom);
    map_range(address::rom_traps, address::high_memory, layout.upper_rom);
}

void mem_set_vram_access_mode(uint32_t mode) {
    const AreaHandlers& planes = graphics_vram_handlers(mode % vram_mode_maps_plane_e);
    map_range(address::plane_b, address::ems_frame, {planes});
    // Mode 10h gives handler set 0 with plane E present; mode 00h gives the same set, but E0000h
    // then reads as FFh and ignores writes.
    memory_map[address::plane_e] = {mode & vram_mode_maps_plane_e ? planes : absent};
}

}  // namespace ovx
