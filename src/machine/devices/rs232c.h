// The i8251 serial interface: ports 30h (data) and 32h (mode, command, status), IRQ 4.
//
//   mode    xx------ stop bits    ---x---- parity    ----xx-- data bits - 5    ------xx clock factor
//   status  x------- DSR    -----x-x transmitter idle    ------x- byte waiting
//
// Its interrupts are enabled in port C of the system 8255. The interval timer's channel 2 is its clock.
#pragma once

#include <cstdint>

#include "machine/devices/i8251.h"
#include "machine/port_device.h"

namespace ovx {

namespace rs232c_port {
inline constexpr uint16_t data = 0x30;
inline constexpr uint16_t control = 0x32;
}  // namespace rs232c_port

// How far the guest has come in programming the chip.
enum class SerialSetup : uint32_t { fresh, mode_next, command_next, done };

struct SerialPort {
    uint8_t status;
    uint8_t received;
    uint8_t transmit_interrupt_pending;
    uint8_t spare;
    SerialSetup setup;
    uint32_t dummy_writes;           // in a row; three of them prepare an internal reset
    uint32_t periods_per_character;  // of the interval timer
};
static_assert(sizeof(SerialPort) == 16);

// Eight data bits, parity and two stop bits at 64 periods each.
inline constexpr uint32_t max_periods_per_character = 11 * 64;

inline bool is_valid(const SerialPort& s) {
    return s.setup <= SerialSetup::done && s.periods_per_character >= 1 &&
           s.periods_per_character <= max_periods_per_character;
}

inline SerialPort rs232c;

// Null until the port first needs it.
inline PortDevice* rs232c_device;

void rs232c_init();
void rs232c_term();
void rs232c_reset();
void rs232c_bind();

void rs232c_open();

// Once for each character time.
void rs232c_poll();

// The modem lines.
uint8_t rs232c_get_signals();
void rs232c_midi_panic();

}  // namespace ovx
