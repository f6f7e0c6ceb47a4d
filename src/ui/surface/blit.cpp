#include "ui/surface/blit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "machine/host.h"
#include "ui/surface/rgb565.h"

namespace ovx {
namespace {

// ---- The clipping rules

// Every pixel of `area` exists in both surfaces, so painters need no checks.
struct Transfer {
    Surface& to;
    const Surface& from;
    Rect area;     // in the destination
    Point origin;  // where the source's (0, 0) falls in the destination
};

Transfer at_point(Surface& to, Point at, const Surface& from, const Rect& part) {
    const Point origin = at - top_left(part);
    return {to, from, surface_clip_rect(to, moved(surface_clip_rect(from, part), origin)), origin};
}

Transfer placed(Surface& to, const Rect& clip, const Surface& from, Point offset) {
    const Point origin = from.place + offset;
    return {to, from, intersection(surface_clip_rect(to, clip), moved(from.bounds(), origin)), origin};
}

// ---- Walking the area

enum class Rows : bool { downward, upward };

void copy_plane(const Transfer& t, uint8_t* to, const uint8_t* from, int bytes_per_pixel, Rows order) {
    if (t.area.empty()) return;
    for (int row = 0; row < t.area.height(); ++row) {
        const Point at{t.area.left, order == Rows::downward ? t.area.top + row : t.area.bottom - 1 - row};
        std::memmove(to + t.to.offset_of(at) * bytes_per_pixel,
                     from + t.from.offset_of(at - t.origin) * bytes_per_pixel, t.area.width() * bytes_per_pixel);
    }
}

template <class Source>
struct Pixel {
    uint16_t& to;
    Source from;
    int from_offset;
    Point at;  // in the destination
};

template <class Source = uint16_t, class Operation>
void paint(const Transfer& t, Operation operation) {
    if (t.to.bits_per_pixel != 16 || t.from.bits_per_pixel != 8 * sizeof(Source) || t.area.empty()) return;
    const auto* source = reinterpret_cast<const Source*>(t.from.pixels);
    for (int y = t.area.top; y < t.area.bottom; ++y) {
        uint16_t* row = t.to.pixels16() + t.to.offset_of({0, y});
        int from = t.from.offset_of(Point{t.area.left, y} - t.origin);
        for (int x = t.area.left; x < t.area.right; ++x, ++from) {
            operation(Pixel<Source>{row[x], source[from], from, {x, y}});
        }
    }
}

// ---- Which pixels

constexpr auto everywhere = [](Point) { return true; };

auto in_columns(uint16_t mask) {
    return [mask](Point at) { return mask >> (at.x & 15) & 1; };
}

auto in_rows(uint16_t mask) {
    return [mask](Point at) { return mask >> (at.y & 15) & 1; };
}

auto in_pattern(const BlitPattern& pattern) {
    return [&pattern](Point at) { return pattern[at.y & 7] << (at.x & 7) & 0x80; };
}

// ---- The pixel operations

// False when the depths differ.
bool copy(const Transfer& t, Rows order = Rows::downward) {
    if (t.to.bits_per_pixel != t.from.bits_per_pixel) return false;
    copy_plane(t, t.to.pixels, t.from.pixels, t.to.bytes_per_pixel, order);
    return true;
}

void copy_with_alpha(const Transfer& t) {
    if (copy(t) && t.to.alpha && t.from.alpha) copy_plane(t, t.to.alpha, t.from.alpha, 1, Rows::downward);
}

void copy_where(const Transfer& t, auto selected) {
    paint(t, [&](auto pixel) {
        if (selected(pixel.at)) pixel.to = pixel.from;
    });
}

void blend_where(const Transfer& t, auto selected, int level = full_level) {
    if (!t.from.alpha) return;
    paint(t, [&](auto pixel) {
        const int alpha = t.from.alpha[pixel.from_offset];
        if (alpha && selected(pixel.at)) {
            pixel.to = mix_rgb565(pixel.to, pixel.from, level * (alpha + 1), level_bits + 8);
        }
    });
}

void transparent(const Transfer& t) {
    if (t.from.alpha) return blend_where(t, everywhere);
    paint(t, [](auto pixel) {
        if (pixel.from) pixel.to = pixel.from;
    });
}

int limited(int level) { return std::clamp(level, 0, full_level); }

void toward(const Transfer& t, uint32_t colour, int level) {
    const uint16_t base = hostdisplay_rgb_to_565(colour);
    paint(t, [&](auto pixel) { pixel.to = mix_rgb565(base, pixel.from, limited(level), level_bits); });
}

Transfer within(Transfer t, const Surface& first) {
    t.area = first.bits_per_pixel == 16 ? surface_clip_rect(first, t.area) : Rect{};
    return t;
}

// `weight_at` gives the 256ths that the transfer's source has against `first`.
void crossfade(const Transfer& t, const Surface& first, auto weight_at) {
    paint(within(t, first), [&](auto pixel) {
        pixel.to = mix_rgb565(first.pixels16()[first.offset_of(pixel.at)], pixel.from, weight_at(pixel.at), 8);
    });
}

auto constant_weight(int level) {
    return [weight = limited(level) << (8 - level_bits)](Point) { return weight; };
}

// Draws in squares; each one takes its pixel `step` further on in the source.
void in_blocks(const Transfer& t, int block, int step) {
    const Point corner = top_left(t.area);
    paint(t, [&](auto pixel) {
        const Point inside = pixel.at - corner;
        const Point sample{inside.x / block * step, inside.y / block * step};
        pixel.to = t.from.pixels16()[t.from.offset_of(corner - t.origin + sample)];
    });
}

// Maps the points of one rectangle, which is not empty, into another.
class Stretch {
public:
    Stretch(const Rect& area, const Rect& onto)
        : area_(area),
          onto_(onto),
          x_step_((int64_t{onto.width()} << fraction_bits) / area.width()),
          y_step_((int64_t{onto.height()} << fraction_bits) / area.height()) {}

