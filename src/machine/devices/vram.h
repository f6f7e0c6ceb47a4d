// Video memory as the CPU sees it: the access mode, which chooses between the plain planes, the GRCG and the EGC.
#pragma once

#include <cstdint>

#include "cpu/memory.h"

namespace ovx {

namespace vram_mode {
inline constexpr uint32_t bank = 0x01;
inline constexpr uint32_t egc = 0x02;  // in place of the GRCG, while that is on
inline constexpr uint32_t grcg_modify = 0x04;
inline constexpr uint32_t grcg_on = 0x08;
inline constexpr uint32_t fourth_plane = vram_mode_maps_plane_e;
inline constexpr uint32_t grcg_bits = grcg_on | grcg_modify;
}  // namespace vram_mode

struct VramAccessMode {
    uint32_t bits;
};
static_assert(sizeof(VramAccessMode) == 4);

inline bool is_valid(const VramAccessMode& mode) { return mode.bits < 2 * vram_mode::fourth_plane; }

inline VramAccessMode vram_access_mode;

void vramctl_reset();

// Replaces the bits of `mask` with those of `bits`, and maps the planes accordingly.
void vramctl_change(uint32_t mask, uint32_t bits);

// Both `display.access_bank` and the mode's bank bit.
void vramctl_set_access_bank(uint8_t bank);

}  // namespace ovx
