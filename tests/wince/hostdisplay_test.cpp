/*
 * Paints pictures through the display lock and reads the screen back, to check where pixels land,
 * where the pen maps to and what survives a change. Each test starts a TestProgram for one screen
 * profile, then changes layout, picture size, menu or activation. Most compare whole screenshots
 * from before and after, or count the pixels of one colour. A lock is to be had only while the
 * program is active, so painting belongs before a suspension or after it.
 */
#include "wince/hostdisplay.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/program/test_program.h"
#include "ui/overlay.h"
#include "ui/sysmenu.h"
#include "wince/hostkey.h"

namespace ovx {
namespace {

// In 5-6-5 bits.
constexpr uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F, white = 0xFFFF;
// The commands for the layouts follow one another: layout n is 78 + n.
constexpr uint16_t choose_layout_0 = 78;

// Draws as the renderer does, and returns the size of the lock.
template <class Painter>
Size draw_picture(Painter colour_at) {
    const DisplayLock* lock = hostdisplay_lock();
    const PictureTarget target{lock->pixels, lock->width, lock->height, lock->x_step, lock->y_step};
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) target.at(x, y) = colour_at(x, y);
    }
    hostdisplay_unlock(lock);
    return {target.width, target.height};
}

Size fill_picture(uint16_t colour) {
    return draw_picture([=](int, int) { return colour; });
}

ptrdiff_t pixels_of(uint16_t colour) { return std::ranges::count(TestProgram::screenshot().pixels, colour); }

