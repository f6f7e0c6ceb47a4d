// Guest memory, and the way host code reaches it as the CPU would: through the memory map, with its waits.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "cpu/state.h"

namespace ovx {

// Offsets into `GuestMemory`. Below `font` they are the guest's linear addresses.
namespace address {
inline constexpr uint32_t text_vram = 0x0A0000;
inline constexpr uint32_t text_attributes = 0x0A2000;
inline constexpr uint32_t memory_switches = 0x0A3FE2;  // eight bytes, four apart
inline constexpr uint32_t cg_window = 0x0A4000;
inline constexpr uint32_t plane_b = 0x0A8000;
inline constexpr uint32_t plane_r = 0x0B0000;
inline constexpr uint32_t plane_g = 0x0B8000;
inline constexpr uint32_t ems_frame = 0x0C0000;
inline constexpr uint32_t expansion = 0x0D0000;
inline constexpr uint32_t plane_e = 0x0E0000;
inline constexpr uint32_t rom = 0x0E8000;
inline constexpr uint32_t rom_traps = 0x0F8000;
inline constexpr uint32_t high_memory = 0x100000;
inline constexpr uint32_t high_memory_end = 0x110000;
inline constexpr uint32_t font = 0x110000;
inline constexpr uint32_t rom_bank_copy = 0x1C0000;  // the upper half of the second ROM bank

// Below these, an access goes straight to `GuestMemory`. Text VRAM can be read so, but writes must be noticed.
inline constexpr uint32_t direct_read_limit = cg_window;
inline constexpr uint32_t direct_write_limit = text_vram;

// Added to the address of a graphics plane or of the ROM area.
inline constexpr uint32_t second_bank = 0x100000;

inline constexpr uint32_t segment_size = 0x10000;
inline constexpr uint32_t plane_size = 0x8000;
inline constexpr uint32_t ems_page_size = 0x4000;
inline constexpr uint32_t lower_rom_size = rom_traps - rom, upper_rom_size = high_memory - rom_traps;
inline constexpr uint32_t rom_size = lower_rom_size + upper_rom_size;
inline constexpr std::array<uint32_t, 4> planes = {plane_b, plane_r, plane_g, plane_e};

// Memory switches count from 1, as in the machine's manual.
constexpr uint32_t memory_switch(uint32_t number) { return memory_switches + 4 * (number - 1); }
constexpr uint32_t ems_window(uint32_t window) { return ems_frame + window * ems_page_size; }

constexpr uint32_t linear(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 4) + offset; }
}  // namespace address

inline GuestMemory& guest_memory = cpu_and_memory.memory;

// The bytes themselves, without the map: no waits and no dirty marks.
inline std::span<uint8_t> guest_bytes(uint32_t offset, uint32_t size) {
    return std::span(guest_memory).subspan(offset, size);
}

// Also clears the processor, and puts the map into its power-on layout.
void mem_clear_all();

// Keeps the contents when the size stays. Always points the EMS windows at their own pages.
void mem_set_extended_size(uint32_t bytes);
void mem_free_extended();
void mem_map_ems_page(uint32_t window, uint32_t linear);

enum class RomAreaMap : uint8_t { nec, epson };
void mem_set_rom_area_map(RomAreaMap map);

// The low four bits choose the planes' handlers.
inline constexpr uint32_t vram_mode_maps_plane_e = 0x10;
void mem_set_vram_access_mode(uint32_t mode);

uint8_t mem_read8(uint32_t linear);
uint16_t mem_read16(uint32_t linear);
void mem_write8(uint32_t linear, uint8_t value);
void mem_write16(uint32_t linear, uint16_t value);

inline uint8_t mem_read8_seg(uint16_t segment, uint16_t offset) { return mem_read8(address::linear(segment, offset)); }
inline uint16_t mem_read16_seg(uint16_t segment, uint16_t offset) {
    return mem_read16(address::linear(segment, offset));
}
inline void mem_write8_seg(uint16_t segment, uint16_t offset, uint8_t value) {
    mem_write8(address::linear(segment, offset), value);
}
inline void mem_write16_seg(uint16_t segment, uint16_t offset, uint16_t value) {
    mem_write16(address::linear(segment, offset), value);
}

void mem_read_block_linear(uint32_t linear, std::span<uint8_t> buffer);
void mem_write_block_linear(uint32_t linear, std::span<const uint8_t> bytes);

// The offset wraps within the segment.
void mem_read_block_seg(uint16_t segment, uint16_t offset, std::span<uint8_t> buffer);
void mem_write_block_seg(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes);

}  // namespace ovx
