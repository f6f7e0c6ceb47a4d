// i8251 link to the keyboard: ports 41h (data) and 43h (command, status), IRQ 1.
//
//   status   x------- DSR    ---x---- overrun    -----x-x transmitter idle    ------x- byte waiting
//   command  ---x---- clear errors    ----x--- hold the keyboard in reset    -------x transmit
//
// Replies to commands overtake queued keys. Parity and framing errors never occur. The link is not saved: bytes on
// their way are lost by a state load.
#pragma once

#include <cstdint>

#include "machine/devices/i8251.h"
#include "machine/event.h"

namespace ovx {

namespace kbd_port {
inline constexpr uint16_t data = 0x41;
inline constexpr uint16_t control = 0x43;
}  // namespace kbd_port

namespace kbd_answer {
inline constexpr uint8_t ack = 0xFA;
inline constexpr uint8_t nack = 0xFC;
}  // namespace kbd_answer

void kbd_reset();
void kbd_bind();

// What a reset of the keyboard itself does: the queues are emptied, and keys still held are sent again.
void kbd_restart();

void kbd_queue_key(uint8_t code);
void kbd_queue_answer(uint8_t byte);

void kbd_transmit_event(EventItem& item);

}  // namespace ovx
