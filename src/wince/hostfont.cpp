/*
 * Renders characters of a host font into a one-bit bitmap, turns the ink into coverage values and
 * keeps up to 64 glyphs for reuse. hostfont_create sets up the bitmap and the device context;
 * hostfont_get_glyph finds a character by its code and renders it only when it is not cached. The
 * text measurements go through the same cache, so they can replace glyphs too. A glyph pointer is
 * therefore good only until a later lookup reuses its slot.
 */
#include "wince/hostfont.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/hosttext.h"
#include "common/sjis.h"
#include "platform/gdi.h"

namespace ovx {
namespace {

constexpr int smallest_size = 6, largest_size = 128;
constexpr int smallest_plain_size = 10;  // below it, letters are only legible with grey levels
constexpr int smallest_bold_size = 16;

constexpr size_t cached_glyphs = 64;

constexpr const char16_t* fixed_face = u"ＭＳ ゴシック";
constexpr const char16_t* proportional_face = u"ＭＳ Ｐゴシック";

// By the number of inked pixels among four. Thin strokes are made darker than they are.
constexpr std::array<uint8_t, 5> supersampled_coverage{0, 28, 40, 52, full_coverage};

struct CachedGlyph {
    uint16_t code;
    HostGlyph glyph;
};

// Below 10 supersampling is forced on; from 10 to 15 it is dropped together with bold; from 16 to
// 128 the flags stay as asked; above that supersampling is dropped.
uint32_t flags_for_size(int size, uint32_t flags) {
    if (size < smallest_plain_size) return flags | font_flag::supersampled;
    if (size < smallest_bold_size) return flags & ~(font_flag::bold | font_flag::supersampled);
    return size > largest_size ? flags & ~font_flag::supersampled : flags;
}

}  // namespace

struct HostFont {
    int size;
    int scale;  // of the bitmap: 2 with supersampling
    Size cell;  // the largest glyph

    HDC dc;
    HBITMAP bitmap, replaced_bitmap;
    HFONT font, replaced_font;
    std::span<uint8_t> bits;

    std::array<CachedGlyph, cached_glyphs> slots;
    std::array<uint8_t, cached_glyphs> order;  // of the slots in use, the most recent first
    size_t used;
    // Sized once in hostfont_create. Resizing it later could leave the glyphs' spans pointing at
    // freed memory.
    std::vector<uint8_t> coverage;  // a cell for each slot

    int bitmap_width() const { return cell.width * scale; }
    int bitmap_height() const { return cell.height * scale; }

    bool is_inked(int x, int y) const {
        // The bitmap is stored bottom row first, with the leftmost pixel in the highest bit. At a
        // height of 16, the pixel x = 10, y = 0 is in stored row 15, byte 1, mask 0x20.
        return x < bitmap_width() &&
               bits[(bitmap_height() - 1 - y) * dib_row_stride(bitmap_width()) + x / 8] & 0x80 >> x % 8;
    }
};

namespace {

void hostfont_measure_glyph(const HostFont& font, HostGlyph& glyph, std::u16string_view character) {
    glyph.height = font.cell.height;
    SIZE extent{};
    // Without a measurement the glyph takes the whole cell and advances by half the size, rounded
    // up: 7 for a size of 13.
    if (!GetTextExtentExPointW(font.dc, character.data(), static_cast<int>(character.size()), &extent)) {
        glyph.width = font.cell.width;
        glyph.advance = (font.size + 1) / 2;
        return;
    }
    const int width = std::clamp(extent.cx, 0, font.bitmap_width());
    // The extent is in bitmap pixels. At scale 2 an extent of 15 gives a width of 8 and an advance
    // of 7; at scale 1 an extent of 8 gives 9 and 8, a spare column for ink beyond the advance.
    // The cell limits both widths.
    glyph.width = std::min((width + 1) / font.scale, font.cell.width);
    glyph.advance = width / font.scale;
}

void hostfont_to_coverage(const HostFont& font, HostGlyph& glyph) {
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            // Rows are packed by the glyph's own width, not by the cell's.
            uint8_t& coverage = glyph.coverage[y * glyph.width + x];
            if (font.scale == 1) {
                coverage = font.is_inked(x, y) ? full_coverage : 0;
            } else {
                // Counts the ink in a square of four bitmap pixels: three of them give 52.
                coverage = supersampled_coverage[font.is_inked(2 * x, 2 * y) + font.is_inked(2 * x + 1, 2 * y) +
                                                 font.is_inked(2 * x, 2 * y + 1) + font.is_inked(2 * x + 1, 2 * y + 1)];
            }
        }
    }
}

void hostfont_render_glyph(HostFont& font, size_t slot, uint16_t code) {
    // The low byte is the character's first byte. For a single-byte character the high byte is 0
    // and already ends the string.
    const char text[] = {static_cast<char>(low_byte(code)), static_cast<char>(high_byte(code)), '\0'};
    std::array<char16_t, 4> wide{};
    hosttext_to_wide(wide, text);
    const std::u16string_view character = wide.data();

    // Removes the previous glyph, which may have been wider than what the new text paints over.
    std::ranges::fill(font.bits, 0);
    ExtTextOutW(font.dc, 0, 0, ETO_OPAQUE, character.data(), static_cast<UINT>(character.size()));

    font.slots[slot].code = code;
    HostGlyph& glyph = font.slots[slot].glyph;
    hostfont_measure_glyph(font, glyph, character);
    // Each slot owns a block as large as a cell: at 16x16, slot 3 starts at 768. The glyph must be
    // measured first, since its size sets the length, and the limit to the cell keeps it out of
    // the next block.
    glyph.coverage = std::span(font.coverage)
                         .subspan(slot * font.cell.width * font.cell.height, size_t{1} * glyph.width * glyph.height);
    hostfont_to_coverage(font, glyph);
}