    Point operator()(Point at) const {
        return {onto_.left + static_cast<int>((at.x - area_.left) * x_step_ >> fraction_bits),
                onto_.top + static_cast<int>((at.y - area_.top) * y_step_ >> fraction_bits)};
    }

private:
    static constexpr int fraction_bits = 10;
    Rect area_, onto_;
    int64_t x_step_, y_step_;
};

}  // namespace

void surface_blit(Surface& to, Point at, const Surface& from, const Rect& part) { copy(at_point(to, at, from, part)); }

void surface_draw_placed(Surface& to, const Rect& clip, const Surface& from, Point offset) {
    copy(placed(to, clip, from, offset));
}

void surface_blit_overlap(Surface& to, Point at, const Surface& from, const Rect& part) {
    const Transfer t = at_point(to, at, from, part);
    copy(t, t.origin.y > 0 ? Rows::upward : Rows::downward);
}

void surface_blit_with_alpha(Surface& to, Point at, const Surface& from, const Rect& part) {
    copy_with_alpha(at_point(to, at, from, part));
}

void surface_draw_placed_alpha(Surface& to, const Rect& clip, const Surface& from, Point offset) {
    copy_with_alpha(placed(to, clip, from, offset));
}

void surface_draw_placed_mark(Surface& to, const Rect& clip, const Surface& from, Point offset, uint8_t mark) {
    const Transfer t = placed(to, clip, from, offset);
    if (to.alpha && copy(t)) surface_fill_alpha(to, t.area, mark);
}

void surface_blit_pattern(Surface& to, Point at, const Surface& from, const Rect& part, const BlitPattern& pattern) {
    copy_where(at_point(to, at, from, part), in_pattern(pattern));
}

void surface_draw_placed_pattern(Surface& to, const Rect& clip, const Surface& from, Point offset,
                                 const BlitPattern& pattern) {
    copy_where(placed(to, clip, from, offset), in_pattern(pattern));
}

void surface_draw_placed_columns(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask) {
    copy_where(placed(to, clip, from, offset), in_columns(mask));
}

void surface_draw_placed_rows(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask) {
    copy_where(placed(to, clip, from, offset), in_rows(mask));
}

void surface_blit_transparent(Surface& to, Point at, const Surface& from, const Rect& part) {
    transparent(at_point(to, at, from, part));
}

void surface_draw_placed_transparent(Surface& to, const Rect& clip, const Surface& from, Point offset) {
    transparent(placed(to, clip, from, offset));
}

void surface_blit_blend_mark(Surface& to, Point at, const Surface& from, const Rect& part) {
    if (!to.alpha || !from.alpha) return;
    const Transfer t = at_point(to, at, from, part);
    blend_where(t, everywhere);
    paint(t, [&](auto pixel) {
        if (from.alpha[pixel.from_offset]) to.alpha[to.offset_of(pixel.at)] = opaque;
    });
}

void surface_draw_placed_fade(Surface& to, const Rect& clip, const Surface& from, Point offset, int level) {
    blend_where(placed(to, clip, from, offset), everywhere, limited(level));
}

void surface_draw_placed_alpha_columns(Surface& to, const Rect& clip, const Surface& from, Point offset,
                                       uint16_t mask) {
    blend_where(placed(to, clip, from, offset), in_columns(mask));
}

void surface_draw_placed_alpha_rows(Surface& to, const Rect& clip, const Surface& from, Point offset, uint16_t mask) {
    blend_where(placed(to, clip, from, offset), in_rows(mask));
}

void surface_blit_mix(Surface& to, Point at, const Surface& from, const Rect& part, int kept) {
    const int weight = 256 - std::clamp(kept, 0, 256);
    paint(at_point(to, at, from, part), [&](auto pixel) { pixel.to = mix_rgb565(pixel.to, pixel.from, weight, 8); });
}

void surface_blit_toward(Surface& to, Point at, const Surface& from, const Rect& part, uint32_t colour, int level) {
    toward(at_point(to, at, from, part), colour, level);
}

void surface_draw_placed_toward(Surface& to, const Rect& clip, const Surface& from, Point offset, uint32_t colour,
                                int level) {
    toward(placed(to, clip, from, offset), colour, level);
}

void surface_draw_placed_colourise(Surface& to, const Rect& clip, const Surface& from, Point offset, uint32_t colour) {
    const uint16_t ink = hostdisplay_rgb_to_565(colour);
    paint(placed(to, clip, from, offset), [&](auto pixel) {
        int mixed = 0;
        for (const int field : rgb565_fields) {
            const int bits = std::popcount<unsigned>(field);
            const int amount = (pixel.from & field) >> std::countr_zero<unsigned>(field);
            const int kept = (pixel.from & field) == field ? 0 : (1 << bits) - amount;
            mixed |= mix_field(ink, pixel.to, field, kept, bits);
        }
        pixel.to = mixed;
    });
}

void surface_draw_placed_coverage(Surface& to, const Rect& clip, const Surface& from, Point offset, uint32_t colour) {
    const uint16_t ink = hostdisplay_rgb_to_565(colour);
    paint<uint8_t>(placed(to, clip, from, offset), [&](auto pixel) {
        if (pixel.from) pixel.to = mix_rgb565(ink, pixel.to, opaque - pixel.from, 8);
    });
}

void surface_crossfade(Surface& to, Point at, const Surface& first, const Surface& second, const Rect& part,
                       int level) {
    crossfade(at_point(to, at, second, part), first, constant_weight(level));
}

void surface_crossfade_placed(Surface& to, const Rect& clip, const Surface& first, const Surface& second, Point offset,
                              int level) {
    crossfade(placed(to, clip, second, offset), first, constant_weight(level));
}

void surface_transition(Surface& to, const Rect& clip, const Surface& first, const Surface& second, Point offset,
                        const Surface& map, int bias) {
    const Transfer t = within(placed(to, clip, second, offset), first);
    if (t.area.empty() || map.bits_per_pixel != 8) return;
    const Stretch in_map(t.area, map.bounds());
    crossfade(t, first, [&](Point at) { return std::clamp(bias + map.pixels[map.offset_of(in_map(at))] + 1, 0, 256); });
}

void surface_blit_zoom(Surface& to, Point at, const Surface& from, const Rect& part, int block) {
    in_blocks(at_point(to, at, from, part), std::max(block, 1), 1);
}

void surface_blit_mosaic(Surface& to, Point at, const Surface& from, const Rect& part, int block) {
    block = std::max(block, 1);
    in_blocks(at_point(to, at, from, part), block, block);
}

void surface_blit_stretch(Surface& to, const Rect& area, const Surface& from, const Rect& part) {
    const Rect target = surface_clip_rect(to, area);
    const Rect source = surface_clip_rect(from, part);
    if (to.bits_per_pixel != 16 || from.bits_per_pixel != 16 || target.empty() || source.empty()) return;

    const Stretch in_source(target, source);
    for (int y = target.top; y < target.bottom; ++y) {
        for (int x = target.left; x < target.right; ++x) {
            to.pixels16()[to.offset_of({x, y})] = from.pixels16()[from.offset_of(in_source({x, y}))];
        }
    }
}

}  // namespace ovx
