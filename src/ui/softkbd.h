// The on-screen keyboard: a picture in the band below the emulated screen, on which the pen holds one key at a time.
// Points are counted from the band's top-left corner.
#pragma once

#include <cstdint>

#include "ui/geometry.h"
#include "ui/scrdraw.h"

namespace ovx {

inline constexpr uint8_t softkbd_no_key = 0xFF;

namespace softkbd_change {
inline constexpr uint8_t lamps = 0x01;
inline constexpr uint8_t picture = 0x02;
}  // namespace softkbd_change

void softkbd_init();
void softkbd_free();

// 0, or 1 without a picture.
int softkbd_get_size(Size& size);

// The `softkbd_change` bits since the last drawing.
uint8_t softkbd_dirty();

// Returns whether anything had changed. A narrow target gets the picture's left part, which has the menu symbol.
bool softkbd_draw(const PictureTarget& target, PaletteConverter convert, bool force);

// The code of the key at that point, in its locking form for CAPS and KANA.
uint8_t softkbd_hit_test(Point pen);

void softkbd_pen_down(Point pen);
void softkbd_pen_up();

}  // namespace ovx
