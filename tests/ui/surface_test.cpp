/*
 * Checks surfaces from their creation up to the icons built on them: sizes, clipped fills, frames,
 * gradients, packed glyphs and icons, and the icon cache. Small pictures of characters serve as
 * both input and expected result, with 'x' as the background that must survive wherever nothing is
 * painted. Packed data is also given damaged or too long, to show what is still painted or
 * refused.
 */
#include "ui/surface/surface.h"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "ui/art.h"
#include "ui/icon_cache.h"
#include "ui/pictures.h"
#include "ui/surface/frames.h"
#include "ui/surface/packed.h"

namespace ovx {
namespace {

TEST(Surface, RefusesImpossibleSizesAndDepths) {
    // Checking the product alone would not do: -3 x -2 is a positive 6, and 65536 x 65537 is 65536
    // when cut to 32 bits. A depth of 0 gives 2 bytes per pixel.
    const struct {
        Size size;
        int depth, bytes_per_pixel;  // 0: refused
    } cases[] = {
        {{3, 2}, 0, 2},  {{3, 2}, 8, 1},    {{3, 2}, 32, 4},       {{3, 2}, 40, 0},
        {{0, 2}, 16, 0}, {{-3, -2}, 16, 0}, {{5000, 4000}, 16, 0}, {{65536, 65537}, 16, 0},
    };
    for (const auto& c : cases) {
        const ScopedSurface surface = surface_create(c.size, Alpha::with, c.depth);
        EXPECT_EQ(surface ? surface->bytes_per_pixel : 0, c.bytes_per_pixel) << c.size.width << " at " << c.depth;
    }
}

TEST(Surface, FillsAndCopiesBothPlanesInsideItsEdges) {
    const ScopedSurface surface = surface_of({"abc", "def"});
    ASSERT_EQ(surface_add_alpha(*surface), 0);
    // Clipped to the columns 1 and 2 of both rows, it sets colour and alpha; the clear then zeroes
    // both at (2, 1). The last fill ends at column 0 and so paints nothing.
    surface_fill_rgb_alpha(*surface, {1, -5, 9, 9}, 0xFFFFFF, 7);
    surface_clear(*surface, {2, 1, 3, 2});
    surface_fill(*surface, {-4, 0, 0, 2}, 0xFFFFFF);

    const ScopedSurface copy = surface_duplicate(*surface);
    EXPECT_EQ(picture_of(*copy), (Picture{"aWW", "dW."}));
    EXPECT_EQ(Bytes(copy->alpha, copy->alpha + 6), (Bytes{0, 7, 7, 0, 7, 0}));

    surface_tint(*copy, {1, 0, 2, 1}, 0x000000, 32);
    // A strength of 32 halves white towards black, rounding down: 31 becomes 15 and 63 becomes 31.
    EXPECT_EQ(copy->pixels16()[1], 15 << 11 | 31 << 5 | 15);
}

TEST(Surface, FramesHaveTheirLightAtTheTopLeft) {
    const ScopedSurface surface = surface_of(Picture(5, "xxxxxx"));
    surface_frame3d(*surface, surface->bounds(), frame_style::raised);
    EXPECT_EQ(picture_of(*surface), (Picture{"lllll.", "lWWWs.", "lWxxs.", "lssss.", "......"}));
}

TEST(Surface, GradientDithersBetweenLevels) {
    // Eight levels over 16 columns: every second column is half way, where the dither is a chequerboard.
    const ScopedSurface surface = surface_create({16, 4});
    surface_gradient(*surface, whole_surface, 0x000080, 0x000000);
    for (int i = 0; i < surface->pixel_count; ++i) {
        const int x = i % 16, y = i / 16;
        // Column 0 is 16 throughout, column 1 is 14 on even rows and 16 on odd ones, and column 2
        // is 14 throughout.
        EXPECT_EQ(surface->pixels16()[i], 2 * (8 - x / 2 - (x % 2 == 1 && y % 2 == 0))) << x << ", " << y;
    }
}

TEST(PackedGlyph, RunsCrossRowsAndAreClippedOnEverySide) {
    // White, 4 x shadow, 3 x transparent, light; and opaque 2, transparent 1, opaque 17.
    const uint8_t image[] = {0x82, 0x74, 0x30}, mask[] = {0x20, 0x91, 0x01};
    // The mask's runs add up to 20 pixels for a glyph of 9, so the last has to stop at the glyph's
    // end. Clipped pixels still use up their run: at {-1, -1} the light pixel of the last corner
    // lands in the middle.
    const struct {
        Point at;
        Picture image, mask;
    } cases[] = {
        {{0, 0}, {"Wss", "ssx", "xxl"}, {"WWx", "WWW", "WWW"}},
        {{-1, -1}, {"sxx", "xlx", "xxx"}, {"WWx", "WWx", "xxx"}},
        {{1, 2}, {"xxx", "xxx", "xWs"}, {"xxx", "xxx", "xWW"}},
        {{3, 0}, {"xxx", "xxx", "xxx"}, {"xxx", "xxx", "xxx"}},
    };
    for (const auto& c : cases) {
        const ScopedSurface first = surface_of(Picture(3, "xxx")), second = surface_duplicate(*first);
        surface_draw_rle_image(*first, {{3, 3}, image}, c.at);
        surface_draw_rle_mask(*second, {{3, 3}, mask}, c.at, UiColour::white);
        EXPECT_EQ(picture_of(*first), c.image);
        EXPECT_EQ(picture_of(*second), c.mask);
    }
}

TEST(PackedGlyph, DamagedDataPaintsOnlyWhatItHolds) {
    const Bytes image{0xF7, 0x72};  // a colour that does not exist, one white pixel, and a run without its colour
    const ScopedSurface surface = surface_of(Picture(3, "xxx"));
    surface_draw_rle_image(*surface, {{3, 3}, image}, {0, 0});
    // The run with the unknown colour paints nothing but still moves on by three pixels, which
    // puts the white one at the start of the second row.
    EXPECT_EQ(picture_of(*surface), (Picture{"xxx", "Wxx", "xxx"}));
}

TEST(PackedIcon, UnpacksOnlyWholeStreams) {
    const struct {
        Bytes packed, unpacked;
    } cases[] = {
        {{4, 0x40, 'a', 0x00, 0x0F}, to_bytes("aaaa")},                   // a copy is cut at the end
        {{0, 0x30, 'a', 'b', 0x00, 0x01, 0x00, 0x00}, to_bytes("abaa")},  // no length bits
        {{4, 0x40, 'a', 0x00, 0x13}, to_bytes("----")},                   // from before the start
        {{4, 0x00, 'a', 'b'}, to_bytes("----")},
        {{200, 0x40, 'a', 0x00, 0x0F}, to_bytes("----")},
        {{}, to_bytes("----")},
    };
    for (const auto& c : cases) {
        Bytes bytes = to_bytes("----");
        // The function returns true on failure, and then the four dashes have to be untouched.
        EXPECT_EQ(surface_unpack(bytes, c.packed), c.unpacked[0] == '-');
        EXPECT_EQ(bytes, c.unpacked);
    }
}

TEST(BuiltinArt, SurvivesPacking) {
    const ScopedSurface surface = surface_of(Picture(6, "xxxxxx"));
    surface_draw_rle_mask(*surface, compact_glyphs.scroll_up, {0, 0}, UiColour::white);
    EXPECT_EQ(picture_of(*surface), (Picture{"xxxxxx", "xxWxxx", "xWWWxx", "WWWWWx", "xxxxxx", "xxxxxx"}));

    const ScopedSurface thumb = surface_of(Picture(5, "xxxxxxxxx"));
    surface_draw_rle_image(*thumb, small_thumbs.pointing_down.vertical.normal, {0, 0});
    EXPECT_EQ(picture_of(*thumb), (Picture{"WWWWWWWxx", "WllllllWx", "Wlllllls.", "Wssssss.x", ".......xx"}));

    // The source of 24 pixels is gone after this statement, so the resized surface has to hold its
    // own pixels.
    const ScopedSurface error =
        surface_create_resized(*surface_create_from_icon(builtin_icons.error, 24), {32, 32}, 16);
    EXPECT_EQ(error->alpha[0], 0);
    EXPECT_EQ(error->pixels16()[error->offset_of({16, 16})], 0xFFFF);
    EXPECT_EQ(error->pixels16()[error->offset_of({16, 4})], hostdisplay_rgb_to_565(0xE02020));
}

TEST(IconCache, SharesIconsAndNeverEvictsOneInUse) {
    iconcache_init();
    const auto folder = [](int side) { return iconcache_get(IconId::folder, {side, side}, 16); };
    EXPECT_FALSE(iconcache_get(IconId::program, {8, 8}, 16));
    EXPECT_FALSE(iconcache_get(static_cast<IconId>(16), {8, 8}, 16));
    {
        // The inner scope lets go of all icons before iconcache_term runs.
        std::array<Icon, 8> held;
        for (int i = 0; i < 8; ++i) held[i] = folder(10 + i);
        // While eight icons are held, a ninth is still delivered but not shared. Both results live
        // until the comparison is over, so they cannot be the same object by reuse. Once held[3]
        // is released, the new size is kept and shared, and the other seven are still the same
        // objects.
        EXPECT_NE(folder(20), folder(20));

        held[3].reset();
        EXPECT_EQ(folder(20), folder(20));
        for (const int i : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(folder(10 + i), held[i]);
    }
    iconcache_term();
}

}  // namespace
}  // namespace ovx
