/*
 * Moves glyphs between font memory and a one-bit picture that has a fixed slot for each character.
 * Reading loads the whole picture, then copies out the parts that the caller still misses. Drawing
 * fills a blank picture from the host's font and the built-in glyphs and saves it as a file that
 * the reading half accepts. Both directions share the slot functions and FontCacheBitmap, so a
 * change to the layout affects them together and makes existing files unreadable or wrong.
 */
#include "screen/font_bitmap.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "common/bmp.h"
#include "common/bytes.h"
#include "common/hostfile.h"
#include "common/owner.h"
#include "common/sjis.h"
#include "machine/font_memory.h"
#include "machine/host.h"
#include "screen/font_builtin.h"
#include "screen/font_jis.h"

namespace ovx {
namespace {

// A glyph's place in the picture: its leftmost byte, its top line, and its width in bytes.
struct Slot {
    uint32_t column, top, width;
};

constexpr Slot ank_slot(uint32_t code) { return {code, 0, 1}; }
// Rows run across the picture and cells run down it. Cell 0 would fall on the line of slots that
// ank_slot uses, so wide characters start at cell 1.
constexpr Slot wide_slot(uint32_t row, uint32_t cell) { return {2 * row, glyph_lines * cell, 2}; }

// Line by line; a narrow glyph uses the first half.
using Glyph = std::array<uint8_t, wide_glyph_size>;

struct FontCacheBitmap {
    static constexpr int32_t side = 2048;
    // A multiple of four bytes, as BMP lines must be, so the array matches the file's image data
    // without padding.
    static constexpr uint32_t stride = side / 8;
    // A set bit is white in the file but ink in a glyph, hence the exclusive-or on the way in and
    // out.
    static constexpr uint8_t paper = 0xFF;

    std::array<uint8_t, stride * side> pixels;  // the bottom line comes first

    static uint32_t index(Slot slot, uint32_t byte) {
        // Counts lines from the bottom. For the slot {2, 16, 2}, byte 3 is the right byte of the
        // glyph's second line: (2047 - 16 - 1) * 256 + 2 + 1 = 519683.
        return (side - 1 - slot.top - byte / slot.width) * stride + slot.column + byte % slot.width;
    }

    Glyph glyph_at(Slot slot) const {
        Glyph glyph{};
        for (uint32_t i = 0; i < slot.width * glyph_lines; ++i) glyph[i] = pixels[index(slot, i)] ^ paper;
        return glyph;
    }

    void draw(Slot slot, std::span<const uint8_t> glyph) {
        for (uint32_t i = 0; i < slot.width * glyph_lines; ++i) pixels[index(slot, i)] = glyph[i] ^ paper;
    }
};

// Null when memory has run out.
std::unique_ptr<FontCacheBitmap> new_bitmap() {
    // The pixels are left uninitialised, so the caller must fill or read all of them before using
    // any.
    return std::unique_ptr<FontCacheBitmap>(new (std::nothrow) FontCacheBitmap);
}

// ---- Reading

std::unique_ptr<FontCacheBitmap> load_bitmap(const char* path) {
    const ScopedFile file(hostfile_open_read(path));
    BmpFileHeader file_header;
    BmpInfoHeader header;
    BmpImageInfo image;
    // The order matters: each header is examined only after it has been read in full. Size, depth
    // and image size must match exactly, because the pixels are read straight into the array.
    const bool is_font =
        file.is_open() && hostfile_read_at(file, 0, bytes_of(file_header)) && file_header.signature == bmp_signature &&
        hostfile_read_at(file, sizeof file_header, bytes_of(header)) && bmp_read_info_header(header, image) == 0 &&
        image.width == FontCacheBitmap::side && image.height == FontCacheBitmap::side && image.bits_per_pixel == 1 &&
        header.image_size == sizeof(FontCacheBitmap::pixels);
    auto bitmap = is_font ? new_bitmap() : nullptr;
    // A picture cut short counts as no picture, so no half-filled bitmap gets out.
    if (bitmap && !hostfile_read_at(file, file_header.data_offset, bitmap->pixels)) return nullptr;
    return bitmap;
}

void take_ank(const FontCacheBitmap& bitmap, CodeRange codes) {
    for (uint32_t code = codes.first; code <= codes.last; ++code) {
        font_put_ank16(bitmap.glyph_at(ank_slot(code)), {code, code});
    }
}

// Second byte 0 is where the one-byte characters are.
void take_rows(const FontCacheBitmap& bitmap, CodeRange rows) {
    for (uint32_t cell = 0x01; cell <= 0x7F; ++cell) {
        for (uint32_t row = rows.first; row <= rows.last; ++row) {
            font_put_wide(bitmap.glyph_at(wide_slot(row, cell)), row, cell);
        }
    }
}

// ---- Drawing

// `character` is a Shift-JIS code of as many bytes as the slot is wide. What exceeds the slot is cut off.
void draw_host_glyph(FontCacheBitmap& bitmap, Slot slot, HostFont* font, uint16_t character) {
    const char text[] = {static_cast<char>(high_byte(character)), static_cast<char>(low_byte(character)), '\0'};
    // A one-byte character starts at text[1], past the unused high byte; a two-byte character
    // starts at text[0].
    const HostGlyph* rendered = hostfont_get_glyph(font, &text[2 - slot.width]);
    // The slot then stays as it was, which is blank paper during font_make_cache.
    if (!rendered) return;

    Glyph glyph{};
    const int32_t width = std::min<int32_t>(rendered->width, 8 * slot.width);
    const int32_t height = std::min<int32_t>(rendered->height, glyph_lines);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Any coverage above zero becomes ink, since there are no grey levels. Pixel x = 10
            // sets bit 20h of the line's second byte.
            if (rendered->coverage[y * rendered->width + x]) glyph[y * slot.width + x / 8] |= 0x80 >> x % 8;
        }
    }
    bitmap.draw(slot, glyph);
}

