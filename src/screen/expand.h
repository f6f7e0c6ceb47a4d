// Tables that turn a byte of a glyph or of a plane into its pixels, so that the builders handle eight at a time.
#pragma once

#include <array>
#include <cstdint>

#include "screen/layers.h"

namespace ovx {

// A set bit gives one pixel of FFh, two pixels of FFh, or one pixel of its plane's bit in the colour.
using TextExpand = std::array<std::array<PixelGroup, 1>, 256>;
using TextExpandWide = std::array<std::array<PixelGroup, 2>, 256>;
using PlaneExpand = std::array<std::array<PixelGroup, 256>, 4>;

inline TextExpand text_expand;
inline TextExpandWide text_expand_wide;
inline PlaneExpand plane_expand;

}  // namespace ovx
