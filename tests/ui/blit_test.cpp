/*
 * Draws tiny surfaces onto one another and compares every resulting pixel with what is expected.
 * The first tests write pixels as letters, where '-' is untouched ground and '.' is the pixel that
 * transparent drawing skips. The later ones look at the alpha plane, and at the colour of a single
 * pixel mixed by each kind of blend. Each case draws on a fresh destination, so the cases do not
 * depend on their order.
 */
#include "ui/surface/blit.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "ui/pictures.h"

namespace ovx {
namespace {

constexpr Rect all = whole_surface;

TEST(Blit, ClipsAndSelectsPixels) {
    const ScopedSurface source = surface_of({"abc", "d.f", "ghi"}),
                        eight_bits = surface_create({3, 3}, Alpha::without, 8);
    // The placed functions add this to the offset they are given; the blit functions take their
    // position as it is.
    source->place = {1, 0};
    const Surface& s = *source;
    // One byte for each row, with the highest bit leftmost: x 0 in row 0, x 1 in row 1, x 2 in row
    // 2.
    const BlitPattern diagonal{0x80, 0x40, 0x20};
    const struct {
        std::function<void(Surface&)> draw;
        Picture expected;
    } cases[] = {
        {[&](Surface& d) {
             surface_blit(d, {-1, -2}, s);
         },
         {"hi--", "----", "----"}},
        {[&](Surface& d) {
             surface_blit(d, {2, 1}, s);
         },
         {"----", "--ab", "--d."}},
        {[&](Surface& d) {
             // The area begins 2 columns left of the source. Cutting those off moves the result
             // right by 2, and leaves column 0 of rows 1 and 2.
             surface_blit(d, {0, 0}, s, {-2, 1, 1, 9});
         },
         {"--d-", "--g-", "----"}},
        {[&](Surface& d) {
             surface_blit(d, {4, 0}, s);
         },
         {"----", "----", "----"}},
        {[&](Surface& d) {
             // A source of another depth is not drawn at all.
             surface_blit(d, {0, 0}, *eight_bits);
         },
         {"----", "----", "----"}},
        {[&](Surface& d) {
             surface_blit_transparent(d, {0, 0}, s);
         },
         {"abc-", "d-f-", "ghi-"}},
        {[&](Surface& d) {
             // Place and offset put the source at (1, -1), and the rectangle then cuts column 1
             // away.
             surface_draw_placed(d, {2, 0, 9, 2}, s, {0, -1});
         },
         {"--.f", "--hi", "----"}},
        {[&](Surface& d) {
             surface_draw_placed(d, {0, 0, 1, 3}, s);
         },
         {"----", "----", "----"}},
        {[&](Surface& d) { surface_draw_placed_mark(d, all, s, {}, 2); }, {"----", "----", "----"}},
        {[&](Surface& d) {
             // The pattern belongs to the destination: the source starts at x 1, so row 0, which
             // admits x 0, gets nothing.
             surface_blit_pattern(d, {1, 0}, s, all, diagonal);
         },
         {"----", "-d--", "--h-"}},
        {[&](Surface& d) {
             surface_draw_placed_pattern(d, all, s, {-1, 0}, diagonal);
         },
         {"a---", "-.--", "--i-"}},
        {[&](Surface& d) { surface_draw_placed_columns(d, all, s, {}, 0b1010); }, {"-a-c", "-d-f", "-g-i"}},
        {[&](Surface& d) {
             // The mask counts rows of the destination from its lowest bit. Bit 2 is row 2, which
             // holds row 1 of the source.
             surface_draw_placed_rows(d, all, s, {0, 1}, 0b100);
         },
         {"----", "----", "-d.f"}},
        {[&](Surface& d) {
             // The result keeps the size of the area, so only its top left part is seen enlarged.
             surface_blit_zoom(d, {0, 0}, s, all, 2);
         },
         {"aab-", "aab-", "dd.-"}},
        {[&](Surface& d) {
             // Each block of 2 by 2 takes the colour of its top left pixel.
             surface_blit_mosaic(d, {0, 0}, s, all, 2);
         },
         {"aac-", "aac-", "ggi-"}},
        {[&](Surface& d) {
             // A factor of 0 draws as 1 does.
             surface_blit_zoom(d, {0, 0}, s, all, 0);
         },
         {"abc-", "d.f-", "ghi-"}},
        {[&](Surface& d) {
             // The source area is first cut to columns 1 and 2, and these fill 4 columns. Three
             // rows go into two, at 0 * 3 / 2 = 0 and 1 * 3 / 2 = 1, so the last row is left out.
             surface_blit_stretch(d, {0, 1, 4, 3}, s, {1, 0, 9, 3});
         },
         {"----", "bbcc", "..ff"}},
    };
    for (const auto& c : cases) {
        const ScopedSurface destination = surface_of(Picture(3, "----"));
        c.draw(*destination);
        EXPECT_EQ(picture_of(*destination), c.expected) << "case " << &c - cases;
    }
}

TEST(Blit, MovesPixelsWithinOneSurface) {
    const ScopedSurface surface = surface_of({"abc", "def", "ghi"});
    // Copying from the top down would read row 1 after it was overwritten, and give "gda" in the
    // last row. The move back needs the opposite order.
    surface_blit_overlap(*surface, {1, 1}, *surface, all);
    EXPECT_EQ(picture_of(*surface), (Picture{"abc", "dab", "gde"}));
    surface_blit_overlap(*surface, {-1, -1}, *surface, all);
    EXPECT_EQ(picture_of(*surface), (Picture{"abc", "deb", "gde"}));
}

TEST(Blit, WritesTheAlphaPlaneUnderTheCopyOnly) {
    const ScopedSurface source = surface_of({"ab"}, Alpha::with);
    source->alpha[1] = 9;
    const auto alpha_after = [](auto draw) {
        const ScopedSurface destination = surface_of({"----"}, Alpha::with);
        surface_fill_alpha(*destination, all, 1);
        draw(*destination);
        return Bytes(destination->alpha, destination->alpha + 4);
    };
    // Just the first source pixel falls inside, at x 3, and it gets the mark instead of its own
    // alpha.
    EXPECT_EQ(alpha_after([&](Surface& d) {
                  surface_draw_placed_mark(d, all, *source, {3, 0}, 2);
              }),
              (Bytes{1, 1, 1, 2}));
    EXPECT_EQ(alpha_after([&](Surface& d) { surface_blit_with_alpha(d, {1, 0}, *source, all); }), (Bytes{1, 0, 9, 1}));
    EXPECT_EQ(alpha_after([&](Surface& d) {
                  surface_draw_placed_alpha(d, all, *source, {-1, 0});
              }),
              (Bytes{9, 1, 1, 1}));
    // The source pixel with alpha 0 leaves the plane alone, and the one with 9 sets it to 255.
    EXPECT_EQ(alpha_after([&](Surface& d) {
                  surface_blit_blend_mark(d, {1, 0}, *source, all);
              }),
              (Bytes{1, 1, 255, 1}));
}

// Fields are not masked: red and blue must stay within 31 and green within 63, or they spill into
// their neighbours.
constexpr uint16_t rgb(int red, int green, int blue) { return red << 11 | green << 5 | blue; }

ScopedSurface one_pixel(uint16_t value, uint8_t alpha = 0) {
    ScopedSurface surface = surface_create({1, 1}, Alpha::with);
    *surface->pixels16() = value;
    *surface->alpha = alpha;
    return surface;
}

// The fields move in different directions, so that rounding down shows, and so would a borrow between them.
TEST(Blit, MixesFieldByField) {
    constexpr uint16_t ground = rgb(31, 0, 10), ink = rgb(0, 63, 21);
    // A quarter of the way from ground to ink: red 31 - 7.75 gives 23, green 15.75 gives 15, blue
    // 10 + 2.75 gives 12.
    constexpr uint16_t quarter = rgb(23, 15, 12), half = rgb(15, 31, 15);
    const ScopedSurface first = one_pixel(ground), clear = one_pixel(ink, 0), misty = one_pixel(ink, 127),
                        solid = one_pixel(ink, 255), map = surface_create({1, 1}, Alpha::without, 8);
    *map->pixels = 191;
    // Fade, toward and crossfade weigh in 64ths, mix in 256ths. In mix the number is the share of
    // the destination, so 192 leaves a quarter of ink, and 300 counts as 256. In toward it is the
    // share of the picture, not of the colour. A transition adds its number to the map: 191 - 128
    // gives a quarter of the second picture, and sums beyond either end are held there. Coverage
    // takes 191 as three quarters. Colourise weighs field by field: red 0 keeps 31, green 63 takes
    // the colour's 40, and blue 21 ends between at 23.
    const struct {
        std::function<void(Surface&)> draw;
        uint16_t expected;
    } cases[] = {
        {[&](Surface& d) { surface_blit_transparent(d, {}, *clear); }, ground},
        {[&](Surface& d) { surface_blit_transparent(d, {}, *solid); }, ink},
        {[&](Surface& d) { surface_draw_placed_transparent(d, all, *misty, {}); }, half},
        {[&](Surface& d) { surface_draw_placed_fade(d, all, *misty, {}, 32); }, quarter},
        {[&](Surface& d) { surface_draw_placed_alpha_columns(d, all, *misty, {}, 1); }, half},
        {[&](Surface& d) { surface_draw_placed_alpha_rows(d, all, *misty, {}, 2); }, ground},
        {[&](Surface& d) { surface_blit_mix(d, {}, *clear, all, 192); }, quarter},
        {[&](Surface& d) { surface_blit_mix(d, {}, *clear, all, 300); }, ground},
        {[&](Surface& d) { surface_blit_toward(d, {}, *clear, all, 0xF80050, 16); }, quarter},
        {[&](Surface& d) { surface_draw_placed_toward(d, all, *clear, {}, 0x000000, 32); }, rgb(0, 31, 10)},
        {[&](Surface& d) { surface_crossfade(d, {}, *clear, *first, all, 48); }, quarter},
        {[&](Surface& d) { surface_crossfade_placed(d, all, *first, *clear, {}, 64); }, ink},
        {[&](Surface& d) { surface_transition(d, all, *first, *clear, {}, *map, -128); }, quarter},
        {[&](Surface& d) { surface_transition(d, all, *first, *clear, {}, *map, 100); }, ink},
        {[&](Surface& d) { surface_transition(d, all, *clear, *first, {}, *map, -300); }, ink},
        {[&](Surface& d) { surface_draw_placed_coverage(d, all, *map, {}, 0x00FC00); }, rgb(7, 47, 2)},
        {[&](Surface& d) { surface_draw_placed_colourise(d, all, *clear, {}, 0x00A0F8); }, rgb(31, 40, 23)},
    };
    for (const auto& c : cases) {
        const ScopedSurface destination = one_pixel(ground);
        c.draw(*destination);
        EXPECT_EQ(*destination->pixels16(), c.expected) << "case " << &c - cases;
    }
}

}  // namespace
}  // namespace ovx
