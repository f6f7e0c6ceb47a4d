// What the menus need from the program around them, beyond machine/host.h. wince/ defines these.
#pragma once

#include <cstdint>

#include "machine/host.h"
#include "ui/geometry.h"

namespace ovx {

// Dispatches messages for that long. False once the program is ending.
bool winmain_wait_ms(uint32_t ms);

// ---- Display

struct OverlayFormat {
    int width, height, bits_per_pixel;
};

// From now on the emulated picture goes to a base copy, from which uncovered pixels are restored. 0 on success.
int hostdisplay_overlay_create(OverlayFormat& format);
void hostdisplay_overlay_destroy();

// Brings a rectangle of the overlay to the screen, as its mask says. The rectangle is inside the overlay and not empty.
void hostdisplay_overlay_show(const Rect& rect);

// Closes the overlay first.
void hostdisplay_set_layout(int layout);

// As the system sees it, whatever the layout.
bool screen_is_landscape();

// ---- Fonts

// The sum of the advances, and the font's size. 1 for a null font or text.
int hostfont_text_extent(HostFont* font, const char* text, Size& extent);

// ---- Keys

void hostkey_set_dpad_mode(int mode);
void hostkey_set_button_mode(int mode);

}  // namespace ovx
