// The renderer's pictures of the text and of the two graphics banks, one byte to a pixel. A graphics byte is a colour
// (0-15); a text byte is 0, or 16 x (colour + 1). So the two can be ORed into one palette index.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

inline constexpr int layer_width = 640;
inline constexpr int layer_height = 480;

using LayerLine = std::array<uint8_t, layer_width>;
using Layer = std::array<LayerLine, layer_height>;

alignas(64) inline Layer text_layer;
alignas(64) inline std::array<Layer, 2> graphics_layers;

// Why a line must be drawn.
namespace line_mark {
constexpr uint8_t graphics(uint32_t bank) { return static_cast<uint8_t>(1 << bank); }
inline constexpr uint8_t text = 0x04;
inline constexpr uint8_t forced = 0x80;
}  // namespace line_mark

using DirtyLineMap = std::array<uint8_t, layer_height>;
alignas(16) inline DirtyLineMap dirty_lines;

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

void screen_mark_lines(uint8_t marks);
void screen_mark_all_dirty();

void clear_lines(Layer& layer, LineRange lines);

// Both follow the controllers' SYNC parameters, and return whether anything changed.
bool screen_update_heights();
bool screen_update_text_width();

// The builders. Each redoes what `vram_dirty` marks, or everything, and marks the lines it has touched.
void screen_draw_text(bool rebuild_all);
void screen_draw_text_wide(bool rebuild_all);
void screen_build_graphics(uint32_t bank, bool rebuild_all);

// In monochrome mode the planes only say which pixels are lit; the text attributes colour them. These read the marks
// of the text too, and leave those for the text builder.
void screen_draw_graphics_mono(uint32_t bank, bool rebuild_all);
void screen_draw_graphics_mono_wide(uint32_t bank, bool rebuild_all);

}  // namespace ovx
