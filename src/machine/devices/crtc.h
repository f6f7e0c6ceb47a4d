// The text CRTC, which shapes the character rows (ports 70h-7Ah), and the graphic charger (GRCG, ports 7Ch and 7Eh),
// through which one write to graphics VRAM fills several planes with their tile bytes.
//
//   GRCG mode  x------- on    -x------ read-modify-write    ----xxxx planes left out
#pragma once

#include <array>
#include <cstdint>

#include "machine/settings.h"

namespace ovx {

// Five bits each.
struct CrtcRegisters {
    uint8_t pl;   // first line of a row; 16-31 stand for -16 to -1
    uint8_t bl;   // last line of a row
    uint8_t cl;   // glyph lines shown
    uint8_t ssl;  // lines by which the scroll region is moved up
    uint8_t sur;  // rows above the scroll region, negated
    uint8_t sdr;  // rows in the scroll region, less one
};
static_assert(sizeof(CrtcRegisters) == 6);

inline constexpr uint8_t crtc_register_mask = 0x1F;

inline bool is_valid(const CrtcRegisters& c) {
    return (c.pl | c.bl | c.cl | c.ssl | c.sur | c.sdr) <= crtc_register_mask;
}

struct GrcgState {
    uint32_t tile_index;  // the tile written next
    uint16_t spare1;
    uint8_t mode;
    uint8_t spare2;
    std::array<uint16_t, 4> tiles;  // each plane's byte, in both halves
    uint32_t drawing_mode;          // the `vram_mode::grcg_bits` that the GDC draws with
    GraphicCharger chip;
    std::array<uint8_t, 3> spare3;
};
static_assert(sizeof(GrcgState) == 24);

inline bool is_valid(const GrcgState& g) { return g.tile_index < g.tiles.size() && g.chip <= GraphicCharger::egc; }

inline CrtcRegisters crtc;
inline GrcgState grcg;

void crtc_reset();
void crtc_bind();

// The rows that suit the monitor, and the GRCG off.
void crtc_reset_registers();

}  // namespace ovx
