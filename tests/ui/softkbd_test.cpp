/*
 * Checks the on-screen keyboard in three ways: which key code lies under a point, whether the
 * drawn keys agree with that, and which bytes the pen sends. The hit test counts rows from the top
 * of the keyboard's band, while the pen and screenshots use screen rows, so band_top has to be
 * added for them.
 */
#include "ui/softkbd.h"

#include <gtest/gtest.h>

#include "support/program/test_program.h"

namespace ovx {
namespace {

constexpr int band_top = 402;

Point on_band(int x, int y) { return {x, band_top + y}; }

TEST(SoftKeyboard, FindsTheKeysAtTheEdgesOfEachBlock) {
    // Neighbouring x values with different codes pin an edge: at row 2 the first key starts at
    // 376, as 375 still gives 0xFF, the answer where no key is.
    const struct {
        int y;
        std::vector<std::pair<int, int>> codes_at_x;
    } rows[] = {
        {1, {{380, 0xFF}}},
        {2, {{375, 0xFF}, {376, 0x60}, {388, 0xFF}, {402, 0x61}, {405, 0xFF}, {406, 0x62}, {480, 0x66}, {481, 0xFF}}},
        {13, {{484, 0x67}, {551, 0x6A}, {561, 0x6B}, {562, 0x52}, {629, 0x55}, {639, 0x56}, {640, 0xFF}}},
        {14, {{390, 0x00}, {391, 0x01}, {546, 0x0D}, {547, 0x0E}, {562, 0x38}, {585, 0x39}, {586, 0xFF}, {590, 0x3E}}},
        {27, {{637, 0x41}, {638, 0xFF}}},
        {28, {{396, 0x0F}, {397, 0x10}, {540, 0x1B}, {541, 0x1C}, {573, 0x36}, {574, 0x37}, {590, 0x42}, {637, 0x45}}},
        {40, {{387, 0x74}, {388, 0xF1}, {400, 0x1D}, {543, 0x28}, {544, 0x1C}, {585, 0x3A}, {590, 0x46}, {637, 0x49}}},
        {63, {{405, 0x70}, {406, 0x29}, {537, 0x33}, {538, 0x70}, {573, 0x3B}, {574, 0x3C}, {590, 0x4A}, {637, 0x4D}}},
        {64, {{399, 0xFF}, {400, 0xF2}, {412, 0x73}, {441, 0x51}, {442, 0x34}, {520, 0x35}, {538, 0xFF}, {562, 0x3D}}},
        {75, {{590, 0x4E}, {625, 0x50}, {626, 0x1C}}},
        {76, {{450, 0xFF}}},
    };
    for (const auto& row : rows) {
        for (const auto& [x, code] : row.codes_at_x) EXPECT_EQ(softkbd_hit_test({x, row.y}), code) << x << "," << row.y;
    }
}

// Keys are lit, with a black line along their right and lower edges.
TEST(SoftKeyboard, PictureShowsTheKeysWhereTheyAreHit) {
    const TestProgram program;
    const Screenshot shot = TestProgram::screenshot();
    for (int y = 0; y < 78; ++y) {
        for (int x = 32; x < 640; ++x) {
            const auto same_key = [&](int dx, int dy) {
                return softkbd_hit_test({x + dx, y + dy}) == softkbd_hit_test({x, y});
            };
            const bool lit = shot.at(x, band_top + y) != 0;
            // A pixel whose right or lower neighbour belongs to something else lies on the black
            // line. Of the rest only the left edge is tested, at least 3 rows away from the key's
            // ends; other pixels inside a key may be dark.
            if (softkbd_hit_test({x, y}) == softkbd_no_key || !same_key(1, 0) || !same_key(0, 1)) {
                ASSERT_FALSE(lit) << x << "," << y;
            } else if (!same_key(-1, 0) && same_key(0, -3) && same_key(0, 3)) {
                ASSERT_TRUE(lit) << x << "," << y;
            }
        }
    }
}

TEST(SoftKeyboard, HoldsOneKeyAtATimeAndLocksCaps) {
    TestProgram program;
    program.pen_down(on_band(600, 20));
    EXPECT_EQ(program.keys_sent(), Bytes{0x3E});

    // The pen goes down again without having been lifted, so the old key is released first: 0xBE
    // is 0x3E with the top bit set. Lifting the pen far away still releases 0x60, and the tap at
    // 389 falls into a gap.
    program.pen_down(on_band(380, 8));
    program.pen_up({0, 0});
    program.tap(on_band(389, 8));
    EXPECT_EQ(program.keys_sent(), (Bytes{0xBE, 0x60, 0xE0}));

    // This key sends its press on one tap and its release on the next.
    program.tap(on_band(392, 45));
    EXPECT_EQ(program.keys_sent(), Bytes{0x71});
    EXPECT_EQ(softkbd_dirty(), softkbd_change::lamps);
    program.tap(on_band(392, 45));
    EXPECT_EQ(program.keys_sent(), Bytes{0xF1});
}

}  // namespace
}  // namespace ovx
