/*
 * Runs the timer channels as scheduled events instead of counting down. A control word sets how
 * bytes are taken, a completed count schedules the period, and the expiry handlers raise IRQ 0,
 * poll the serial port or switch the beeper, then schedule the next period where one is needed.
 * Reading a count converts the clocks left on the event back into counts. The byte order of reads
 * and writes, the latch and the armed flag live in each channel's state, so these paths must
 * change it consistently.
 */
#include "machine/devices/pit.h"

#include "common/bytes.h"
#include "machine/config.h"
#include "machine/devices/pic.h"
#include "machine/devices/rs232c.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

constexpr uint16_t alias_ports = 0x3FD9;
constexpr int channel_shift = 6;
constexpr uint8_t read_back = 3;  // an i8254 command, in the place of a fourth channel

// See pit_period_clocks.
constexpr uint16_t ignored_timer_count = 8;
constexpr uint16_t ignored_beep_count = 2;
constexpr uint16_t ignored_serial_count = 1;

// A running tone needs its event only as a reference for reading the count, so it comes rarely.
constexpr int32_t shortest_beep_event = 0x100000;

// An overdue event counts as 0; a negative remainder would turn into a huge unsigned number.
uint32_t counts_left(EventId id) { return static_cast<uint32_t>(std::max(event_remaining(id), 0)) / config.multiple; }

// Leaves out mode_bit2, so mode 4 looks like 0, 5 like 1, and 6 and 7 like 2 and 3.
uint8_t counting_mode(const PitChannel& channel) { return channel.control & pit_control::square_wave; }

uint16_t beeper_count(const PitChannel& channel) {
    if (counting_mode(channel) == pit_control::mode_bit1) return channel.count;
    const uint32_t left = counts_left(EventId::beeper);
    // The event may span many periods of the tone, so the remainder is the place in the current
    // one: 5300 counts left of a 1000 count read as 300. The test also keeps a count of 0 from
    // being a divisor.
    return static_cast<uint16_t>(channel.count > ignored_beep_count ? left % channel.count : left);
}

// Returns the state that the bit had.
bool toggle(PitChannel& channel, uint8_t bit) {
    channel.state ^= bit;
    // The bit is already flipped, hence the negation. From a clear bit, successive calls return
    // false, then true, which selects the low byte and then the high one.
    return !(channel.state & bit);
}

// Returns whether the expiry is to be acted on. A periodic channel stays armed; the others give one shot.
bool expire(PitChannel& channel) {
    const bool was_armed = channel.state & pit_state::armed;
    // Once a one-shot has expired, its event keeps running for the sake of count reads, but has no
    // further effect until the channel is armed again.
    set_bits(channel.state, pit_state::armed, channel.is_periodic());
    return was_armed;
}

// A channel that is not periodic runs on through all its counts.
uint16_t reload_count(const PitChannel& channel) { return channel.is_periodic() ? channel.count : 0; }

void pit_out_count0(uint16_t, uint8_t value) {
    PitChannel& channel = pit[PitKind::system_timer];
    // Nonzero covers a lone first byte, and also modes 1 and 5 on an armed channel, where the
    // count is stored but no period starts.
    if (pit_write_count(channel, value)) return;
    // A request left by the old period must not be taken for one from the new count.
    pic_lower_irq(Irq::timer);
    channel.state |= pit_state::armed;
    pit_set_timer0(channel.count, From::now);
}

void pit_out_count1(uint16_t, uint8_t value) {
    PitChannel& channel = pit[PitKind::beeper];
    if (pit_write_count(channel, value)) return;
    // The first event lasts exactly one period, because in a one-shot mode its expiry is what
    // silences the beeper.
    pit_set_beep_count(channel.count, From::now);
    beep_set_pit_output(true);
    if (!channel.is_one_shot()) beep_set_counter(channel.count);
}

void pit_out_count2(uint16_t, uint8_t value) {
    PitChannel& channel = pit[PitKind::serial_clock];
    if (pit_write_count(channel, value)) return;
    channel.state |= pit_state::armed;
    rs232c_open();
    pit_set_rs232c(channel.count, From::now);
}

