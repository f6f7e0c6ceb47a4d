// The handheld's screen as the desktop shows it: upright, in the desktop's colours, and at the window's size.
//
// Turning and enlarging a whole picture costs more than emulating the machine for a frame, and most frames change
// little. So it is done in bands of lines, and in each only from the first column that changed to the last.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <SDL.h>

namespace ovx {

class DeskPicture {
public:
    static constexpr int band_height = 16;

    // The size is that of the upright screen, whose height is a whole number of bands. It starts out black.
    DeskPicture(int width, int height);

    bool exists() const { return upright_ != nullptr; }
    int width() const { return upright_->w; }
    int height() const { return upright_->h; }

    // From a portrait frame buffer, whose last row is the screen's left edge.
    void update(std::span<const uint16_t> frame_buffer);

    // Both fit the picture into `area` of the target. The second leaves out what it can of the parts that are as they
    // were last drawn, and returns where it drew.
    void draw_all(SDL_Surface& target, const SDL_Rect& area);
    std::vector<SDL_Rect> draw_changes(SDL_Surface& target, const SDL_Rect& area);

private:
    void update_band(std::span<const uint16_t> frame_buffer, int top);
    bool can_magnify_into(const SDL_Surface& target, const SDL_Rect& area) const;
    SDL_Rect magnify(const SDL_Rect& part, SDL_Surface& target, const SDL_Rect& area) const;

    std::vector<uint16_t> previous_;  // the frame buffer that `upright_` shows
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> upright_;
    std::vector<SDL_Rect> changes_;  // since the last drawing
};

}  // namespace ovx
