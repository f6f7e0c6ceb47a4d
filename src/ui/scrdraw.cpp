/*
 * Draws pictures, rectangles, glyphs and gradients as 16-bit pixel values. Pixels are reached
 * through `PictureTarget::at`, so the same loops serve a target turned any way. A BMP is first
 * checked and reduced to a `Bmp4Info`, which can then be drawn repeatedly without parsing. Both
 * glyph functions share `paint_glyph` and differ in what they do with clear bits, and small text
 * is rebuilt into the same glyph format.
 */
#include "ui/scrdraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"

namespace ovx {

extern const std::span<const uint8_t> small_font;

namespace {

constexpr size_t glyph_header_size = 2;

// The small font leaves out the height that all of its glyphs share.
constexpr uint8_t small_font_height = 7;
// A width byte, then one byte for each row. A glyph can thus be at most 8 pixels wide; with 9,
// `paint_glyph` would want two bytes a row and draw nothing.
constexpr size_t small_glyph_size = 1 + small_font_height;

// Empty for a byte that has none.
std::span<const uint8_t> small_glyph(uint8_t code) {
    constexpr int first_ascii = 0x20, ascii_count = 96, first_kana = 0xA0, kana_count = 64;
    // Nothing checks the range here: the font has to hold 96 + 64 = 160 glyphs, or 1280 bytes. 'A'
    // (0x41) is number 33, at offset 264.
    const auto numbered = [](int number) { return small_font.subspan(number * small_glyph_size, small_glyph_size); };
    if (code >= first_ascii && code < first_ascii + ascii_count) return numbered(code - first_ascii);
    if (code >= first_kana && code < first_kana + kana_count) return numbered(ascii_count + code - first_kana);
    return {};
}

bool is_drawable(const PictureTarget& target) { return target.bits_per_pixel == 16; }

// `align` has the two horizontal bits, or the vertical ones in their place.
int aligned(int room, unsigned align) {
    // Both bits together fall to the default and align to the left or top.
    switch (align & (picture_align::centre | picture_align::right)) {
        case picture_align::centre: return room / 2;
        case picture_align::right: return room;
        default: return 0;
    }
}

template <class Painter>
void paint_glyph(const PictureTarget& target, std::span<const uint8_t> glyph, Point at, Painter paint) {
    if (!is_drawable(target) || glyph.size() < glyph_header_size) return;
    const int width = glyph[0], height = glyph[1];
    const size_t stride = (width + 7) / 8;
    const auto rows = glyph.subspan(glyph_header_size);
    // Checked before the first pixel, so a truncated glyph leaves no partial drawing.
    if (rows.size() < stride * height) return;

    for (int y = 0; y < height; ++y) {
        // The shift binds tighter than the `&`. For x = 10 this tests 0x20 in the row's second
        // byte.
        for (int x = 0; x < width; ++x) paint(target.at(at.x + x, at.y + y), rows[y * stride + x / 8] & 0x80 >> x % 8);
    }
}

}  // namespace

int scrdraw_parse_bmp4(Bmp4Info& info, std::span<const uint8_t> file) {
    // Both headers are read after this check, so it has to come first.
    if (file.size() < bmp_palette_offset) return 1;
    const auto file_header = load_le<BmpFileHeader>(file.data());
    const auto header = load_le<BmpInfoHeader>(&file[sizeof file_header]);
    BmpImageInfo image{};
    if (file_header.signature != bmp_signature || bmp_read_info_header(header, image) != 0) return 1;
    if (image.bits_per_pixel != 4) return 1;

    // Widened before `abs`, as the lowest 32-bit height has no positive counterpart in 32 bits.
    const uint64_t stride = bmp_row_stride(header), height = std::abs(int64_t{image.height});
    const size_t colours = std::min<size_t>(header.colours_used, bmp4_colours);
    // A byte holds two pixels, so twice the stride has to cover the width.
    if (stride * 2 < static_cast<uint64_t>(image.width) || file_header.data_offset + stride * height > file.size() ||
        bmp_palette_offset + colours * sizeof(BmpPaletteEntry) > file.size()) {
        return 1;
    }

    // A positive height means that the bottom row is stored first. With 3 rows of 8 bytes, the top
    // row is then at offset 16 and the step is -8.
    const bool bottom_up = image.height > 0;
    info = {.top_row = &file[file_header.data_offset + (bottom_up ? stride * (height - 1) : 0)],
            .width = image.width,
            .height = static_cast<int>(height),
            .row_step = static_cast<int>(stride) * (bottom_up ? -1 : 1),
            .palette_count = colours,
            .palette{}};
    std::memcpy(info.palette.data(), file.data() + bmp_palette_offset, colours * sizeof(BmpPaletteEntry));
    return 0;
}

int scrdraw_bmp4(const PictureTarget& target, const Bmp4Info& picture, PaletteConverter convert, unsigned align) {
    if (!is_drawable(target) || picture.width > target.width || picture.height > target.height) return 1;

    // Zeroed, so a pixel whose index lies beyond the picture's palette is drawn as 0.
    std::array<uint16_t, bmp4_colours> values{};
    convert(values, std::span(picture.palette).first(picture.palette_count), target.bits_per_pixel);

    const int left = aligned(target.width - picture.width, align);
    // The shift brings `middle` and `bottom` to the places of `centre` and `right`.
    const int top = aligned(target.height - picture.height, align >> 2);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.top_row + y * picture.row_step;
        for (int x = 0; x < picture.width; ++x) {
            // The left pixel of each pair is in the upper four bits.
            target.at(left + x, top + y) = values[x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4];
        }
    }
    return 0;
}

