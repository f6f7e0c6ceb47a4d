// The user's choices for the program around the machine, with their defaults.
#pragma once

#include <cstdint>

namespace ovx {

struct PlatformSettings {
    bool no_wait = false;
    uint8_t frame_skip = 0;  // 0: automatic
    uint8_t f12_binding = 0;
    bool resume = false;
    uint8_t screen_layout = 0;  // the last one chosen; every start is in layout 0
    uint8_t dpad_mode = 0;
    uint8_t button_mode = 0;
    bool printer_dac = false;
};

inline PlatformSettings platform_settings;

}  // namespace ovx
