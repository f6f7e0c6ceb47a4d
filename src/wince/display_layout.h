// Where the emulated area lies on the frame buffer, and which way round.
//
// The frame buffer is portrait. Turning the picture costs nothing: a layout is only a first pixel and two steps.
#pragma once

#include <cstdint>

#include "ui/geometry.h"

namespace ovx {

struct FramebufferInfo {
    uint8_t* pixels;  // null where the frame buffer is borrowed for each drawing
    int width, height;
    int x_pitch, y_pitch;  // in bytes
    int bits_per_pixel;
    uint32_t format;  // kfDirect565, kfDirect555 or 0
};

// In the order of the menu.
enum class LayoutType : uint8_t { landscape, upside_down, landscape_variant, portrait };

struct DisplayLayout {
    Size area;
    bool rotated_only;  // the area fits only with its width and height exchanged

    // In pixels of the frame buffer: the area's top-left pixel, and from a pixel to the one right of it and below it.
    Point origin, right, down;

    // The same in bytes.
    int start, x_step, y_step;

    // Where a pixel of the frame buffer is in the area, or would be if the area reached that far.
    Point area_point(Point pixel) const {
        const Point d = pixel - origin;
        return {d.x * right.x + d.y * right.y, d.x * down.x + d.y * down.y};
    }
};

// False when the frame buffer cannot hold the area that way round.
bool display_place(DisplayLayout& layout, LayoutType type, Size area, const FramebufferInfo& screen);

}  // namespace ovx
