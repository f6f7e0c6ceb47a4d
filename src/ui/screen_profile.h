// Everything by which the three programs differ, as constant data. Each program's main file chooses one profile.
#pragma once

#include "machine/devices/key_codes.h"
#include "ui/metrics.h"

namespace ovx {

struct ScreenProfile {
    UiMetrics ui;

    Size frame_buffer;  // of the handheld that the program is for
    Size first_area;    // the part of the screen that the program takes at start-up
    Size area;          // and once a layout has been chosen

    bool halves_picture = false;
    bool has_keyboard = true;           // without one, the pen opens the menu anywhere
    bool borrows_frame_buffer = false;  // for each drawing, as its address may change
    bool quits_by_message = false;

    // What the host's ":" and ";" keys type.
    uint8_t colon_key = key_code::colon;
    uint8_t semicolon_key = key_code::semicolon;

    // What the BIOS reports for XFER alone.
    uint8_t xfer_key_code = key_code::xfer;
};

inline constexpr ScreenProfile vga_profile{
    .ui = regular_metrics,
    .frame_buffer{480, 640},
    .first_area{640, 480},
    .area{640, 480},
};

inline constexpr ScreenProfile wvga_profile{
    .ui = regular_metrics,
    .frame_buffer{480, 800},
    .first_area{800, 480},
    .area{640, 480},
};

inline constexpr ScreenProfile qvga_profile{
    .ui = compact_metrics,
    .frame_buffer{240, 320},
    .first_area{320, 240},
    .area{320, 240},
    .halves_picture = true,
    .has_keyboard = false,
    .borrows_frame_buffer = true,
    .quits_by_message = true,
    .colon_key = key_code::semicolon,
    .semicolon_key = key_code::caret,
    .xfer_key_code = 0xB5,  // as with CTRL, which starts Japanese input
};

// Set before the program starts, and left alone until it has ended.
inline const ScreenProfile* screen_profile = &vga_profile;

inline const UiMetrics& ui_metrics() { return screen_profile->ui; }

}  // namespace ovx
