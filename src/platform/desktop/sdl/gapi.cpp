// No other program shares this handheld's screen or buttons, so there is little to take and to give back.
#include "platform/gapi.h"

#include "platform/desktop/sdl/system.h"
#include "platform/keys.h"

namespace ovx {

int GXOpenDisplay(HWND, DWORD) { return !frame_buffer.pixels.empty(); }
void GXCloseDisplay() {}

// The last call before the program may be busy for a while with starting up: what it has drawn should be seen
// meanwhile.
int GXOpenInput() {
    show_frame_buffer();
    return 1;
}

void GXCloseInput() {}
void GXSuspend() {}
void GXResume() {}

GXDisplayProperties GXGetDisplayProperties() {
    constexpr LONG pixel_size = sizeof(uint16_t);
    return {.cxWidth = static_cast<DWORD>(frame_buffer.width),
            .cyHeight = static_cast<DWORD>(frame_buffer.height),
            .cbxPitch = pixel_size,
            .cbyPitch = frame_buffer.width * pixel_size,
            .cBPP = 16,
            .ffFormat = kfDirect565};
}

void* GXBeginDraw() { return frame_buffer.pixels.data(); }
void GXEndDraw() {}

GXKeyList GXGetDefaultKeys(int) {
    return {.directions{{{VK_UP, 0, 0}, {VK_DOWN, 0, 0}, {VK_LEFT, 0, 0}, {VK_RIGHT, 0, 0}}},
            .buttons{{{VK_APP1, 0, 0}, {VK_APP2, 0, 0}, {VK_APP3, 0, 0}, {VK_APP5, 0, 0}}}};
}

int ExtEscape(HDC, int escape, int output_size, void* output) {
    if (escape != GETRAWFRAMEBUFFER || output_size < static_cast<int>(sizeof(RawFrameBufferInfo))) return 0;
    const GXDisplayProperties screen = GXGetDisplayProperties();
    *static_cast<RawFrameBufferInfo*>(output) = {.wFormat = FORMAT_565,
                                                 .wBPP = static_cast<WORD>(screen.cBPP),
                                                 .pFramePointer = frame_buffer.pixels.data(),
                                                 .cxStride = screen.cbxPitch,
                                                 .cyStride = screen.cbyPitch,
                                                 .cxPixels = frame_buffer.width,
                                                 .cyPixels = frame_buffer.height};
    return 1;
}

}  // namespace ovx
