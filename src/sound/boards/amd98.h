// The AMD-98: three PSGs, four drums and a timer channel that raises IRQ 13.
//
//   D8h, DAh  address and data of the first PSG       DCh  timer count
//   D9h, DBh  address and data of the second PSG      DEh  timer control
//
// The third PSG hangs on the I/O ports of the other two: the first carries its data, the second its bus control.
// The drums are in turn on the third's.
#pragma once

#include <array>
#include <cstdint>

#include "machine/devices/pit.h"
#include "machine/event.h"
#include "machine/settings.h"

namespace ovx {

struct Amd98State {
    std::array<uint8_t, 2> address;  // of the first two PSGs
    uint8_t third_address;
    uint8_t spare;
};
static_assert(sizeof(Amd98State) == 4);

inline bool is_valid(const Amd98State&) { return true; }

inline Amd98State amd98;

// With the sound stream.
void amd98_init(uint32_t rate);
void amd98_term();

void amd98_bind();

void amd98_timer_event(EventItem& item);

}  // namespace ovx
