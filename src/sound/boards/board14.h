// The PC-9801-14 music generator: the organ chip behind an i8255 at 88h-8Eh, its channel mask at 188h, and a timer
// channel at 18Ch that raises IRQ 12.
#pragma once

#include <array>
#include <cstdint>

#include "machine/devices/pit.h"
#include "machine/event.h"
#include "sound/chips/tone14.h"

namespace ovx {

struct Board14State {
    uint8_t port_a, port_b, port_c;
    uint8_t enabled;
    std::array<uint8_t, tone14_channel_count> notes;
    uint32_t awaiting_note;
    uint32_t channel;
};
static_assert(sizeof(Board14State) == 20);

inline bool is_valid(const Board14State& s) { return s.channel < tone14_channel_count; }

inline Board14State board14;

void board14_reset();
void board14_bind();

// Sends the notes and the mask of a loaded record to the chip.
void board14_restore();

void board14_timer_event(EventItem& item);

}  // namespace ovx
