/*
 * Guest writes go straight to the host's port device, while incoming bytes are fetched by
 * rs232c_poll and held in rs232c.received until the guest reads them. Command bytes walk through
 * the states of rs232c.setup, which decide whether a byte is a mode or a command. Both directions
 * share one IRQ, gated by the enable bits in ppi.port_c.
 */
#include "machine/devices/rs232c.h"

#include <algorithm>
#include <utility>

#include "common/bytes.h"
#include "machine/devices/pic.h"
#include "machine/devices/ppi.h"
#include "machine/host.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint8_t mode_parity = 0x10;
constexpr uint8_t no_carrier = 0x20;  // among the modem lines
constexpr uint32_t dummy_writes_before_reset = 3;
constexpr uint32_t default_periods = 160;

// Stop bits are counted in halves so that one and a half stays a whole number. Mode 4Eh means
// factor 16, 8 data bits, no parity and 2 half bits: (16 + 2) * 16 / 2 = 144 periods.
uint32_t periods_per_character(uint8_t mode) {
    constexpr uint32_t clock_factors[] = {0, 1, 16, 64};
    const uint32_t factor = clock_factors[mode & 3];
    if (factor == 0) return default_periods;  // synchronous

    const uint32_t bits = 5 + (mode >> 2 & 3) + (mode & mode_parity ? 1 : 0);
    const uint32_t stop_half_bits = std::max(2, (mode >> 6) + 1);
    return (2 * bits + stop_half_bits) * factor / 2;
}

// Returns whether a waiting transmit interrupt is now due.
bool take_transmit_interrupt() {
    // The order of the operands matters: while the interrupt is disabled the pending flag is not
    // consumed, so it is still there when the guest enables it.
    return (ppi.port_c & port_c::transmit_interrupt) && std::exchange(rs232c.transmit_interrupt_pending, 0);
}

void rs232c_out_data(uint16_t, uint8_t value) {
    if (rs232c_device) rs232c_device->write(*rs232c_device, value);
    rs232c.transmit_interrupt_pending = 1;
    if (take_transmit_interrupt()) pic_raise_irq(Irq::serial);
}

// A guest cannot know which byte the chip expects, so it sends three harmless ones and then a reset.
void watch_for_reset(uint8_t value) {
    // Any other byte ends the run, whether or not it is the reset command, because std::exchange
    // clears the count before the value is compared.
    if (value == 0x00 || value == 0x02) {
        ++rs232c.dummy_writes;
    } else if (std::exchange(rs232c.dummy_writes, 0) >= dummy_writes_before_reset &&
               value == i8251_command::internal_reset) {
        rs232c.setup = SerialSetup::fresh;
    }
}

void rs232c_out_command(uint16_t, uint8_t value) {
    watch_for_reset(value);
    switch (rs232c.setup) {
        // The byte that finds the chip fresh is swallowed. That is the reset command itself, since
        // watch_for_reset has just set this state, or the first byte after rs232c_reset. The next
        // one is taken as the mode.
        case SerialSetup::fresh: rs232c.setup = SerialSetup::mode_next; break;
        case SerialSetup::mode_next:
            rs232c.periods_per_character = periods_per_character(value);
            rs232c.setup = SerialSetup::command_next;
            break;
        case SerialSetup::command_next:
            ppi.port_c = (ppi.port_c & ~port_c::serial_interrupts) | (value & port_c::serial_interrupts);
            rs232c.setup = SerialSetup::done;
            break;
        // Later commands change nothing here; only the reset sequence leaves this state.
        case SerialSetup::done: break;
    }
}

// Reading does not clear byte_waiting; rs232c_poll does that when it finds no new byte.
uint8_t rs232c_in_data(uint16_t) { return rs232c.received; }

uint8_t rs232c_in_status(uint16_t) {
    // Asking for the signals creates the device if there is none yet, so a status read can open
    // the host's port.
    return rs232c.status | (rs232c_get_signals() & no_carrier ? 0 : i8251_status::data_set_ready);
}

}  // namespace

void rs232c_init() { rs232c_device = nullptr; }
void rs232c_term() { comport_release(std::exchange(rs232c_device, nullptr)); }

void rs232c_reset() {
    rs232c_term();
    rs232c = {};
    rs232c.status = i8251_status::transmitter_idle;
    rs232c.received = 0xFF;
    // The transmitter starts idle, so its interrupt is due as soon as the guest enables it. The
    // period count below must not stay zero either, or is_valid would reject the state.
    rs232c.transmit_interrupt_pending = 1;
    rs232c.periods_per_character = default_periods;
}

void rs232c_bind() {
    ioport_attach_out_sys(rs232c_port::data, port_mask::every_second, {rs232c_out_data, rs232c_out_command});
    ioport_attach_in_sys(rs232c_port::data, port_mask::every_second, {rs232c_in_data, rs232c_in_status});
}

void rs232c_open() {
    if (!rs232c_device) rs232c_device = comport_create(PortRequest::serial);
}

void rs232c_poll() {
    const bool received = rs232c_device && rs232c_device->read(*rs232c_device, rs232c.received);
    set_bits(rs232c.status, i8251_status::byte_waiting, received);
    // One IRQ stands for both causes. A received byte that comes with a transmit interrupt raises
    // no second one.
    if (take_transmit_interrupt() || (received && (ppi.port_c & port_c::receive_interrupt))) pic_raise_irq(Irq::serial);
}

uint8_t rs232c_get_signals() {
    rs232c_open();
    return rs232c_device->status(*rs232c_device);
}

void rs232c_midi_panic() {
    if (rs232c_device) rs232c_device->message(*rs232c_device, PortMessage::reset, nullptr);
}

}  // namespace ovx
