// machine/host.h for the machine without a window or a sound device: it draws into a frame buffer of its own, laid
// out as the 640x480 program's, and its wave output takes each block as soon as the stream has one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sound/stream.h"
#include "ui/screen_profile.h"

namespace ovx {

struct HeadlessHost {
    static constexpr Size frame_buffer = vga_profile.frame_buffer;  // portrait, as the handheld's
    std::array<uint16_t, frame_buffer.width * frame_buffer.height> pixels{};
    Size picture{frame_buffer.height, frame_buffer.width};  // as the renderer has last asked for it; all of it at first

    std::vector<WaveFrame> block;  // empty while the wave output is closed
};

inline HeadlessHost headless_host;

// After a frame, as the wave output's thread would between two of them.
void headless_take_sound();

}  // namespace ovx
