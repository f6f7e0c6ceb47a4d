// The guest's way into the character generator. Ports A1h and A3h select a character and A5h a line and a half; port
// A9h then reads that byte, and A4000h-A4FFFh shows the whole glyph. User-defined characters can be written both ways.
#pragma once

#include <array>
#include <cstdint>

#include "machine/font_memory.h"

namespace ovx {

struct CgRegisters {
    uint32_t code;  // low byte: row, or a one-byte code; high byte: second byte, or 0
    uint32_t half;  // 0 or `font_offset::right_half`
    uint32_t line;
};
static_assert(sizeof(CgRegisters) == 12);

inline bool is_valid(const CgRegisters& r) {
    return r.code <= UINT16_MAX && (r.half == 0 || r.half == font_offset::right_half) && r.line < 32;
}

namespace cg_flag {
inline constexpr uint8_t writable = 0x01;
inline constexpr uint8_t glyph_written = 0x80;  // since the renderer last looked
}  // namespace cg_flag

// The glyphs that the window's even and odd addresses show, as offsets into `font_memory`.
struct CgWindow {
    uint32_t even, odd;
    uint8_t flags;
    std::array<uint8_t, 3> spare;
};
static_assert(sizeof(CgWindow) == 12);

inline bool is_valid(const CgWindow& w) {
    constexpr uint32_t last = font_offset::end - font_offset::glyph_size;
    return w.even <= last && w.odd <= last;
}

struct CgWindowState {
    CgRegisters registers;
    CgWindow window;
};

inline CgWindowState cgwin;

void cgwin_init();
void cgwin_reset();  // keeps the registers
void cgwin_bind();

}  // namespace ovx
