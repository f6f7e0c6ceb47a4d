/*
 * Connects the system port's input and output lines to the devices behind them. Reads of ports A
 * and B gather their bits afresh from the switches, the serial port and the clock chip, while port
 * C is the one value kept here. Both ways of writing port C meet in set_port_c.
 */
#include "machine/devices/ppi.h"

#include "machine/config.h"
#include "machine/devices/rs232c.h"
#include "machine/devices/upd4990.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

constexpr uint8_t port_c_after_reset = 0xF9;
constexpr uint8_t high_resolution = 0x08;  // in port B

// `touched` holds the lines whose listeners are to hear of it.
void set_port_c(uint8_t value, uint8_t touched) {
    ppi.port_c = value;
    if (touched & port_c::transmit_interrupt) rs232c.transmit_interrupt_pending = 1;
    // The line is active high for silence, so the gate gets its inverse.
    if (touched & port_c::buzzer_off) beep_update_gate(!(value & port_c::buzzer_off));
}

// Changed lines are announced, and the buzzer line even when unchanged, so a whole-byte write
// always refreshes the gate.
void ppi_out_port_c(uint16_t, uint8_t value) { set_port_c(value, (ppi.port_c ^ value) | port_c::buzzer_off); }

// The ports' directions are fixed, so mode words are ignored.
void ppi_out_bit(uint16_t, uint8_t value) {
    if (value <= 0x0F) set_port_c(i8255_apply_bit(ppi.port_c, value), i8255_named_bit(value));
}

uint8_t ppi_in_port_a(uint16_t) { return config.dip_switches[1]; }

uint8_t ppi_in_port_b(uint16_t) {
    return rs232c_get_signals() | upd4990.data_out | (config.is_set(dip::standard_resolution) ? 0 : high_resolution);
}

uint8_t ppi_in_port_c(uint16_t) { return ppi.port_c; }

}  // namespace

// The value has buzzer_off set. It is stored directly, without telling the listeners.
void ppi_reset() { ppi.port_c = port_c_after_reset; }

void ppi_bind() {
    ioport_attach_out_sys(ppi_port::a, port_mask::every_second, {nullptr, nullptr, ppi_out_port_c, ppi_out_bit});
    ioport_attach_in_sys(ppi_port::a, port_mask::every_second, {ppi_in_port_a, ppi_in_port_b, ppi_in_port_c, nullptr});
}

}  // namespace ovx
