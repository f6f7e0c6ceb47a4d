/*
 * Turns a portrait RGB565 frame buffer into an upright 32-bit surface and copies that, enlarged,
 * to a target. update compares each band with previous_, converts the columns that differ and
 * notes one rectangle per changed band in changes_. draw_changes enlarges just those rectangles
 * when the area is a whole multiple of the picture and suits the target; otherwise it falls back
 * on draw_all. Both empty changes_, so several updates may precede one drawing.
 */
#include "platform/desktop/sdl/desk_picture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace ovx {
namespace {

// The pixels that a band has in one column lie side by side in the frame buffer.
using BandColumn = std::span<const uint16_t, DeskPicture::band_height>;

constexpr uint32_t to_xrgb(uint32_t rgb565) {
    const uint32_t red = rgb565 >> 11, green = rgb565 >> 5 & 0x3F, blue = rgb565 & 0x1F;
    // The top bits are repeated at the bottom, so that full intensity stays full: red 31 becomes
    // 248 | 7 = 255, where a plain shift would stop at 248.
    return (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | blue << 3 | blue >> 2;
}

uint32_t* pixel_at(const SDL_Surface& surface, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface.pixels) + ptrdiff_t{y} * surface.pitch) + x;
}

// Converting apart from storing lets the compiler do several pixels at once.
void put_column(BandColumn column, uint32_t* top, ptrdiff_t width) {
    std::array<uint32_t, BandColumn::extent> colours;
    for (size_t y = 0; y < colours.size(); ++y) colours[y] = to_xrgb(column[y]);
#pragma GCC unroll 16
    for (ptrdiff_t y = 0; y < std::ssize(colours); ++y) top[y * width] = colours[y];
}

// At multiple 3, source pixel 2 goes to places 6, 7 and 8, one in each pass.
void widen(std::span<const uint32_t> line, uint32_t* wide, size_t multiple) {
    for (size_t copy = 0; copy < multiple; ++copy) {
#pragma GCC unroll 8
        for (size_t x = 0; x < line.size(); ++x) wide[x * multiple + copy] = line[x];
    }
}

}  // namespace

// previous_ and the new surface both start as zeros, so they agree before the first update.
DeskPicture::DeskPicture(int width, int height)
    : previous_(size_t{1} * width * height),
      upright_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888), SDL_FreeSurface) {}

void DeskPicture::update(std::span<const uint16_t> frame_buffer) {
    for (int top = 0; top + band_height <= height(); top += band_height) update_band(frame_buffer, top);
}

void DeskPicture::update_band(std::span<const uint16_t> frame_buffer, int top) {
    const int columns = width(), lines = height();
    uint32_t* const band = pixel_at(*upright_, 0, top);
    int left = columns, right = 0;
    for (int x = 0; x < columns; ++x) {
        // Column x is row columns - 1 - x of the frame buffer. For 640 by 240, x = 0 and top = 16
        // give 639 * 240 + 16 = 153376.
        const int index = (columns - 1 - x) * lines + top;
        const BandColumn column = frame_buffer.subspan(index).first<band_height>();
        if (std::memcmp(column.data(), &previous_[index], column.size_bytes()) == 0) continue;

        std::memcpy(&previous_[index], column.data(), column.size_bytes());
        // The lines of upright_ must follow each other without padding, since the step is
        // `columns` pixels.
        put_column(column, band + x, columns);
        left = std::min(left, x);
        right = x + 1;
    }
    if (left < right) changes_.push_back({left, top, right - left, band_height});
}

bool DeskPicture::can_magnify_into(const SDL_Surface& target, const SDL_Rect& area) const {
    // magnify writes pixels directly, without converting or clipping, so format and size must fit
    // beforehand.
    return target.format->format == upright_->format->format && area.w % width() == 0 &&
           area.h == area.w / width() * height() && area.x + area.w <= target.w && area.y + area.h <= target.h;
}

SDL_Rect DeskPicture::magnify(const SDL_Rect& part, SDL_Surface& target, const SDL_Rect& area) const {
    const int multiple = area.w / width();
    const SDL_Rect to{area.x + part.x * multiple, area.y + part.y * multiple, part.w * multiple, part.h * multiple};
    for (int line = 0; line < part.h; ++line) {
        const int y = to.y + line * multiple;
        uint32_t* const wide = pixel_at(target, to.x, y);
        widen({pixel_at(*upright_, part.x, part.y + line), static_cast<size_t>(part.w)}, wide, multiple);
        for (int copy = 1; copy < multiple; ++copy) std::copy_n(wide, to.w, pixel_at(target, to.x, y + copy));
    }
    return to;
}

void DeskPicture::draw_all(SDL_Surface& target, const SDL_Rect& area) {
    changes_.clear();

    // Whole multiples stay sharp. Other sizes are smoothed, or the strokes of letters would differ in width.
    const bool smooth = area.w % width() != 0;
    if (!smooth || SDL_SoftStretchLinear(upright_.get(), nullptr, &target, &area) != 0) {
        // SDL_BlitScaled writes the clipped rectangle back, and `area` is const.
        SDL_Rect clipped = area;
        SDL_BlitScaled(upright_.get(), nullptr, &target, &clipped);
    }
}

std::vector<SDL_Rect> DeskPicture::draw_changes(SDL_Surface& target, const SDL_Rect& area) {
    // Smoothed parts would not join without seams.
    if (!can_magnify_into(target, area)) {
        draw_all(target, area);
        return {area};
    }
    // The rectangles change here from the picture's coordinates to the target's, which the caller
    // needs to update the window.
    for (SDL_Rect& part : changes_) part = magnify(part, target, area);
    return std::exchange(changes_, {});
}

}  // namespace ovx