int scrdraw_bmp4(const PictureTarget& target, std::span<const uint8_t> file, PaletteConverter convert, unsigned align) {
    Bmp4Info picture{};
    return scrdraw_parse_bmp4(picture, file) != 0 ? 1 : scrdraw_bmp4(target, picture, convert, align);
}

void scrdraw_fill_rect(const PictureTarget& target, const Rect& rect, uint16_t value) {
    if (!is_drawable(target)) return;
    // The right and bottom edges are exclusive, so an empty rectangle draws nothing.
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) target.at(x, y) = value;
    }
}

void scrdraw_glyph(const PictureTarget& target, std::span<const uint8_t> glyph, Point at, uint16_t value) {
    paint_glyph(target, glyph, at, [=](uint16_t& pixel, bool set) {
        if (set) pixel = value;
    });
}

void scrdraw_glyph2(const PictureTarget& target, std::span<const uint8_t> glyph, Point at, uint16_t background,
                    uint16_t foreground) {
    // Writes every pixel of the glyph's box, so it can replace earlier text without a fill.
    paint_glyph(target, glyph, at, [=](uint16_t& pixel, bool set) { pixel = set ? foreground : background; });
}

void scrdraw_small_text(const PictureTarget& target, Point at, const char* text, uint16_t value) {
    for (; *text; ++text) {
        const auto stored = small_glyph(static_cast<uint8_t>(*text));
        if (stored.empty()) continue;

        const uint8_t width = stored[0];
        std::array<uint8_t, glyph_header_size + small_font_height> glyph{width, small_font_height};
        std::copy_n(&stored[1], small_font_height, &glyph[glyph_header_size]);
        scrdraw_glyph(target, glyph, at, value);
        // Leaves one blank column: after a glyph 4 wide at x = 10, the next starts at 15.
        at.x += width + 1;
    }
}

void scrdraw_gradient_table(std::span<uint32_t> table, uint32_t first, uint32_t last) {
    if (table.empty()) return;
    const int steps = static_cast<int>(table.size()) - 1;
    // A table of one entry has no steps, so the loop and its division are skipped and the entry
    // becomes `last`.
    for (int i = 0; i < steps; ++i) {
        table[i] = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int from = low_byte(first >> shift), to = low_byte(last >> shift);
            // Each byte is interpolated alone, so nothing carries into its neighbour. In five
            // entries, 0 to 16 gives 0, 4, 8, 12, 16. The signed difference lets a byte fall as
            // well as rise.
            table[i] |= static_cast<uint32_t>(from + (to - from) * i / steps) << shift;
        }
    }
    table.back() = last;
}

}  // namespace ovx
