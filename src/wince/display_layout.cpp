/*
 * Works out where the emulated area starts on the frame buffer and how to step through it, first
 * in pixels, then in bytes. If the area does not fit, the layout is left untouched.
 */
#include "wince/display_layout.h"

namespace ovx {

bool display_place(DisplayLayout& layout, LayoutType type, Size area, const FramebufferInfo& screen) {
    const bool fits_unturned = area.width <= screen.width && area.height <= screen.height;
    const bool fits_turned = area.height <= screen.width && area.width <= screen.height;
    if (!(type == LayoutType::portrait ? fits_unturned : fits_turned)) return false;

    layout.area = area;
    layout.rotated_only = !fits_unturned;

    const Point corner = centred({area.height, area.width}, {0, 0, screen.width, screen.height});
    const auto orient = [&](Point origin, Point right, Point down) {
        layout.origin = origin;
        layout.right = right;
        layout.down = down;
    };
    switch (type) {
        // Centred across the screen only; it starts at the top row.
        case LayoutType::portrait: orient({(screen.width - area.width) / 2, 0}, {1, 0}, {0, 1}); break;
        case LayoutType::upside_down: orient(corner + Point{area.height - 1, 0}, {0, 1}, {-1, 0}); break;
        // For a 640x480 area on a 480x640 screen the corner is (0, 0), so the picture starts at
        // (0, 639), runs upwards, and its next row lies one pixel to the right.
        default: orient(corner + Point{0, area.width - 1}, {0, -1}, {1, 0}); break;
    }

    const auto in_bytes = [&](Point p) { return p.x * screen.x_pitch + p.y * screen.y_pitch; };
    layout.start = in_bytes(layout.origin);
    layout.x_step = in_bytes(layout.right);
    layout.y_step = in_bytes(layout.down);
    return true;
}

}  // namespace ovx
