/*
 * Checks that a picture which redraws only its changes ends up the same as one drawn in full.
 * update takes in a new frame, draw_changes paints what differs into the window's surface and
 * returns the rectangles it touched, and draw_all paints everything. TestWindow keeps the surface
 * and the visible desktop apart, so a change that is painted but not reported shows up as a stale
 * pixel.
 */
#include "platform/desktop/sdl/desk_picture.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/sdl/system.h"

namespace ovx {
namespace {

constexpr int width = 40, height = 48;

// A window's surface, and the desktop, which gets only the parts that it is told of.
struct TestWindow {
    static constexpr int size = 160;
    using Pixels = std::vector<uint32_t>;

    // The surface below borrows these pixels without owning them, so drawn has to be declared
    // first and must not be resized.
    Pixels drawn = Pixels(size * size), shown = drawn;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormatFrom(drawn.data(), size, size, 32, 4 * size, SDL_PIXELFORMAT_XRGB8888),
        SDL_FreeSurface};

    // Copies row by row, and nothing outside the rectangle. The part must lie within the window,
    // as nothing is clipped here.
    void show(const SDL_Rect& part) {
        for (int y = part.y; y < part.y + part.h; ++y) {
            std::copy_n(&drawn[y * size + part.x], part.w, &shown[y * size + part.x]);
        }
    }
};

TEST(DeskPicture, DrawsOnlyWhatChangedUprightAndEnlarged) {
    FrameBuffer screen{height, width, std::vector<uint16_t>(width * height)};
    DeskPicture picture(width, height);
    TestWindow window;
    // Full red and blue in 5-6-5 bits, which becomes FF00FFh in the window.
    screen.at_landscape(7, 20) = 0xF81F;
    picture.update(screen.pixels);

    const std::vector<SDL_Rect> parts = picture.draw_changes(*window.surface, {10, 0, 2 * width, 2 * height});
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_EQ(parts[0].w, 2);
    EXPECT_EQ(std::ranges::count(window.drawn, 0xFF00FFU), 4);
    // The pixel at column 7, row 20 is doubled and moved 10 to the right: it covers columns 24 and
    // 25 and rows 40 and 41.
    EXPECT_EQ(window.drawn[41 * TestWindow::size + 25], 0xFF00FFU);
}

TEST(DeskPicture, ChangesAddUpToAFreshDrawing) {
    std::mt19937 random(1);
    // The scales are 1, 2, 3 and 1.5; in the last one, source pixels cannot all have the same
    // size.
    for (const SDL_Rect area : {SDL_Rect{0, 0, 40, 48}, {3, 5, 80, 96}, {40, 16, 120, 144}, {1, 2, 60, 72}}) {
        std::vector<uint16_t> frame_buffer(width * height);
        DeskPicture picture(width, height);
        TestWindow window;
        for (int frame = 0; frame < 200; ++frame) {
            // Between none and six pixels change, so some frames are the same as the one before.
            for (int i = 0; i < frame % 7; ++i) frame_buffer[random() % frame_buffer.size()] = random();
            picture.update(frame_buffer);
            // Every fifth frame is taken in but not drawn, so its changes must be kept for the
            // next drawing. The last frame, 199, is drawn, which leaves nothing outstanding for
            // the comparison.
            if (frame % 5 == 0) continue;
            for (const SDL_Rect& part : picture.draw_changes(*window.surface, area)) window.show(part);
        }

        DeskPicture fresh(width, height);
        TestWindow expected;
        fresh.update(frame_buffer);
        fresh.draw_all(*expected.surface, area);
        EXPECT_TRUE(window.shown == expected.drawn) << area.w;
    }
}

}  // namespace
}  // namespace ovx
