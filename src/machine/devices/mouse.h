// The bus mouse: an i8255 at ports 7FD9h-7FDFh, the interrupt rate at BFDBh, IRQ 13.
//
//   port A  x------- left button    --x----- right button    ----xxxx one nibble of a count
//   port C  x------- latch    -x------ Y, not X    --x----- high nibble    ---x---- interrupt off
//
// The host reports motion once a frame. It reaches the counts little by little, as the frame's clocks pass.
#pragma once

#include <array>
#include <cstdint>

#include "machine/event.h"

namespace ovx {

// Clear while the button is down.
namespace mouse_button {
inline constexpr uint8_t left = 0x80;
inline constexpr uint8_t right = 0x20;
inline constexpr uint8_t both = left | right;
}  // namespace mouse_button

// X, then Y.
using MouseVector = std::array<int16_t, 2>;

struct MouseState {
    uint8_t port_a, port_b, port_c, control;
    uint32_t spread_clock;  // how far the frame's motion has been added
    uint32_t interval;      // clocks between interrupts at the highest rate
    uint32_t frame_kiloclocks;
    MouseVector count;
    MouseVector outstanding;  // the part of `motion` not yet in `count`
    MouseVector motion;
    MouseVector latched;
    uint8_t rate;  // 120 Hz, halved this many times
    uint8_t rapid_fire;
    uint8_t buttons;  // active low
    uint8_t spare;
};
static_assert(sizeof(MouseState) == 36);

inline bool is_valid(const MouseState& m) {
    constexpr uint32_t shortest = 1000, longest = 1000000;
    return m.rate < 4 && m.frame_kiloclocks != 0 && m.interval >= shortest && m.interval <= longest;
}

inline MouseState bus_mouse;

void mouse_reset();
void mouse_bind();
void mouse_frame_update();

void mouse_interrupt_event(EventItem& item);

}  // namespace ovx
