// Surfaces as text, one character to a pixel.
#pragma once

#include <string>
#include <vector>

#include "ui/surface/colours.h"
#include "ui/surface/surface.h"

namespace ovx {

using Picture = std::vector<std::string>;

// A character's code is its pixel's value; '.' is zero.
inline ScopedSurface surface_of(const Picture& rows, Alpha alpha = Alpha::without) {
    ScopedSurface surface = surface_create({static_cast<int>(rows[0].size()), static_cast<int>(rows.size())}, alpha);
    uint16_t* pixel = surface->pixels16();
    for (const std::string& row : rows) {
        for (const char c : row) *pixel++ = c == '.' ? 0 : c;
    }
    return surface;
}

// The greys of frames come out as 'W', 'l' and 's'.
inline Picture picture_of(const Surface& surface) {
    const auto character = [](uint16_t pixel) -> char {
        switch (pixel) {
            case 0x0000: return '.';
            case 0xFFFF: return 'W';
            case 0xC618: return 'l';
            case 0x8410: return 's';
            default: return pixel < 0x80 ? static_cast<char>(pixel) : '?';
        }
    };
    Picture rows(surface.height);
    for (int i = 0; i < surface.pixel_count; ++i) rows[i / surface.width] += character(surface.pixels16()[i]);
    return rows;
}

}  // namespace ovx