void draw_ank(FontCacheBitmap& bitmap, HostFont* font) {
    constexpr CodeRange roman{0x20, 0x7E}, kana{0xA1, 0xDF};
    for (const CodeRange codes : {roman, kana}) {
        for (uint32_t code = codes.first; code <= codes.last; ++code) {
            draw_host_glyph(bitmap, ank_slot(code), font, code);
        }
    }
    // Drawn after the host's glyphs, so that the built-in ones win where both have a code.
    for (const auto& [codes, glyphs] : font_builtin_ank16()) {
        for (uint32_t i = 0; i < codes.count(); ++i) {
            // The span runs on to the end of the range's glyphs, but draw takes only the slot's
            // share of it.
            bitmap.draw(ank_slot(codes.first + i), glyphs.subspan(i * glyph_lines));
        }
    }
}

void draw_rows(FontCacheBitmap& bitmap, HostFont* font) {
    for (uint32_t row = font_range::level1_rows.first; row <= font_range::extension_rows.last; ++row) {
        for (uint32_t cell = font_range::cells.first; cell <= font_range::cells.last; ++cell) {
            Slot slot = wide_slot(row, cell);
            // Cells that pass the test come from the host's font, under their revised code. The
            // built-in glyphs serve only the others, and a cell with neither stays blank.
            if (const uint16_t code = jis_code(row, cell); font_is_valid_cell(code)) {
                draw_host_glyph(bitmap, slot, font, sjis_from_jis(font_revised_code(code)));
            } else if (const std::span<const uint8_t> builtin = font_builtin_glyph(row, cell); !builtin.empty()) {
                // The glyph's size gives its width: glyph_lines bytes make it one byte wide and
                // fill only the left half of the slot, twice as many fill it all.
                slot.width = builtin.size() / glyph_lines;
                bitmap.draw(slot, builtin);
            }
        }
    }
}

void save_bitmap(const FontCacheBitmap& bitmap, const char* path) {
    static constexpr std::array<BmpPaletteEntry, 2> palette = {{{0x00, 0x00, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0}}};
    BmpFileHeader file_header;
    BmpInfoHeader header;
    bmp_build_info_header(header, {FontCacheBitmap::side, FontCacheBitmap::side, 1});
    bmp_build_file_header(&file_header, header);

    ScopedFile file(hostfile_create(path));
    if (!file.is_open()) return;
    const auto write = [&](std::span<const uint8_t> bytes) { return hostfile_write_all(file, bytes); };
    // Stops at the first write that fails.
    if (write(bytes_of(file_header)) && write(bytes_of(header)) && write(bytes_of(palette)) && write(bitmap.pixels)) {
        return;
    }
    // An open file cannot be deleted, so it is closed first. Deleting it keeps a partial cache
    // from being found later.
    file.close();
    hostfile_delete(path);
}

}  // namespace

FontParts font_read_bmp(const char* path, FontParts missing) {
    // The file is not even opened when none of the parts that a picture can supply is missing.
    const auto bitmap = missing & font_bitmap_parts ? load_bitmap(path) : nullptr;
    if (!bitmap) return missing;

    // Parts are claimed only once the picture has loaded completely. A failure therefore returns
    // the set unchanged, which is how read_cache notices it.
    if (claim(missing, font_part::ank16_low)) take_ank(*bitmap, font_range::ank_low);
    if (claim(missing, font_part::ank16_high)) take_ank(*bitmap, font_range::ank_high);
    if (claim(missing, font_part::level1)) take_rows(*bitmap, font_range::level1_rows);
    if (claim(missing, font_part::level2)) take_rows(*bitmap, font_range::level2_rows);
    if (claim(missing, font_part::extension)) take_rows(*bitmap, font_range::extension_rows);
    return missing;
}

void font_make_cache(const char* path) {
    const Owner<HostFont, hostfont_destroy> font(hostfont_create(glyph_lines, 0, nullptr));
    const auto bitmap = font ? new_bitmap() : nullptr;
    // Without a font or memory no file is written, and the caller learns of it only by trying to
    // read the cache.
    if (!bitmap) return;

    // Must come before any drawing, since slots without a glyph are never written.
    bitmap->pixels.fill(FontCacheBitmap::paper);
    draw_ank(*bitmap, font.get());
    draw_rows(*bitmap, font.get());
    save_bitmap(*bitmap, path);
}

}  // namespace ovx
