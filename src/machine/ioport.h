// The I/O port dispatch. The board decodes its own "system" ports (address bits 10 and 11 clear) by the low byte
// alone; expansion boards decode more. Handlers are attached only while the devices bind.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/bus.h"

namespace ovx {

using IoOutHandler = void (*)(uint16_t port, uint8_t value);
using IoInHandler = uint8_t (*)(uint16_t port);

void ioport_init_classes();

// Starts again with only the default handlers, and with the I/O wait of the configured clock.
void ioport_create();
void ioport_destroy();

// The two usual masks.
namespace port_mask {
inline constexpr uint8_t exact = 0xFF;
inline constexpr uint8_t every_second = 0xF1;  // of a row of sixteen
}  // namespace port_mask

// Deals the handlers out in turn to the low bytes with (byte & mask) == base, starting over when they run out.
// A null handler passes its turn. "sys" attaches to the system ports, "all" to every high byte.
void ioport_attach_out_sys(uint8_t base, uint8_t mask, std::initializer_list<IoOutHandler> handlers);
void ioport_attach_in_sys(uint8_t base, uint8_t mask, std::initializer_list<IoInHandler> handlers);
void ioport_attach_out_all(uint8_t base, uint8_t mask, std::initializer_list<IoOutHandler> handlers);
void ioport_attach_in_all(uint8_t base, uint8_t mask, std::initializer_list<IoInHandler> handlers);

// Exactly this port.
void ioport_attach_out(uint16_t port, IoOutHandler handler);
void ioport_attach_in(uint16_t port, IoInHandler handler);

// This port with any value in address bits 12-15.
void ioport_attach_out_mirrors(uint16_t port, IoOutHandler handler);
void ioport_attach_in_mirrors(uint16_t port, IoInHandler handler);

void ioport_out32(uint16_t port, uint32_t value);
uint32_t ioport_in32(uint16_t port);

// What a port reads when nothing drives the bus.
inline constexpr uint8_t open_bus = 0xFF;

}  // namespace ovx
