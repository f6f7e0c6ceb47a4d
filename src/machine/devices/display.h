// What the display hardware tells the renderer: which banks are in use, and what has changed since it last looked.
// Whoever writes video memory marks it here.
#pragma once

#include <array>
#include <cstdint>

#include "common/bytes.h"
#include "cpu/memory.h"

namespace ovx {

inline constexpr uint32_t text_cells = 4096;

// The flags of the text layer and of the graphics layer. Text has only a bank 0.
namespace layer_flag {
constexpr uint8_t written(uint32_t bank) { return static_cast<uint8_t>(0x01 << bank); }  // see `vram_dirty` for where
constexpr uint8_t rebuild(uint32_t bank) { return static_cast<uint8_t>(0x04 << bank); }
inline constexpr uint8_t rebuild_text = rebuild(0);
inline constexpr uint8_t rebuild_all = rebuild(0) | rebuild(1);
inline constexpr uint8_t settings_changed = 0x40;
inline constexpr uint8_t shown = 0x80;
}  // namespace layer_flag

struct DisplayState {
    uint8_t access_bank;   // the graphics bank that is read and written
    uint8_t display_bank;  // the one that is shown
    uint8_t text_flags;
    uint8_t switches_writable;  // non-zero while the memory switches can be written
    uint8_t graphics_flags;
    uint8_t palette_changed;
    uint8_t mode2;  // a copy of the GDC's
};
static_assert(sizeof(DisplayState) == 7);

inline bool is_valid(const DisplayState& d) { return d.access_bank <= 1 && d.display_bank <= 1; }

inline DisplayState display;

namespace redraw {
inline constexpr uint8_t marked_lines = 0x01;
inline constexpr uint8_t all_lines = 0x02;
}  // namespace redraw

// What the next drawn frame must send to the host.
inline uint8_t screen_redraw_request;

struct VramDirtyMap {
    std::array<uint8_t, address::plane_size> graphics;  // by offset in the planes: `layer_flag::written` of each bank
    std::array<uint8_t, text_cells> text;
};

alignas(64) inline VramDirtyMap vram_dirty;

// Marks the byte, or the word, at an offset of a bank's planes.
template <class Word = uint8_t>
void vram_mark_graphics(uint32_t bank, uint32_t offset) {
    uint8_t* marks = &vram_dirty.graphics[offset];
    store_le<Word>(marks, static_cast<Word>(load_le<Word>(marks) | 0x0101U << bank));
    display.graphics_flags |= layer_flag::written(bank);
}

inline void vram_mark_text(uint32_t cell) {
    vram_dirty.text[cell] = 1;
    display.text_flags |= layer_flag::written(0);
}

// Plane 0-3 (blue, red, green, intensity) of a bank.
inline uint8_t* vram_plane(uint32_t bank, uint32_t plane) {
    return guest_memory.data() + address::planes[plane] + bank * address::second_bank;
}

// From a byte of the blue plane to its fellow in another.
constexpr uint32_t vram_plane_distance(uint32_t plane) { return address::planes[plane] - address::plane_b; }

}  // namespace ovx
