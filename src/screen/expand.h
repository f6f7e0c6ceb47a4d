// Tables that turn a byte of a glyph or of a plane into its pixels, so that the builders handle eight at a time.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

// Eight layer bytes, the leftmost in the low byte.
using PixelGroup = uint64_t;
inline constexpr int group_width = sizeof(PixelGroup);

constexpr PixelGroup all_pixels(uint8_t value) { return value * PixelGroup{0x0101'0101'0101'0101}; }

// A set bit gives one pixel of FFh, two pixels of FFh, or one pixel of its plane's bit in the colour.
using TextExpand = std::array<std::array<PixelGroup, 1>, 256>;
using TextExpandWide = std::array<std::array<PixelGroup, 2>, 256>;
using PlaneExpand = std::array<std::array<PixelGroup, 256>, 4>;

inline TextExpand text_expand;
inline TextExpandWide text_expand_wide;
inline PlaneExpand plane_expand;

}  // namespace ovx
