// The colours of the user interface, by what they are used for.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "machine/host.h"

namespace ovx {

enum class UiColour : uint8_t {
    white,
    highlight,  // the brightest edge of a frame; also the ground of lists and fields
    light,
    shadow,
    dark_shadow,
    trough,
    face,
    text,
    greyed_text,
    emboss,  // under greyed text
    button_face,
    selected_text,
    selection,
};

struct UiColourTable {
    static constexpr size_t size = 13;

    std::array<uint32_t, size> rgb;
    std::array<uint16_t, size> rgb565{};

    constexpr explicit UiColourTable(const std::array<uint32_t, size>& colours) : rgb(colours) {
        std::ranges::transform(rgb, rgb565.begin(), hostdisplay_rgb_to_565);
    }
};

inline constexpr UiColourTable ui_colours({
    0xFFFFFF,
    0xFFFFFF,
    0xC0C0C0,
    0x808080,
    0x000000,
    0xE0E0E0,
    0xC0C0C0,
    0x000000,
    0x808080,
    0xFFFFFF,
    0xC0C0C0,
    0xFFFFFF,
    0x000080,
});

constexpr uint32_t rgb_of(UiColour colour) { return ui_colours.rgb[static_cast<size_t>(colour)]; }
constexpr uint16_t rgb565_of(UiColour colour) { return ui_colours.rgb565[static_cast<size_t>(colour)]; }

}  // namespace ovx