void pit_out_control(uint16_t, uint8_t value) {
    const uint8_t number = value >> channel_shift;
    // Past this point the number is 0 to 2, so the guest cannot reach the sound boards' channels
    // from here.
    if (number == read_back) return;

    PitChannel& channel = pit.channels[number];
    pit_write_control(channel, value);
    if (channel.kind == PitKind::system_timer) {
        pic_lower_irq(Irq::timer);
        if ((value & pit_control::access) != pit_control::latch) {
            channel.state |= pit_state::armed;
            // A new mode stops the counter until its count is complete: the old period interrupts no more.
            event_remove(EventId::system_timer);
        }
    }
    if (channel.kind == PitKind::beeper) beep_update_mode();
}

// Bits 1 and 2 of the port give the channel at both sets of addresses: 0x73 and 0x3FDB both select
// channel 1.
uint8_t pit_in_count(uint16_t port) { return pit_read_count(pit.channels[port >> 1 & 3]); }

}  // namespace

void pit_reset() {
    using namespace pit_control;
    const uint16_t beep_2khz = config.is_8mhz_family() ? 998 : 1229;
    // The order must follow PitKind, since operator[] uses the kind as an index and is_valid
    // compares the two.
    pit.channels = {{
        {low_only | square_wave, PitKind::system_timer, pit_state::armed, 0, 0, 0},
        {0, PitKind::beeper, 0, 0, beep_2khz, 0},
        {low_then_high | square_wave, PitKind::serial_clock, 0, 0, 0, 0},
        {low_then_high | square_wave, PitKind::board14, 0, 0, 0, 0},
        {low_then_high | square_wave, PitKind::amd98, 0, 0, 0, 0},
    }};
    // A count of 0 runs as 65536, the longest period.
    pit_set_timer0(0, From::now);
}

void pit_bind() {
    const auto writers = {pit_out_count0, pit_out_count1, pit_out_count2, pit_out_control};
    ioport_attach_out_sys(pit_port::count0, port_mask::every_second, writers);
    ioport_attach_in_sys(pit_port::count0, port_mask::every_second,
                         {pit_in_count, pit_in_count, pit_in_count, nullptr});

    uint16_t port = alias_ports;
    for (const IoOutHandler writer : writers) {
        ioport_attach_out(port, writer);
        // The control port is write-only, here as in the null entry above.
        if (writer != pit_out_control) ioport_attach_in(port, pit_in_count);
        port += 2;
    }
}

void pit_write_control(PitChannel& channel, uint8_t value) {
    if ((value & pit_control::access) == pit_control::latch) {
        channel.latched_count = pit_get_count(channel);
        // Clearing latch_half_read drops a half-read older latch. The channel's mode and running
        // period stay untouched.
        channel.state = (channel.state & ~pit_state::latch_half_read) | pit_state::count_latched;
    } else {
        // The channel number is cut off, which frees bit 6 to serve as awaiting_count: 0x36 is
        // stored as 0x76.
        channel.control = (value & ((1 << channel_shift) - 1)) | pit_control::awaiting_count;
        // Forgets latches and half-done transfers, so the next byte in either direction is a low
        // one. The armed flag survives.
        channel.state &= pit_state::armed;
    }
}

int pit_write_count(PitChannel& channel, uint8_t value) {
    switch (channel.control & pit_control::access) {
        case pit_control::low_only: channel.count = value; break;
        case pit_control::high_only: channel.count = make_word(0, value); break;
        case pit_control::low_then_high:
            if (!toggle(channel, pit_state::write_high)) {
                // The count is half new at this point. Returning 1 keeps the caller from starting
                // a period with it.
                channel.count = make_word(value, high_byte(channel.count));
                return 1;
            }
            channel.count = make_word(low_byte(channel.count), value);
            break;
        default: break;
    }
    channel.control &= ~pit_control::awaiting_count;

    // Modes 1 and 5 wait for a gate trigger, and nothing gives one.
    return counting_mode(channel) == pit_control::mode_bit0 && (channel.state & pit_state::armed);
}

