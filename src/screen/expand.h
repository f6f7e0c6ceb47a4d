// Tables that turn a byte of a glyph or of a plane into its pixels, so that the builders handle eight at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/layers.h"

namespace ovx {

// A set bit gives one pixel of FFh, two pixels of FFh, or one pixel of its plane's bit in the colour. The four planes'
// tables follow each other, so that one address reaches them all.
using TextExpand = std::array<std::array<PixelGroup, 1>, 256>;
using TextExpandWide = std::array<std::array<PixelGroup, 2>, 256>;
using PlaneExpand = std::array<PixelGroup, 4 * 256>;

constexpr size_t plane_expand_index(uint32_t plane, uint8_t bits) { return 256 * size_t{plane} + bits; }

inline TextExpand text_expand;
inline TextExpandWide text_expand_wide;

// The same for text of each colour: a set bit gives the colour's text pixels.
inline std::array<TextExpand, 8> text_expand_inked;
inline std::array<TextExpandWide, 8> text_expand_wide_inked;
inline PlaneExpand plane_expand;

// Four pixels of two planes: the entry for (four bits of the first plane | four bits of the second << 4) holds, for
// each pixel from the left, its bit of the first plane and, above it, its bit of the second.
using PlanePairExpand = std::array<uint32_t, 256>;
inline constexpr PlanePairExpand plane_pair_expand = [] {
    PlanePairExpand table{};
    for (uint32_t bits = 0; bits < table.size(); ++bits) {
        for (int pixel = 0; pixel < 4; ++pixel) {
            const uint32_t first = bits >> (3 - pixel) & 1, second = bits >> (7 - pixel) & 1;
            table[bits] |= (first | second << 1) << 8 * pixel;
        }
    }
    return table;
}();

}  // namespace ovx