TEST(HostDisplay, PenLandsOnWhatIsDrawnInEveryLayout) {
    constexpr int at_start = -1;
    // In picture coordinates; shown is the same spot on the screen. Layout 1 is a half turn, so on
    // VGA it is 639 - 20, 479 - 6. Layout 3 is a quarter turn: 639 - 6, 20. On the 800-pixel
    // screen, layout 0 centres the 640 columns, which adds 80.
    constexpr Point mark{20, 6};
    const struct {
        const ScreenProfile& profile;
        int layout;
        Point shown;
    } cases[] = {
        {vga_profile, at_start, {20, 6}},  {vga_profile, 1, {619, 473}},      {vga_profile, 2, {20, 6}},
        {vga_profile, 3, {633, 20}},       {wvga_profile, at_start, {20, 6}}, {wvga_profile, 0, {100, 6}},
        {wvga_profile, 1, {699, 473}},     {wvga_profile, 2, {100, 6}},       {wvga_profile, 3, {793, 20}},
        {qvga_profile, at_start, {20, 6}}, {qvga_profile, 1, {299, 233}},     {qvga_profile, 2, {20, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const TestProgram program(c.profile);
        if (c.layout != at_start) hostdisplay_set_layout(c.layout);

        // The small screen shows 2 x 2 pixels of the lock as one. All four must be red, or their
        // mean would not be.
        const int scale = &c.profile == &qvga_profile ? 2 : 1;
        draw_picture([&](int x, int y) { return Point{x / scale, y / scale} == mark ? red : blue; });
        EXPECT_EQ(TestProgram::screenshot().at(c.shown.x, c.shown.y), red);
        EXPECT_EQ(hostdisplay_map_stylus(c.shown), mark);
    }
}

TEST(HostDisplay, PenOutsideTheAreaIsAtItsFarEdge) {
    const TestProgram program(wvga_profile);
    hostdisplay_set_layout(0);
    // The area starts at column 80, so 79 is just left of it, yet x becomes 640 and not 0. Only
    // the coordinate that is outside changes: y stays 470.
    EXPECT_EQ(hostdisplay_map_stylus({79, 470}), (Point{640, 470}));
    EXPECT_EQ(hostdisplay_map_stylus({799, -1}), (Point{640, 480}));
}

TEST(HostDisplay, LockStaysInsideTheAreaAndWhatItLeavesIsRestored) {
    const struct {
        const ScreenProfile& profile;
        int layout;
        Size lock, shown;
    } cases[] = {
        {vga_profile, 1, {640, 480}, {640, 480}},
        {vga_profile, 3, {480, 480}, {480, 480}},
        {wvga_profile, 0, {640, 480}, {640, 480}},
        {qvga_profile, 0, {640, 480}, {320, 240}},
    };
    for (const auto& c : cases) {
        const TestProgram program(c.profile);
        hostdisplay_set_layout(c.layout);
        hostdisplay_set_height(400);
        fill_picture(green);
        const Screenshot usual = TestProgram::screenshot();

        // Larger than any area here, so the lock has to be cut down to the size in the table. In
        // layout 3 that leaves 480 of the 640 columns.
        hostdisplay_set_width(2056);
        hostdisplay_set_height(1024);
        fill_picture(red);
        EXPECT_EQ(fill_picture(red), c.lock);
        EXPECT_EQ(pixels_of(red), c.shown.width * c.shown.height);

        hostdisplay_set_width(640);
        hostdisplay_set_height(400);
        fill_picture(green);
        // The large picture covered more than 400 lines; everything outside the smaller one must
        // be back.
        EXPECT_TRUE(TestProgram::screenshot() == usual);
    }
}

TEST(HostDisplay, KeyboardSurvivesALayoutChangeAndAFullRedraw) {
    TestProgram program;
    program.run_frames(2);
    hostdisplay_set_layout(0);
    fill_picture(red);
    // A pixel of the keyboard, which neither the new layout nor the red picture may paint over.
    EXPECT_EQ(TestProgram::screenshot().at(16, 463), white);
}

TEST(HostDisplay, SmallScreenShowsTheMeanOfFourPixels) {
    const TestProgram program(qvga_profile);
    // Each channel is averaged by itself: red (28 + 4) / 4 = 8, green (60 + 20) / 4 = 20, blue (12
    // + 28) / 4 = 10.
    constexpr uint16_t block[2][2] = {{28 << 11 | 60 << 5, 4 << 11}, {12, 20 << 5 | 28}};
    draw_picture([&](int x, int y) { return x < 638 ? block[y % 2][x % 2] : white; });
    const Screenshot shot = TestProgram::screenshot();
    EXPECT_EQ(shot.at(0, 0), 8 << 11 | 20 << 5 | 10);
    // Column 319 comes from columns 638 and 639, all white. The mean must not lose a bit.
    EXPECT_EQ(shot.at(319, 199), white);
}

TEST(HostDisplay, LayoutThatDoesNotFitIsReportedAndUndone) {
    const TestProgram program(qvga_profile);
    // Starts from a layout other than the default, so that going back to the previous one can be
    // told from a reset.
    sysmenu_command(choose_layout_0 + 1);
    testing::internal::CaptureStderr();
    sysmenu_command(choose_layout_0 + 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Required w480 x h480...\n");

    EXPECT_EQ(platform_settings.screen_layout, 1);
    // Still the half turn of layout 1: the first corner maps to the last.
    EXPECT_EQ(hostdisplay_map_stylus({0, 0}), (Point{319, 239}));
    EXPECT_NE(hostdisplay_lock(), nullptr);
}

TEST(HostDisplay, PictureGoesOnUnderTheMenuAndComesBackWhole) {
    for (const ScreenProfile* profile : all_profiles) {
        TestProgram program(*profile);
        program.run_frames(2);
        constexpr uint16_t odd_colour = 0x1234;
        fill_picture(odd_colour);
        const Screenshot uncovered = TestProgram::screenshot();

        sysmenu_open({0, 0});
        const Screenshot with_menu = TestProgram::screenshot();
        fill_picture(odd_colour);
        // The picture is painted again while the menu is open: it shows beside the menu, and the
        // bar stays on top.
        EXPECT_EQ(TestProgram::screenshot().at(100, 100), odd_colour);
        const int bar_y = profile->ui.menu.bar_at_bottom ? 470 : 8;
        EXPECT_EQ(TestProgram::screenshot().at(200, bar_y), with_menu.at(200, bar_y));
        // Without this, the line above would also pass if no bar had been drawn at that point.
        EXPECT_NE(uncovered.at(200, bar_y), with_menu.at(200, bar_y));

        overlay_close();
        EXPECT_TRUE(TestProgram::screenshot() == uncovered);
    }
}

TEST(HostDisplay, CatchesUpWithTheMenuAfterASuspension) {
    TestProgram program(wvga_profile);
    const Screenshot closed = TestProgram::screenshot();
    program.type(VK_F11);
    const Screenshot open = TestProgram::screenshot();

    // The menu is open at the start, so the first F11 closes it and the second opens it; the order
    // of the list follows from that.
    for (const Screenshot* expected : {&closed, &open}) {
        const Screenshot before = TestProgram::screenshot();
        program.send(WM_ACTIVATE, 0);
        EXPECT_EQ(hostdisplay_lock(), nullptr);
        program.type(VK_F11);
        // While suspended the menu does change, but the screen must not until the program is
        // active again.
        EXPECT_TRUE(TestProgram::screenshot() == before);
        program.send(WM_ACTIVATE, 1);
        EXPECT_TRUE(TestProgram::screenshot() == *expected);
    }
}

TEST(HostDisplay, BackgroundPictureFitsEveryScreen) {
    for (const ScreenProfile* profile : all_profiles) {
        const TestProgram program(*profile);
        const ptrdiff_t all = std::ssize(TestProgram::screenshot().pixels);
        hostdisplay_clear(true);
        // Black fills the screen without the picture, so more than 5000 other pixels prove that it
        // was drawn.
        EXPECT_LT(pixels_of(0), all - 5000);
        hostdisplay_clear(false);
        EXPECT_EQ(pixels_of(0), all);
    }
}

TEST(HostDisplay, TurnsTheDirectionPadWithTheArea) {
    const TestProgram program;
    hostdisplay_swap_dpad();
    const auto& [up, down, left, right] = gapi_keys.directions;
    // A quarter turn: up gives left, left gives down, down gives right and right gives up.
    EXPECT_EQ((std::vector<int>{up.vk, down.vk, left.vk, right.vk}),
              (std::vector<int>{VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP}));
}

}  // namespace
}  // namespace ovx
