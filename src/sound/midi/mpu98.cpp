// The MIDI interface as the bus sees it: ports, receive queue and busy time.
#include "sound/midi/mpu98.h"

#include <utility>

#include "machine/devices/pic.h"
#include "machine/host.h"
#include "machine/ioport.h"
#include "sound/midi/mpu98_internal.h"

namespace ovx {
namespace {

// The high four jumper bits step the port by 400h: jumpers 12h give C4D0h, and 15 steps reach
// FCD0h. The low two bits pick the interrupt, so 12h takes entry 2, which is 6.
constexpr uint16_t lowest_port = 0xC0D0;
constexpr uint16_t port_spacing = 0x400;
constexpr uint16_t command_port_offset = 2;
constexpr std::array<uint8_t, 4> jumper_irqs{3, 5, 6, 12};

constexpr uint32_t bytes_per_second = 3125;
constexpr uint32_t commands_per_second = 10000;
constexpr uint8_t leave_uart_mode = 0xFF;

// The device is made at the first access that needs it and kept until mpu98_term; a null-kind
// device makes reads give open bus and writes do nothing.
bool is_present() {
    if (!mpu98_device) mpu98_device = comport_create(PortRequest::midi);
    return mpu98_device->kind != PortDeviceKind::null;
}

bool has_data() { return mpu98.rx_count > 0 || mpu98.request != 0; }

// A wait already running is not extended, and the busy bit goes up together with the event that
// clears it.
void mpu98_start_write_wait(uint32_t clocks) {
    if (event_is_pending(EventId::midi_wait)) return;
    mpu98.status |= mpu_status::write_busy;
    event_set(EventId::midi_wait, static_cast<int32_t>(clocks), mpu98_write_wait_event, From::now);
}

void mpu98_out_data(uint16_t, uint8_t value) {
    if (!is_present()) return;
    uint32_t bytes_sent = 1;
    if (mpu98.uart_mode) {
        bytes_sent = mpu98_device->write(*mpu98_device, value);
    } else {
        mpu98_data_write(value);
    }
    if (bytes_sent > 0) mpu98_start_write_wait(bytes_sent * mpu98.byte_clocks);
}

void mpu98_out_command(uint16_t, uint8_t value) {
    if (!is_present()) return;
    if (!mpu98.uart_mode) {
        // The acknowledge is queued before the command runs, so that an answer such as the version
        // comes after it.
        mpu98_push_rx(mpu_says::acknowledge);
        mpu98_run_command(mpu98.command, value);
        mpu98_interrupt();
    } else if (value == leave_uart_mode) {
        mpu98.uart_mode = false;
        mpu98_push_rx(mpu_says::acknowledge);
    }
    mpu98_start_write_wait(config.cpu_clock / commands_per_second);
}

uint8_t mpu98_in_data(uint16_t) {
    if (!is_present()) return open_bus;
    // Queued bytes go before the sequencer's request, and reading the request clears it. With
    // neither, the guest gets the last byte again.
    if (mpu98.rx_count > 0) {
        mpu98.data_latch = mpu98.rx[mpu98.rx_position];
        mpu98.rx_position = (mpu98.rx_position + 1) % mpu98.rx.size();
        --mpu98.rx_count;
    } else if (mpu98.request != 0) {
        mpu98.data_latch = std::exchange(mpu98.request, 0);
    }

    // The interrupt stays raised until both the queue and the request are empty.
    if (has_data()) {
        mpu98_interrupt();
    } else {
        pic_lower_irq(Irq{mpu98.irq});
    }
    return mpu98.data_latch;
}

uint8_t mpu98_in_status(uint16_t) {
    if (!is_present()) return open_bus;
    return mpu98.status | (has_data() ? 0 : mpu_status::nothing_to_read);
}

}  // namespace

void mpu98_push_rx(uint8_t byte) {
    // The queue is a ring: with the read position at 120 and 10 bytes waiting, the next goes to
    // slot (120 + 10) % 128 = 2.
    if (mpu98.rx_count < mpu98.rx.size()) mpu98.rx[(mpu98.rx_position + mpu98.rx_count++) % mpu98.rx.size()] = byte;
}

void mpu98_interrupt() { pic_raise_irq(Irq{mpu98.irq}); }

void mpu98_send(std::span<const uint8_t> bytes) {
    // A state file may be playing without having named a device.
    if (!is_present()) return;
    for (const uint8_t byte : bytes) mpu98_device->write(*mpu98_device, byte);
}

void mpu98_write_wait_event(EventItem&) { mpu98.status &= ~mpu_status::write_busy; }

void mpu98_init() { mpu98_device = nullptr; }

void mpu98_term() { comport_release(std::exchange(mpu98_device, nullptr)); }

void mpu98_reset() {
    mpu98_term();
    mpu98 = {};
    mpu98.data_latch = mpu_says::acknowledge;
    mpu98.port = lowest_port + (settings.mpu98_jumpers >> 4) * port_spacing;
    mpu98.irq = jumper_irqs[settings.mpu98_jumpers % jumper_irqs.size()];
    // This comes after the state is zeroed, because it sets a nonzero timebase before the tempo is
    // divided by it.
    mpu98_state_reset();
}

void mpu98_bind() {
    mpu98.byte_clocks = config.cpu_clock / bytes_per_second;
    mpu98_update_tempo();
    ioport_attach_out(mpu98.port, mpu98_out_data);
    ioport_attach_in(mpu98.port, mpu98_in_data);
    ioport_attach_out(mpu98.port | command_port_offset, mpu98_out_command);
    ioport_attach_in(mpu98.port | command_port_offset, mpu98_in_status);
}

void mpu98_poll_input() {
    // Reading stops at a full queue, since mpu98_push_rx would drop the byte. The interrupt is
    // raised just for the byte that ends an empty queue; mpu98_in_data raises it again for the
    // rest.
    for (uint8_t byte; mpu98_device && mpu98.rx_count < mpu98.rx.size() && mpu98_device->read(*mpu98_device, byte);) {
        if (mpu98.rx_count == 0) mpu98_interrupt();
        mpu98_push_rx(byte);
    }
}

void mpu98_device_reset() {
    if (mpu98_device) mpu98_device->message(*mpu98_device, PortMessage::reset, nullptr);
}

}  // namespace ovx
