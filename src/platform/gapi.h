// The game interface: the frame buffer and the buttons, taken away from the system.
#pragma once

#include <array>

#include "platform/window.h"

namespace ovx {

inline constexpr DWORD GX_FULLSCREEN = 1;
inline constexpr DWORD kfDirect555 = 0x40, kfDirect565 = 0x80;

struct GXDisplayProperties {
    DWORD cxWidth, cyHeight;
    LONG cbxPitch, cbyPitch;
    LONG cBPP;
    DWORD ffFormat;
};

// These return 0 on failure.
int GXOpenDisplay(HWND window, DWORD flags);
int GXOpenInput();

void GXCloseDisplay();
void GXCloseInput();

// Around the time that the program spends in the background.
void GXSuspend();
void GXResume();

GXDisplayProperties GXGetDisplayProperties();

// The frame buffer, until GXEndDraw.
void* GXBeginDraw();
void GXEndDraw();

struct GXKey {
    WORD vk;
    LONG x, y;  // where the button lies, seen from the screen
};

using GXKeyGroup = std::array<GXKey, 4>;

struct GXKeyList {
    GXKeyGroup directions;  // up, down, left, right
    GXKeyGroup buttons;     // A, B, C, start
};
static_assert(sizeof(GXKeyList) == 96);

inline constexpr int GX_NORMALKEYS = 2;

GXKeyList GXGetDefaultKeys(int options);

}  // namespace ovx
