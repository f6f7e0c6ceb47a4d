// The system i8255: port A (31h) shows DIP switch 2, port B (33h) collects input lines, port C (35h) drives output
// lines, and the control port (37h) sets or clears one bit of port C.
//
//   port B  xxx----- modem lines    ----x--- DIP switch 1-1    -------x the clock chip's data
#pragma once

#include <cstdint>

#include "machine/devices/i8255.h"

namespace ovx {

namespace ppi_port {
inline constexpr uint16_t a = 0x31;
inline constexpr uint16_t b = 0x33;
inline constexpr uint16_t c = 0x35;
inline constexpr uint16_t control = 0x37;
}  // namespace ppi_port

namespace port_c {
inline constexpr uint8_t receive_interrupt = 0x01;
inline constexpr uint8_t empty_interrupt = 0x02;
inline constexpr uint8_t transmit_interrupt = 0x04;
inline constexpr uint8_t serial_interrupts = 0x07;
inline constexpr uint8_t buzzer_off = 0x08;
}  // namespace port_c

struct SystemPortC {
    uint8_t port_c;
};
static_assert(sizeof(SystemPortC) == 1);

inline bool is_valid(const SystemPortC&) { return true; }

inline SystemPortC ppi;

void ppi_reset();
void ppi_bind();

}  // namespace ovx
