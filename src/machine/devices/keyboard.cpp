/*
 * Carries bytes between the guest's serial ports and the keyboard at the pace of a serial line.
 * Key codes and answers wait in two queues; start_transmission() arms one event, and
 * kbd_transmit_event() moves a byte to the data register, raises the interrupt and arms itself
 * again until it finds both queues empty. Reading the data port frees the register for the next
 * byte. Commands from the guest go straight to keystat_command(), without a delay.
 */
#include "machine/devices/keyboard.h"

#include <array>

#include "machine/config.h"
#include "machine/devices/keystat.h"
#include "machine/devices/pic.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

// Ten bits on the line for each byte.
constexpr uint32_t characters_per_second = 1920;  // 19,200 baud

template <uint32_t capacity>
class ByteQueue {
public:
    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; }

    // False when the queue is full.
    bool push(uint8_t byte) {
        if (count_ == capacity) return false;
        // The ring wraps: with a capacity of 8, first_ at 6 and three bytes queued, the new one
        // lands in slot (6 + 3) % 8 = 1.
        bytes_[(first_ + count_++) % capacity] = byte;
        return true;
    }

    // The queue must not be empty, or count_ would wrap below zero.
    uint8_t pop() {
        const uint8_t byte = bytes_[first_];
        first_ = (first_ + 1) % capacity;
        --count_;
        return byte;
    }

private:
    std::array<uint8_t, capacity> bytes_{};
    uint32_t first_ = 0, count_ = 0;
};

struct KeyboardInterface {
    int32_t character_clocks = 0;
    uint8_t data = 0xFF;
    uint8_t command = 0;
    // Holds just the changing bits; kbd_in_status() adds the constant ones.
    uint8_t status = 0;
    ByteQueue<8> answers;
    ByteQueue<128> keys;
};

KeyboardInterface kbd;

void start_transmission() {
    // A pending event already serves the queues. Setting it again would push back the byte that is
    // due.
    if (!event_is_pending(EventId::keyboard)) {
        event_set(EventId::keyboard, kbd.character_clocks, kbd_transmit_event, From::now);
    }
}

void kbd_out_data(uint16_t, uint8_t value) {
    if (kbd.command & i8251_command::transmit) keystat_command(value);
}

void kbd_out_command(uint16_t, uint8_t value) {
    // The break line is wired to the keyboard's reset.
    if (kbd.command & ~value & i8251_command::send_break) kbd_restart();
    if (value & i8251_command::clear_errors) kbd.status &= ~i8251_status::errors;
    // Stored last, because kbd_restart() zeroes the command.
    kbd.command = value;
}

uint8_t kbd_in_data(uint16_t) {
    kbd.status &= ~i8251_status::byte_waiting;
    pic_lower_irq(Irq::keyboard);
    return kbd.data;
}

uint8_t kbd_in_status(uint16_t) { return kbd.status | i8251_status::transmitter_idle | i8251_status::data_set_ready; }

}  // namespace

// This also zeroes character_clocks, so kbd_bind() has to come afterwards.
void kbd_reset() { kbd = {}; }

void kbd_bind() {
    keystat_reset_leds();
    kbd.character_clocks = static_cast<int32_t>(config.cpu_clock / characters_per_second);
    ioport_attach_out_sys(kbd_port::data, port_mask::every_second, {kbd_out_data, kbd_out_command});
    ioport_attach_in_sys(kbd_port::data, port_mask::every_second, {kbd_in_data, kbd_in_status});
}

void kbd_restart() {
    event_remove(EventId::keyboard);
    kbd.command = kbd.status = 0;
    kbd.answers.clear();
    kbd.keys.clear();
    keystat_reset_leds();
    // Comes after the queues are emptied and the locking keys restored. The key queue has 128
    // places, enough for all 128 codes at once.
    keystat_resend_down();
}

void kbd_queue_key(uint8_t code) {
    if (kbd.keys.push(code)) {
        start_transmission();
    } else {
        // The code is lost, and the flag stays until the guest clears errors or the keyboard
        // restarts.
        kbd.status |= i8251_status::overrun;
    }
}

void kbd_queue_answer(uint8_t byte) {
    // These open the reply to a new command, which makes any older one moot.
    if (byte == kbd_answer::ack || byte == kbd_answer::nack) kbd.answers.clear();
    if (kbd.answers.push(byte)) start_transmission();
}

void kbd_transmit_event(EventItem& item) {
    if (!item.fired() || (kbd.answers.empty() && kbd.keys.empty())) return;

    // An unread byte is kept, and its interrupt repeats while others wait behind it.
    if (!(kbd.status & i8251_status::byte_waiting)) {
        kbd.data = kbd.answers.empty() ? kbd.keys.pop() : kbd.answers.pop();
        kbd.status |= i8251_status::byte_waiting;
    }
    pic_raise_irq(Irq::keyboard);
    // Armed even when that was the last byte, so that one queued right afterwards still waits its
    // turn on the line.
    event_set(EventId::keyboard, kbd.character_clocks, kbd_transmit_event, From::last_due);
}

}  // namespace ovx