uint8_t pit_read_count(PitChannel& channel) {
    const uint8_t access = channel.control & pit_control::access;
    // Both flags are needed for a two-byte read: the first byte clears count_latched and sets
    // latch_half_read, and the second clears that too. After it, reads show the live count again.
    const bool latched = channel.state & (pit_state::count_latched | pit_state::latch_half_read);
    const uint16_t count = latched ? channel.latched_count : pit_get_count(channel);
    if (latched) {
        channel.state &= ~pit_state::count_latched;
        if (access == pit_control::low_then_high) toggle(channel, pit_state::latch_half_read);
    }

    if (access == pit_control::low_only) return low_byte(count);
    if (access == pit_control::high_only) return high_byte(count);
    return toggle(channel, pit_state::read_high) ? high_byte(count) : low_byte(count);
}

uint16_t pit_get_count(const PitChannel& channel) {
    switch (channel.kind) {
        // A full 65536 is cut to 16 bits and reads as 0.
        case PitKind::system_timer: return static_cast<uint16_t>(counts_left(EventId::system_timer));
        case PitKind::beeper: return beeper_count(channel);
        case PitKind::serial_clock: return static_cast<uint16_t>(counts_left(EventId::serial_clock));
        case PitKind::board14: return board14_timer_count();
        default: return 0;
    }
}

int32_t pit_period_clocks(uint16_t count, uint16_t ignored) {
    // With 8 ignored, counts 0 to 8 all become 65536, while 9 stays 9. The multiple is the same
    // factor that counts_left divides by.
    return static_cast<int32_t>((count > ignored ? count : 0x10000) * config.multiple);
}

int32_t pit_timer0_period(uint16_t count) { return pit_period_clocks(count, ignored_timer_count); }

void pit_set_timer0(uint16_t count, From from) {
    event_set(EventId::system_timer, pit_timer0_period(count), pit_timer0_event, from);
}

void pit_set_beep_count(uint16_t count, From from) {
    event_set(EventId::beeper, pit_period_clocks(count, ignored_beep_count), pit_beep_event, from);
}

void pit_set_beep(uint16_t count, From from) {
    // Doubling keeps the length a whole number of periods, which the remainder in beeper_count
    // depends on. 300000 clocks grow to 600000, then to 1200000, which is past the limit.
    int32_t clocks = pit_period_clocks(count, ignored_beep_count);
    while (clocks < shortest_beep_event) clocks *= 2;
    event_set(EventId::beeper, clocks, pit_beep_event, from);
}

void pit_set_rs232c(uint16_t count, From from) {
    const auto periods = static_cast<int32_t>(rs232c.periods_per_character);
    // One event spans a whole character, so the serial port is polled once per character and not
    // once per period.
    event_set(EventId::serial_clock, pit_period_clocks(count, ignored_serial_count) * periods, pit_rs232c_event, from);
}

void pit_timer0_event(EventItem& item) {
    if (!item.fired()) return;
    PitChannel& channel = pit[PitKind::system_timer];
    if (expire(channel)) pic_raise_irq(Irq::timer);
    // Counting from the due time keeps a late handler from stretching the following periods.
    pit_set_timer0(reload_count(channel), From::last_due);
}

void pit_beep_event(EventItem& item) {
    if (!item.fired()) return;
    const PitChannel& channel = pit[PitKind::beeper];
    if (channel.is_one_shot()) beep_set_pit_output(false);
    // Mode 0 ends with its one period. Mode 2 needs no event either, as its count always reads
    // back as written.
    if (channel.control & pit_control::mode_bit0) pit_set_beep(channel.count, From::last_due);
}

void pit_rs232c_event(EventItem& item) {
    if (!item.fired()) return;
    PitChannel& channel = pit[PitKind::serial_clock];
    if (expire(channel)) rs232c_poll();
    pit_set_rs232c(reload_count(channel), From::last_due);
}

}  // namespace ovx
