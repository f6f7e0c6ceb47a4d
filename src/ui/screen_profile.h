// Everything by which the three programs differ, as constant data. Each program's main file chooses one profile.
#pragma once

#include "ui/metrics.h"

namespace ovx {

struct ScreenProfile {
    UiMetrics ui;
};

inline constexpr ScreenProfile vga_profile{
    .ui = regular_metrics,
};

inline constexpr ScreenProfile wvga_profile{
    .ui = regular_metrics,
};

inline constexpr ScreenProfile qvga_profile{
    .ui = compact_metrics,
};

// Set before the program starts, and left alone until it has ended.
inline const ScreenProfile* screen_profile = &vga_profile;

inline const UiMetrics& ui_metrics() { return screen_profile->ui; }

}  // namespace ovx
