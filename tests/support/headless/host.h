// machine/host.h without a window: the screen is an array, and the clocks stand still until they are moved.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host.h"

namespace ovx {

struct HeadlessHost {
    static constexpr int screen_width = 640, screen_height = 480;

    std::vector<uint16_t> screen = std::vector<uint16_t>(screen_width * screen_height);
    int width = screen_width, height = screen_height;  // as the renderer last asked
    bool rotated = false;  // the frame buffer is upright and the picture lies on its side, as on a handheld

    // Instead, the pixels lie in these bytes from an odd address, as in no frame buffer the renderer is given.
    bool odd_address = false;
    std::vector<uint8_t> odd_screen = std::vector<uint8_t>(2 * screen.size() + 1);

    LocalTime local_time{2001, 2, 6, 3, 4, 5, 6, 0};
    uint32_t ticks = 0;
    uint32_t lines = 0, line_hz = 0;

    bool has_wave_output = true;
    uint32_t block_samples = 0;  // while the wave output is open

    // A font of 18x18 glyphs, whose top line is the character's Shift-JIS code in binary and whose other lines are ink.
    bool has_font = false;
    int glyphs_drawn = 0;

    bool printer_dac = false;
    bool quit_requested = false;

    int index_of(int x, int y) const {
        return rotated ? (screen_width - 1 - x) * screen_height + y : y * screen_width + x;
    }
    uint16_t pixel(int x, int y) const {
        if (!odd_address) return screen[index_of(x, y)];
        const uint8_t* bytes = &odd_screen[1 + 2 * index_of(x, y)];
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
};

inline HeadlessHost headless;

}  // namespace ovx
