/*
 * Works out the pixel masks of every byte value once, then masks them with a colour or plane bit
 * for the other tables, so that a lookup needs no shifting.
 */
#include "screen/expand.h"

#include "screen/screen.h"

namespace ovx {
namespace {

// The group that starts at a pixel of a byte whose bits are each `scale` pixels wide.
PixelGroup expand(uint32_t bits, int first_pixel, int scale) {
    PixelGroup group = 0;
    // The top bit is the leftmost pixel and lands in the lowest byte of the group. Bits 40h from
    // pixel 0 at scale 2 turn pixels 2 and 3 into FFh.
    for (int i = 0; i < group_width; ++i) {
        if (bits & 0x80 >> (first_pixel + i) / scale) group |= PixelGroup{0xFF} << 8 * i;
    }
    return group;
}

}  // namespace

void screen_build_expand_tables() {
    for (uint32_t bits = 0; bits < 256; ++bits) {
        text_expand[bits] = {expand(bits, 0, 1)};
        text_expand_wide[bits] = {expand(bits, 0, 2), expand(bits, group_width, 2)};
        for (uint32_t colour = 0; colour < text_expand_inked.size(); ++colour) {
            const PixelGroup ink = all_pixels(text_pixel(colour));
            text_expand_inked[colour][bits] = {text_expand[bits][0] & ink};
            text_expand_wide_inked[colour][bits] = {text_expand_wide[bits][0] & ink, text_expand_wide[bits][1] & ink};
        }
        for (uint32_t plane = 0; plane < 4; ++plane) {
            plane_expand[plane_expand_index(plane, bits)] = text_expand[bits][0] & all_pixels(1 << plane);
        }
    }
}

}  // namespace ovx