// Gives the sum of the advances, and how far the last glyph reaches beyond that.
int measure_text(HostFont* font, const char* text, Size& extent, int& overhang) {
    if (!font || !text) return 1;
    // Empty text still has the height of a line. A null font or text leaves extent untouched.
    extent = {0, font->size};
    for (int length = 0; (length = sjis_char_len(text)) != 0; text += length) {
        const HostGlyph& glyph = *hostfont_get_glyph(font, text);
        extent.width += glyph.advance;
        // Assigned anew for each glyph, not added up, so that the last one decides.
        overhang = std::max(glyph.width - glyph.advance, 0);
    }
    return 0;
}

}  // namespace

HostFont* hostfont_create(int size, uint32_t flags, const char16_t* face) {
    // The sign of the size is ignored, and the flags are chosen before the size is limited: 4 gets
    // supersampling and is then drawn at 6.
    flags = flags_for_size(std::abs(size), flags);
    const bool bold = flags & font_flag::bold, proportional = flags & font_flag::proportional;

    auto font = std::make_unique<HostFont>();
    font->size = std::clamp(std::abs(size), smallest_size, largest_size);
    font->scale = flags & font_flag::supersampled ? 2 : 1;
    // Bold gets one more column for its thicker strokes.
    font->cell = {font->size + bold, font->size};
    font->coverage.resize(cached_glyphs * font->cell.width * font->cell.height);

    // A positive lfHeight asks for the height of the whole character cell, which is what the
    // bitmap has room for.
    const LOGFONTW description{.lfHeight = font->bitmap_height(),
                               .lfWidth = 0,
                               .lfWeight = bold ? FW_BOLD : FW_THIN,
                               .lfCharSet = SHIFTJIS_CHARSET,
                               .lfQuality = DEFAULT_QUALITY,
                               .lfPitchAndFamily = proportional ? VARIABLE_PITCH : FIXED_PITCH,
                               .lfFaceName = face ? face : (proportional ? proportional_face : fixed_face)};
    font->font = CreateFontIndirectW(&description);
    // Nothing else has been created from the system yet, so there is nothing to give back.
    if (!font->font) return nullptr;

    const BITMAPINFO info{font->bitmap_width(), font->bitmap_height(), 1, {colour_black, colour_white}};
    BYTE* bits = nullptr;
    HDC screen = GetDC(nullptr);
    font->bitmap = CreateDIBSection(screen, &info, &bits);
    font->dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    font->bits = {bits, size_t{1} * dib_row_stride(info.biWidth) * info.biHeight};

    // The replaced objects are kept because hostfont_destroy has to select them again.
    font->replaced_bitmap = SelectObject(font->dc, font->bitmap);
    font->replaced_font = SelectObject(font->dc, font->font);
    // White on black makes ink a set bit, as is_inked expects.
    SetTextColor(font->dc, colour_white);
    SetBkColor(font->dc, colour_black);
    // The caller now owns the font and has to hand it to hostfont_destroy.
    return font.release();
}

void hostfont_destroy(HostFont* font) {
    if (!font) return;
    // SelectObject returns the font's own bitmap, which may be deleted only once it is out of the
    // device context. The context goes last.
    DeleteObject(SelectObject(font->dc, font->replaced_bitmap));
    DeleteObject(SelectObject(font->dc, font->replaced_font));
    DeleteDC(font->dc);
    delete font;
}

const HostGlyph* hostfont_get_glyph(HostFont* font, const char* text) {
    if (!font || !text) return nullptr;
    // Bytes 0x82 and 0xA0 make 0xA082, and a plain 'A' makes 0x0041.
    const uint16_t code = make_word(text[0], sjis_char_len(text) == 2 ? text[1] : 0);

    uint8_t* const first = font->order.data();
    uint8_t* found =
        std::find_if(first, first + font->used, [&](uint8_t slot) { return font->slots[slot].code == code; });
    // A miss takes the next free slot while there is one, and otherwise the slot at the end of the
    // order, which has gone unused the longest.
    if (found == first + font->used) {
        if (font->used < cached_glyphs) {
            *found = static_cast<uint8_t>(font->used++);
        } else {
            --found;
        }
        hostfont_render_glyph(*font, *found, code);
    }
    // Moves the slot to the front and the ones before it back by one: with 7 found, 5, 2, 7
    // becomes 7, 5, 2.
    std::rotate(first, found, found + 1);
    return &font->slots[*first].glyph;
}

int hostfont_text_extent(HostFont* font, const char* text, Size& extent) {
    int overhang = 0;
    return measure_text(font, text, extent, overhang);
}

int hostfont_text_extent_max(HostFont* font, const char* text, Size& extent) {
    int overhang = 0;
    const int result = measure_text(font, text, extent, overhang);
    // After a failure the overhang is still 0, so extent stays as the caller passed it.
    extent.width += overhang;
    return result;
}

}  // namespace ovx
