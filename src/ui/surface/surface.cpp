#include "ui/surface/surface.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "common/resample.h"
#include "machine/host.h"
#include "ui/surface/rgb565.h"

namespace ovx {
namespace {

// Where an alpha plane lies that was made together with its surface.
uint8_t* after_header(Surface& surface) { return reinterpret_cast<uint8_t*>(&surface + 1); }

bool has_added_alpha(Surface& surface) { return surface.alpha != after_header(surface); }

Alpha alpha_of(const Surface& surface) { return surface.alpha ? Alpha::with : Alpha::without; }

// A clipped rectangle as painters walk it. It has no rows when it is empty.
struct SurfaceSpan {
    int offset;  // of its first pixel
    int width, rows;
};

SurfaceSpan surface_rect_span(const Surface& surface, const Rect& rect) {
    const Rect area = surface_clip_rect(surface, rect);
    if (area.empty()) return {};
    return {surface.offset_of(top_left(area)), area.width(), area.height()};
}

// Calls paint(offset of the first pixel, width) for each row.
template <class Painter>
void for_each_row(const Surface& surface, const Rect& rect, Painter paint) {
    const SurfaceSpan span = surface_rect_span(surface, rect);
    for (int row = 0; row < span.rows; ++row) paint(span.offset + row * surface.width, span.width);
}

// The order in which the cells of a 4 x 4 block take the next level as the fraction grows.
constexpr int dither_order[4][4] = {
    {10, 2, 8, 0},
    {6, 14, 4, 12},
    {9, 1, 11, 3},
    {5, 13, 7, 15},
};

// One channel of a gradient, in levels of four bits.
class ChannelRamp {
public:
    ChannelRamp(uint32_t from, uint32_t to, int width)
        : start_(static_cast<int>(from & 15)),
          direction_((to & 15) < (from & 15) ? -1 : 1),
          step_((std::abs(static_cast<int>(to & 15) - start_) << 20) / width) {}

    int level_at(int x, int y) const {
        const int sixteenths = x * step_ >> 16;
        const bool rounds_on = (sixteenths & 15) > dither_order[y & 3][x & 3];
        return start_ + direction_ * ((sixteenths >> 4) + rounds_on);
    }

private:
    int start_, direction_, step_;
};

}  // namespace

ScopedSurface surface_create(Size size, Alpha alpha, int bits_per_pixel) {
    if (bits_per_pixel == 0) bits_per_pixel = 16;
    if (bits_per_pixel < 1 || bits_per_pixel > 32) return nullptr;
    if (size.width <= 0 || size.height <= 0 || size.height > max_surface_pixels / size.width) return nullptr;

    const int bytes_per_pixel = (bits_per_pixel + 7) / 8;
    const int pixel_count = size.width * size.height;
    const int alpha_bytes = alpha == Alpha::with ? (pixel_count + 7) & ~7 : 0;  // keeps the pixels aligned
    auto* surface =
        static_cast<Surface*>(std::calloc(sizeof(Surface) + alpha_bytes + pixel_count * bytes_per_pixel, 1));
    if (!surface) return nullptr;

    *surface = {
        .width = size.width,
        .height = size.height,
        .bytes_per_pixel = bytes_per_pixel,
        .stride = size.width * bytes_per_pixel,
        .place{},
        .bits_per_pixel = bits_per_pixel,
        .pixel_count = pixel_count,
        .pixels = after_header(*surface) + alpha_bytes,
        .alpha = alpha_bytes ? after_header(*surface) : nullptr,
    };
    return ScopedSurface(surface);
}

void surface_destroy(Surface* surface) {
    if (surface && has_added_alpha(*surface)) std::free(surface->alpha);
    std::free(surface);
}

ScopedSurface surface_create_resized(const Surface& source, Size size, int bits_per_pixel) {
    ScopedSurface copy = surface_create(size, alpha_of(source), bits_per_pixel);
    if (!copy) return nullptr;
    auto resampler = resample_create(size.width, size.height, source.width, source.height);
    if (!resampler) return nullptr;

    const ResampleMode mode = resample_mode(copy->bits_per_pixel, source.bits_per_pixel);
    resampler->run(mode, copy->pixels, copy->stride, source.pixels, source.stride);
    if (source.alpha) resampler->run(ResampleMode::to8_from8, copy->alpha, copy->width, source.alpha, source.width);
    return copy;
}

ScopedSurface surface_duplicate(const Surface& source) {
    ScopedSurface copy = surface_create(size_of(source.bounds()), alpha_of(source), source.bits_per_pixel);
    if (!copy) return nullptr;
    copy->place = source.place;
    std::copy_n(source.pixels, source.stride * source.height, copy->pixels);
    if (source.alpha) std::copy_n(source.alpha, source.pixel_count, copy->alpha);
    return copy;
}

int surface_add_alpha(Surface& surface) {
    if (!surface.alpha) surface.alpha = static_cast<uint8_t*>(std::calloc(surface.pixel_count, 1));
    return surface.alpha ? 0 : 1;
}

void surface_clear(Surface& surface, const Rect& rect) {
    const int bytes = surface.bytes_per_pixel;
    for_each_row(surface, rect,
                 [&](int first, int width) { std::fill_n(surface.pixels + first * bytes, width * bytes, 0); });
    surface_fill_alpha(surface, rect, 0);
}

void surface_fill(Surface& surface, const Rect& rect, uint32_t colour) {
    const auto fill = [&](auto* pixels, auto value) {
        for_each_row(surface, rect, [&](int first, int width) { std::fill_n(pixels + first, width, value); });
    };
    if (surface.bits_per_pixel == 8) fill(surface.pixels, static_cast<uint8_t>(colour));
    if (surface.bits_per_pixel == 16) fill(surface.pixels16(), hostdisplay_rgb_to_565(colour));
}

void surface_fill_alpha(Surface& surface, const Rect& rect, uint8_t alpha) {
    if (!surface.alpha) return;
    for_each_row(surface, rect, [&](int first, int width) { std::fill_n(surface.alpha + first, width, alpha); });
}

void surface_fill_rgb_alpha(Surface& surface, const Rect& rect, uint32_t colour, uint8_t alpha) {
    surface_fill(surface, rect, colour);
    surface_fill_alpha(surface, rect, alpha);
}

void surface_tint(Surface& surface, const Rect& rect, uint32_t colour, int level) {
    if (surface.bits_per_pixel != 16) return;
    const uint16_t tint = hostdisplay_rgb_to_565(colour);
    const int kept = full_level - std::clamp(level, 0, full_level);
    for_each_row(surface, rect, [&](int first, int width) {
        for (uint16_t& pixel : std::span(surface.pixels16() + first, width)) {
            pixel = mix_rgb565(tint, pixel, kept, level_bits);
        }
    });
}

void surface_gradient(Surface& surface, const Rect& rect, uint32_t left_colour, uint32_t right_colour) {
    const SurfaceSpan span = surface_rect_span(surface, rect);
    if (surface.bits_per_pixel != 16 || span.rows == 0) return;

    const ChannelRamp red(left_colour >> 20, right_colour >> 20, span.width);
    const ChannelRamp green(left_colour >> 12, right_colour >> 12, span.width);
    const ChannelRamp blue(left_colour >> 4, right_colour >> 4, span.width);
    for (int y = 0; y < span.rows; ++y) {
        uint16_t* row = surface.pixels16() + span.offset + y * surface.width;
        for (int x = 0; x < span.width; ++x) {
            row[x] = red.level_at(x, y) << 12 | green.level_at(x, y) << 7 | blue.level_at(x, y) << 1;
        }
    }
}

}  // namespace ovx
