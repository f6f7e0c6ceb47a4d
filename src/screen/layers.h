// The renderer's pictures of the text and of the two graphics banks, one byte to a pixel. A graphics byte is a colour
// (0-15); a text byte is 0, or 16 x (colour + 1). So the two can be ORed into one palette index.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace ovx {

inline constexpr int layer_width = 640;
inline constexpr int layer_height = 480;

// Eight layer bytes, the leftmost in the low byte.
using PixelGroup = uint64_t;
inline constexpr int group_width = sizeof(PixelGroup);
inline constexpr int line_groups = layer_width / group_width;

// As on a 64-bit processor; in narrower ones a group is two words.
inline constexpr bool registers_hold_a_group = sizeof(uintptr_t) >= sizeof(PixelGroup);

constexpr PixelGroup all_pixels(uint8_t value) { return value * PixelGroup{0x0101'0101'0101'0101}; }

// What a lit pixel of text in a colour (0-7) holds.
constexpr uint8_t text_pixel(uint32_t colour) { return static_cast<uint8_t>(16 * (colour + 1)); }

// The builders and the output handle a line in whole groups, so a line is held as groups, and its bytes are seen
// through them.
struct LayerLine {
    std::array<PixelGroup, line_groups> groups;

    uint8_t* pixels() { return reinterpret_cast<uint8_t*>(groups.data()); }
    const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(groups.data()); }
    uint8_t& operator[](size_t x) { return pixels()[x]; }
    uint8_t operator[](size_t x) const { return pixels()[x]; }
};
using Layer = std::array<LayerLine, layer_height>;

alignas(64) inline Layer text_layer;
alignas(64) inline std::array<Layer, 2> graphics_layers;

// A line changes, and is drawn, in blocks of pixels. Bit i of a set stands for the block that starts at pixel 32 i.
using BlockSet = uint32_t;
inline constexpr int block_width = 32;
inline constexpr int block_groups = block_width / group_width;
inline constexpr int line_blocks = layer_width / block_width;
inline constexpr BlockSet whole_line = (BlockSet{1} << line_blocks) - 1;

constexpr BlockSet block_of(int x) { return BlockSet{1} << x / block_width; }

// The blocks that hold the pixels before `x`.
constexpr BlockSet blocks_before(int x) {
    return x >= layer_width ? whole_line : (BlockSet{1} << (x + block_width - 1) / block_width) - 1;
}

// Calls `run(first block, end block)` for each run of blocks in the set, from the left.
void for_each_run(BlockSet blocks, auto run) {
    while (blocks) {
        const int first = std::countr_zero(blocks), end = first + std::countr_one(blocks >> first);
        run(first, end);
        blocks &= ~((BlockSet{1} << end) - 1);
    }
}

// Why the blocks of a line must be drawn: a layer's builder changed them, or they are wanted whatever is shown.
namespace line_mark {
constexpr uint32_t graphics(uint32_t bank) { return bank; }
inline constexpr uint32_t text = 2;
inline constexpr uint32_t forced = 3;
}  // namespace line_mark

// By `line_mark`. The blocks of a hidden layer stay for when it is shown.
using DirtyLineMap = std::array<std::array<BlockSet, layer_height>, 4>;
alignas(16) inline DirtyLineMap dirty_blocks;

inline void mark_blocks(uint32_t mark, int y, BlockSet blocks) { dirty_blocks[mark][y] |= blocks; }

// Every block of the lines from `first`.
inline void mark_whole_lines(uint32_t mark, int first, int count) {
    std::fill_n(&dirty_blocks[mark][first], count, whole_line);
}

// The blocks of each text line that may have text pixels: in the others the line is blank.
alignas(16) inline std::array<BlockSet, layer_height> text_ink;

// The lines of a layer that its controller scans; the others are blank.
struct LineRange {
    int top, bottom;

    bool operator==(const LineRange&) const = default;
};

struct ScreenGeometry {
    LineRange text, graphics;
    int width, height;  // of the whole picture
};

inline ScreenGeometry screen_geometry;

// Every block of every line.
void screen_mark_lines(uint32_t mark);
void screen_mark_all_dirty();

void clear_lines(Layer& layer, LineRange lines);

// Both follow the controllers' SYNC parameters, and return whether anything changed.
bool screen_update_heights();
bool screen_update_text_width();

// The builders. Each redoes what `vram_dirty` marks, or everything, and marks the blocks it has changed.
void screen_draw_text(bool rebuild_all);
void screen_draw_text_wide(bool rebuild_all);
void screen_build_graphics(uint32_t bank, bool rebuild_all);

// In monochrome mode the planes only say which pixels are lit; the text attributes colour them. These read the marks
// of the text too, and leave those for the text builder.
void screen_draw_graphics_mono(uint32_t bank, bool rebuild_all);
void screen_draw_graphics_mono_wide(uint32_t bank, bool rebuild_all);

}  // namespace ovx
