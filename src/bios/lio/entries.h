// What the LIO's entries share: its work area, and the canvas that follows from it.
#pragma once

#include <array>
#include <cstdint>

#include "bios/guest_record.h"
#include "cpu/state.h"

namespace ovx {

enum class LioResult : uint8_t { ok = 0, illegal_argument = 5 };

// In a parameter block: leave it as it is, or use the work area's colour.
inline constexpr uint8_t lio_default = 0xFF;

enum class LioMode : uint8_t { colour200, mono200, mono400, colour400 };

struct LioPoint {
    int16_t x, y;
};

// With all four edges inside.
struct LioRect {
    int16_t left, top, right, bottom;

    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// At DS:0620h. The guest can put anything there.
struct LioWorkArea {
    LioMode mode;
    uint8_t active_page;  // within its bank
    uint8_t shown_planes;
    uint8_t foreground, background;
    uint8_t reserved;
    std::array<uint8_t, 8> palette;
    LioRect view;
    uint8_t shown_bank, active_bank;
};
static_assert(sizeof(LioWorkArea) == 24);

// One call of the library.
struct LioCall {
    static constexpr uint8_t analog16 = 2;

    LioWorkArea work;
    uint8_t colour_mode;  // at DS:0A08h
    int64_t drawing_clocks;

    uint32_t plane_count() const { return colour_mode == analog16 ? 4 : 3; }
    uint32_t colour_count() const { return 1U << plane_count(); }
    uint8_t colour_or_foreground(uint8_t colour) const { return colour == lio_default ? work.foreground : colour; }
};

// Where a call draws. Any point inside `clip` lies inside the planes.
struct LioCanvas {
    static constexpr uint32_t line_bytes = 80;

    uint32_t bank;
    uint32_t first_plane, end_plane;
    uint32_t top_line;  // of the planes, at y = 0
    LioRect clip;

    uint32_t planes() const { return end_plane - first_plane; }
    uint32_t offset_of(int x, int y) const { return (top_line + y) * line_bytes + x / 8; }

    // Whether a colour has a dot in a plane. On a single plane, every colour but 0 has.
    bool is_lit(uint8_t colour, uint32_t plane) const { return planes() == 1 ? colour != 0 : colour >> plane & 1; }
};

LioCanvas lio_prepare(const LioCall& call);

template <class Block>
Block lio_parameters() {
    return bios_read_record<Block>(cpu.ds(), cpu.bx());
}

// These change the work area.
LioResult lio_init(LioCall& call);
LioResult lio_screen(LioCall& call);
LioResult lio_view(LioCall& call);
LioResult lio_color1(LioCall& call);
LioResult lio_color2(LioCall& call);

// Dots and figures.
LioResult lio_cls(LioCall& call);
LioResult lio_pset(LioCall& call);
LioResult lio_point(LioCall& call);
LioResult lio_line(LioCall& call);
LioResult lio_circle(LioCall& call);

// Images.
LioResult lio_get(LioCall& call);
LioResult lio_put(LioCall& call);
LioResult lio_put_kanji(LioCall& call);

}  // namespace ovx
