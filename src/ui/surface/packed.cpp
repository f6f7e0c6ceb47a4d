#include "ui/surface/packed.h"

#include <algorithm>
#include <vector>

#include "common/lzbmp.h"

namespace ovx {
namespace {

class NibbleReader {
public:
    explicit NibbleReader(std::span<const uint8_t> data) : data_(data) {}

    bool at_end() const { return position_ >= 2 * data_.size(); }

    // Zero after the end.
    int next() {
        if (at_end()) return 0;
        const size_t position = position_++;
        return data_[position / 2] >> (position % 2 * 4) & 15;
    }

private:
    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

struct Run {
    int length;
    bool visible;
    uint16_t colour;
};

Rect surface_rle_clip(const Surface& surface, const RleImage& glyph, Point at) {
    return surface.bits_per_pixel == 16 ? surface_clip_rect(surface, rect_at(at, glyph.size)) : Rect{};
}

template <class RunReader>
void paint_runs(Surface& surface, const RleImage& glyph, Point at, RunReader read_run) {
    const Rect clip = surface_rle_clip(surface, glyph, at);
    if (clip.empty()) return;

    const int row_end = at.x + glyph.size.width;
    NibbleReader nibbles(glyph.data);
    Point pen = at;
    while (pen.y < clip.bottom && !nibbles.at_end()) {
        for (Run run = read_run(nibbles); run.length > 0;) {
            const int length = std::min(run.length, row_end - pen.x);
            const Rect piece = intersection(rect_at(pen, {length, 1}), clip);
            if (run.visible && !piece.empty()) {
                std::fill_n(surface.pixels16() + surface.offset_of(top_left(piece)), piece.width(), run.colour);
            }
            run.length -= length;
            pen = pen.x + length < row_end ? Point{pen.x + length, pen.y} : Point{at.x, pen.y + 1};
        }
    }
}

}  // namespace

void surface_draw_rle_image(Surface& surface, const RleImage& image, Point at) {
    paint_runs(surface, image, at, [](NibbleReader& nibbles) {
        const int value = nibbles.next();
        const bool single = value < 7;
        const size_t colour = single ? value : nibbles.next();
        const bool visible = colour >= 1 && colour <= UiColourTable::size;
        return Run{single ? 1 : value - 4, visible, visible ? ui_colours.rgb565[colour - 1] : uint16_t{}};
    });
}

void surface_draw_rle_mask(Surface& surface, const RleImage& mask, Point at, UiColour colour) {
    bool visible = true;
    paint_runs(surface, mask, at, [&](NibbleReader& nibbles) {
        const int value = nibbles.next();
        visible = !visible;
        return Run{value < 8 ? value : (value - 8) * 16 + nibbles.next(), visible, rgb565_of(colour)};
    });
}

int surface_unpack(std::span<uint8_t> destination, std::span<const uint8_t> packed) {
    if (packed.empty()) return 1;
    const std::vector<uint8_t> bytes = lzbmp_decode(packed[0], destination.size(), packed.subspan(1));
    if (bytes.size() != destination.size()) return 1;
    std::ranges::copy(bytes, destination.begin());
    return 0;
}

ScopedSurface surface_create_from_icon(const IconSource& icon, int bits_per_pixel) {
    ScopedSurface surface =
        surface_create(icon.size, icon.alpha.empty() ? Alpha::without : Alpha::with, bits_per_pixel);
    if (!surface) return nullptr;
    const size_t count = surface->pixel_count;
    if (surface_unpack({surface->pixels, count * surface->bytes_per_pixel}, icon.pixels) != 0) return nullptr;
    if (surface->alpha && surface_unpack({surface->alpha, count}, icon.alpha) != 0) return nullptr;
    return surface;
}

}  // namespace ovx
