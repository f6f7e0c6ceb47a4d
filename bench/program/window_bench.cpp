// The desktop window's share of a frame: turning the frame buffer upright and drawing it at twice its size.
#include <vector>

#include "platform/desktop/sdl/desk_picture.h"
#include "support/measure.h"

namespace ovx {
namespace {

constexpr int width = 640, height = 480;

// `changed` is a part of the upright screen.
void WindowFrameInstructions(benchmark::State& state, SDL_Rect changed) {
    constexpr SDL_Rect area{0, 0, 2 * width, 2 * height};
    SDL_Surface* const window = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_XRGB8888);
    DeskPicture picture(width, height);
    std::vector<uint16_t> frame_buffer(width * height);
    for (int x = changed.x; x < changed.x + changed.w; ++x) {
        std::fill_n(&frame_buffer[(width - 1 - x) * height + changed.y], changed.h, 0x1234);
    }

    count_instructions(state, "frame", {}, [&] {
        picture.update(frame_buffer);
        picture.draw_changes(*window, area);
        return 1;
    });
    SDL_FreeSurface(window);
}
BENCHMARK_CAPTURE(WindowFrameInstructions, one_character, {320, 200, 16, 16})->Iterations(1);
BENCHMARK_CAPTURE(WindowFrameInstructions, whole_picture, {0, 0, 640, 400})->Iterations(1);

}  // namespace
}  // namespace ovx
