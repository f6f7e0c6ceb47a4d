// The output routines, which send marked lines of the layers through the host palette to the display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/host.h"
#include "screen/layers.h"

namespace ovx {

struct ScreenDrawContext {
    const Layer* layer;  // the graphics when both layers are shown, else the one that is
    uint8_t* pixels;
    ptrdiff_t x_step, y_step;
    int width;
    int line;                                   // the next to be drawn
    std::array<BlockSet, layer_height> blocks;  // to be drawn, none of them beyond the width
};

// Draws the marked lines before `end`. A frame may be drawn in several bands, each starting on an even line.
using OutputRoutine = void (*)(ScreenDrawContext& context, int end);

enum class LineMode : uint8_t {
    normal,
    lines200,         // odd lines have only text
    lines200_dimmed,  // odd lines repeat the graphics, darker
    doubled,          // every layer line fills two of the display
};

// By `LineMode`, and then by the layers shown: none, text, graphics, both. The routines suit the pixels of `lock`.
using ScreenOutputTable = std::array<std::array<OutputRoutine, 4>, 4>;
const ScreenOutputTable& screen_output_table(const DisplayLock& lock);

// Draws the marked lines, or all of them, and returns the `redraw` bits for the next frame.
uint8_t screen_draw(bool force);

}  // namespace ovx
