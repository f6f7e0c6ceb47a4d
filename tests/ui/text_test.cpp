/*
 * Draws text onto small surfaces and checks the pixels, the alpha and the pen position that comes
 * back. One test compares a clipped drawing with the same area cut from an unclipped one. The
 * other overwrites the coverage of a glyph first, so that each blended value can be worked out by
 * hand.
 */
#include "ui/surface/text.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/program/test_program.h"
#include "ui/overlay.h"
#include "ui/pictures.h"
#include "ui/surface/blit.h"

namespace ovx {
namespace {

TEST(Text, ClippingHidesPixelsAndMovesNone) {
    const TestProgram program;
    const char* text = "Wg\x8A\xBF\x8A";  // 漢, and half a character
    const Size extent = text_extent(overlay.font, text);
    const ScopedSurface whole = surface_create({60, 20}), expected = surface_create({30, 10}),
                        clipped = surface_create({30, 10});
    EXPECT_EQ(surface_draw_text(*whole, overlay.font, text, 0xFFFFFF, {0, 0}), (Point{extent.width, 0}));

    const Rect clip{-5, 1, 13, 6};
    surface_draw_placed(*expected, clip, *whole, {-10, -3});
    // The pen advances past the clip: from -10 it ends at extent.width - 10, though the clip stops
    // at 13.
    EXPECT_EQ(surface_draw_text(*clipped, overlay.font, text, 0xFFFFFF, {-10, -3}, clip).x, extent.width - 10);
    EXPECT_EQ(picture_of(*clipped), picture_of(*expected));
    // Two blank surfaces would be equal too, so something must have been drawn.
    EXPECT_NE(picture_of(*clipped), Picture(10, std::string(30, '.')));

    // A clip wholly to the right of the 30 columns draws nothing and leaves the pen at its start.
    EXPECT_EQ(surface_draw_text(*clipped, overlay.font, text, 0, {4, 4}, {30, 0, 40, 10}), (Point{4, 4}));
}

TEST(Text, CoverageBlendsOrBecomesAlpha) {
    const TestProgram program;
    const HostGlyph* glyph = hostfont_get_glyph(overlay.font, "x");
    // Drawing uses this same glyph, so its levels reach all three surfaces: 64 is full coverage,
    // 32 is half.
    std::ranges::fill(glyph->coverage, 0);
    std::ranges::copy(std::array{64, 32}, glyph->coverage.begin());

    const ScopedSurface blended = surface_create({3, 1}, Alpha::with), masked = surface_duplicate(*blended),
                        levels = surface_create({3, 1}, Alpha::without, 8);
    surface_fill(*blended, whole_surface, 0xFFFFFF);
    surface_draw_text(*blended, overlay.font, "x", 0x000000, {});
    surface_draw_text_mask(*masked, overlay.font, "x", 0xFFFFFF, {});
    surface_draw_text(*levels, overlay.font, "x", 200, {});

    const auto three = [](const auto* values) { return std::array<int, 3>{values[0], values[1], values[2]}; };
    // Half of white, rounded down, is 15, 31, 15 in 5-6-5 bits: 0x7BEF.
    EXPECT_EQ(three(blended->pixels16()), (std::array{0x0000, 0x7BEF, 0xFFFF}));
    EXPECT_EQ(three(blended->alpha), (std::array{255, 255, 0}));
    EXPECT_EQ(three(masked->pixels16()), (std::array{0xFFFF, 0xFFFF, 0x0000}));
    EXPECT_EQ(three(masked->alpha), (std::array{255, 127, 0}));
    EXPECT_EQ(three(levels->pixels), (std::array{200, 100, 0}));
}

}  // namespace
}  // namespace ovx
