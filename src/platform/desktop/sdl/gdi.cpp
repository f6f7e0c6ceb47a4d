/*
 * Draws text in software into bitmaps of one bit per pixel. A device context holds no pixels of
 * its own: it points to the bitmap and the font that were selected into it and carries two
 * colours. ExtTextOutW brings these together, as the font names the pixels of the text and the
 * bitmap sets or clears their bits. The caller reaches the same bits through the pointer from
 * CreateDIBSection, until DeleteObject.
 */
#include "platform/gdi.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/desktop/sdl/font.h"

namespace ovx {

struct Bitmap {
    BITMAPINFO info;
    std::vector<BYTE> bits;

    // Points outside are dropped, so text may run over an edge. Rows lie bottom up, with the
    // leftmost pixel in the highest bit: at a height of 16, the point (10, 0) is in row 15, byte
    // 1, bit 0x20. A colour other than the second of the palette clears the bit.
    void plot(int x, int y, COLORREF colour) {
        if (x < 0 || x >= info.biWidth || y < 0 || y >= info.biHeight) return;
        BYTE& byte = bits[(info.biHeight - 1 - y) * dib_row_stride(info.biWidth) + x / 8];
        const int bit = 0x80 >> x % 8;
        byte = static_cast<BYTE>(colour == info.bmiColors[1] ? byte | bit : byte & ~bit);
    }
};

struct DeviceContext {
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    COLORREF text_colour = colour_black, background = colour_white;
};

HDC GetDC(std::nullptr_t) { return new DeviceContext; }
void ReleaseDC(std::nullptr_t, HDC dc) { delete dc; }

HDC CreateCompatibleDC(HDC) { return new DeviceContext; }
void DeleteDC(HDC dc) { delete dc; }

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) { return std::exchange(dc->bitmap, bitmap); }
HFONT SelectObject(HDC dc, HFONT font) { return std::exchange(dc->font, font); }

void DeleteObject(HBITMAP bitmap) { delete bitmap; }
void DeleteObject(HFONT font) { delete font; }

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, BYTE** bits) {
    auto* bitmap = new Bitmap{*info, std::vector<BYTE>(size_t{1} * dib_row_stride(info->biWidth) * info->biHeight)};
    *bits = bitmap->bits.data();
    return bitmap;
}

// The sign of the height is ignored. The caller owns the font and gives it back with DeleteObject.
HFONT CreateFontIndirectW(const LOGFONTW* description) {
    return Font::create(std::abs(description->lfHeight), description->lfWeight >= FW_BOLD,
                        description->lfPitchAndFamily == FIXED_PITCH)
        .release();
}

void SetTextColor(HDC dc, COLORREF colour) { dc->text_colour = colour; }
void SetBkColor(HDC dc, COLORREF colour) { dc->background = colour; }

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const WCHAR* text, UINT length) {
    if (!dc->bitmap || !dc->font) return 0;
    // The background goes first, over the full width of the text, or it would cover the glyphs.
    if (options & ETO_OPAQUE) {
        const int width = dc->font->width({text, length});
        for (int row = 0; row < dc->font->height(); ++row) {
            for (int column = 0; column < width; ++column) dc->bitmap->plot(x + column, y + row, dc->background);
        }
    }
    dc->font->draw({text, length},
                   [&](int column, int row) { dc->bitmap->plot(x + column, y + row, dc->text_colour); });
    return 1;
}

BOOL GetTextExtentExPointW(HDC dc, const WCHAR* text, int length, SIZE* extent) {
    if (!dc->font) return 0;
    *extent = {dc->font->width({text, static_cast<size_t>(length)}), dc->font->height()};
    return 1;
}

}  // namespace ovx
