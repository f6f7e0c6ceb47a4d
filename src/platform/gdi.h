// Device contexts: text drawn into one-bit bitmaps, and the escape that tells where the frame buffer is.
// Main thread only.
#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"

namespace ovx {

using HDC = struct DeviceContext*;
using HBITMAP = struct Bitmap*;
using HFONT = struct Font*;

// ---- Contexts

// The screen's.
HDC GetDC(std::nullptr_t window);
void ReleaseDC(std::nullptr_t window, HDC dc);

HDC CreateCompatibleDC(HDC dc);
void DeleteDC(HDC dc);

// Both return what was selected before.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HFONT SelectObject(HDC dc, HFONT font);

void DeleteObject(HBITMAP bitmap);
void DeleteObject(HFONT font);

// ---- Bitmaps

using COLORREF = DWORD;
inline constexpr COLORREF colour_black = 0x000000, colour_white = 0xFFFFFF;

struct BITMAPINFO {
    LONG biWidth, biHeight;
    WORD biBitCount;  // 1
    std::array<COLORREF, 2> bmiColors;
};

// The bits start cleared. Rows are stored from the bottom up, the leftmost pixel in the top bit.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, BYTE** bits);

constexpr int dib_row_stride(int width) { return (width + 31) / 32 * 4; }

// ---- Text

inline constexpr LONG FW_THIN = 100, FW_BOLD = 700;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE FIXED_PITCH = 1, VARIABLE_PITCH = 2;

struct LOGFONTW {
    LONG lfHeight;  // of the character cell
    LONG lfWidth;
    LONG lfWeight;
    BYTE lfCharSet;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    const WCHAR* lfFaceName;
};

// A face that the system lacks is replaced by one of the same pitch. Null when there is none.
HFONT CreateFontIndirectW(const LOGFONTW* description);

void SetTextColor(HDC dc, COLORREF colour);
void SetBkColor(HDC dc, COLORREF colour);

inline constexpr UINT ETO_OPAQUE = 2;

struct SIZE {
    LONG cx, cy;
};

// (x, y) is the top-left corner of the first character's cell.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const WCHAR* text, UINT length);
BOOL GetTextExtentExPointW(HDC dc, const WCHAR* text, int length, SIZE* extent);

// ---- The frame buffer

inline constexpr int GETRAWFRAMEBUFFER = 0x20001;
inline constexpr WORD FORMAT_565 = 1, FORMAT_555 = 2;

struct RawFrameBufferInfo {
    WORD wFormat, wBPP;
    void* pFramePointer;
    int cxStride, cyStride;
    int cxPixels, cyPixels;
};

// Positive when the escape is known and the output has been filled.
int ExtEscape(HDC dc, int escape, int output_size, void* output);

}  // namespace ovx
