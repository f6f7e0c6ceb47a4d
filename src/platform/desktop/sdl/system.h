// The handheld's screen, and what its system does in the background.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace ovx {

// Portrait, RGB565, without gaps between the rows.
struct FrameBuffer {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;

    // The user sees it in landscape, with its last row on the left.
    int landscape_width() const { return height; }
    int landscape_height() const { return width; }
    uint16_t& at_landscape(int x, int y) { return pixels[(height - 1 - x) * width + y]; }
};

inline FrameBuffer frame_buffer;

// Nothing tells the system that the program has drawn, so it looks whenever the program gives it the chance: it shows
// the frame buffer if that has changed, and passes on what other processes want. `idle_ms` is how long the program is
// about to sleep. Returns at once when it has only just run.
void system_run(DWORD idle_ms);

void show_frame_buffer();

}  // namespace ovx
