/*
 * Draws Shift-JIS strings glyph by glyph. surface_draw_text_with clips, splits the string and
 * moves the pen, draw_glyph walks the visible part of one glyph, and a painter passed in as a
 * lambda decides what a covered pixel becomes. The two public drawing functions differ in the
 * painter they choose, which depends on the surface's depth and alpha plane. Pixels with zero
 * coverage keep their colour and alpha.
 */
#include "ui/surface/text.h"

#include <array>

#include "common/sjis.h"
#include "ui/host.h"
#include "ui/surface/rgb565.h"

namespace ovx {
namespace {

// Coverage is handed to mix_rgb565 as a mixing level without scaling, so both ranges have to end
// at the same value.
static_assert(full_coverage == full_level);

// Calls paint(pixel offset, coverage) for every covered pixel inside the clip.
template <class Painter>
void draw_glyph(const Surface& surface, const HostGlyph& glyph, Point at, const Rect& clip, Painter paint) {
    const Rect area = intersection(rect_at(at, {glyph.width, glyph.height}), clip);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // The index counts from the glyph's own corner, not from the clipped area: for an
            // 8-wide glyph at (10, 5), pixel (12, 6) reads coverage[1 * 8 + 2], which is entry 10.
            const int coverage = glyph.coverage[(y - at.y) * glyph.width + x - at.x];
            if (coverage) paint(surface.offset_of({x, y}), coverage);
        }
    }
}

template <class Painter>
Point surface_draw_text_with(const Surface& surface, HostFont* font, const char* text, Point at, Rect clip,
                             Painter paint) {
    clip = surface_clip_rect(surface, clip);
    if (!text || clip.empty()) return at;

    while (const int length = sjis_char_len(text)) {
        // Zero-filled and one byte longer than a double-byte character, so the copy stays
        // terminated.
        std::array<char, 3> character{};
        std::copy_n(text, length, character.begin());
        text += length;
        // A character without a glyph is skipped and takes no room; one outside the clip still
        // moves the pen.
        if (const HostGlyph* glyph = hostfont_get_glyph(font, character.data())) {
            draw_glyph(surface, *glyph, at, clip, paint);
            at.x += glyph->advance;
        }
    }
    return at;
}

}  // namespace

Point surface_draw_text(Surface& surface, HostFont* font, const char* text, uint32_t colour, Point at,
                        const Rect& clip) {
    const auto draw = [&](auto paint) { return surface_draw_text_with(surface, font, text, at, clip, paint); };
    if (surface.bits_per_pixel == 8) {
        return draw([&](int offset, int coverage) { surface.pixels[offset] = colour * coverage >> level_bits; });
    }
    if (surface.bits_per_pixel != 16) return at;

    const auto blend = [&surface, ink = hostdisplay_rgb_to_565(colour)](int offset, int coverage) {
        uint16_t& pixel = surface.pixels16()[offset];
        pixel = mix_rgb565(ink, pixel, full_coverage - coverage, level_bits);
    };
    if (!surface.alpha) return draw(blend);
    return draw([&](int offset, int coverage) {
        blend(offset, coverage);
        surface.alpha[offset] = opaque;
    });
}

Point surface_draw_text_mask(Surface& surface, HostFont* font, const char* text, uint32_t colour, Point at,
                             const Rect& clip) {
    if (surface.bits_per_pixel != 16 || !surface.alpha) return surface_draw_text(surface, font, text, colour, at, clip);
    const uint16_t ink = hostdisplay_rgb_to_565(colour);
    return surface_draw_text_with(surface, font, text, at, clip, [&](int offset, int coverage) {
        surface.pixels16()[offset] = ink;
        surface.alpha[offset] = coverage * opaque >> level_bits;
    });
}

Size text_extent(HostFont* font, const char* text) {
    Size extent{};
    return hostfont_text_extent(font, text, extent) == 0 ? extent : Size{};
}

// Measured on a space. A failed measurement comes back from text_extent as height 0 and gives 16.
int text_line_height(HostFont* font) {
    constexpr int without_font = 16;
    const int height = text_extent(font, " ").height;
    return height > 0 ? height : without_font;
}

}  // namespace ovx
