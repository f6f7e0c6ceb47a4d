/*
 * Feeds the tone chip with notes that arrive one after another on port C, and runs the board's
 * timer. Control bits in the port C bytes tell which channel comes next, and the byte after such a
 * signal is taken as its note. Notes and mask are kept in board14 as well as sent on, so that
 * board14_restore can replay them into the chip.
 */
#include "sound/boards/board14.h"

#include <algorithm>
#include <utility>

#include "machine/devices/pic.h"
#include "machine/peripherals.h"
#include "sound/boards/board_timer.h"
#include "sound/boards/fmboard.h"
#include "sound/boards/soundrom.h"

namespace ovx {
namespace {

constexpr uint16_t ppi_ports = 0x88, timer_ports = 0x188;
constexpr Irq timer_irq{12};
constexpr int32_t prescaler = 8;
constexpr uint16_t ignored_count = 4;

// Port C carries the notes of the channels in turn.
constexpr uint8_t sequence_on = 0x80;   // rising: channel 0 is next
constexpr uint8_t next_channel = 0x40;  // falling

// The board's switches.
constexpr uint8_t ppi_switches = 0x08, irq_switches = 0x80;

PitChannel& timer() { return pit[PitKind::board14]; }

void start_timer(From from) {
    event_set(EventId::board_timer, board_timer_clocks(timer().count, ignored_count) * prescaler, board14_timer_event,
              from);
}

void await_note(uint32_t channel) {
    board14.awaiting_note = 1;
    // Wraps after the last channel, which also keeps the index within notes.
    board14.channel = channel % tone14_channel_count;
}

// Written in turn, 0x80, 0xC5, 0x85 and 0xC7 start the sequence, give channel 0 the note 0xC5,
// move on as bit 6 falls, and give channel 1 the note 0xC7.
void out_strobe(uint16_t, uint8_t value) {
    const uint8_t before = std::exchange(board14.port_c, value);
    // Without bit 7 the byte is only remembered, so that the next rise can be seen and starts
    // again at channel 0.
    if (!(value & sequence_on)) return;

    if (!(before & sequence_on)) {
        // The byte that signals a channel is not itself a note.
        await_note(0);
    } else if (std::exchange(board14.awaiting_note, 0)) {
        board14.notes[board14.channel] = value;
        tone14_set_note(tone14, board14.channel, value);
    } else if (before & ~value & next_channel) {
        await_note(board14.channel + 1);
    }
}

void out_enable(uint16_t, uint8_t value) {
    board14.enabled = value;
    tone14_set_enable(tone14, value);
}

void out_timer_count(uint16_t, uint8_t value) {
    if (pit_write_count(timer(), value) == 0) start_timer(From::now);
}

void out_timer_control(uint16_t, uint8_t value) { pit_write_control(timer(), value); }
uint8_t in_timer_count(uint16_t) { return pit_read_count(timer()); }

// The latch is a template argument, so each instance is a plain function that can serve as a port
// handler.
template <uint8_t Board14State::*latch>
void out_latch(uint16_t, uint8_t value) {
    board14.*latch = value;
}

template <uint8_t Board14State::*latch>
uint8_t in_latch(uint16_t) {
    return board14.*latch;
}

template <uint8_t value>
uint8_t in_switches(uint16_t) {
    return value;
}

}  // namespace

void board14_reset() {
    board14 = {};
    soundrom_load(soundrom_usual_address, "14");
}

void board14_bind() {
    using S = Board14State;
    sound_add_stream<tone14_stream_callback>(tone14);
    // Port C goes through out_strobe, as its writes have effects beyond the latch.
    fmboard_attach_ports(ppi_ports, {out_latch<&S::port_a>, out_latch<&S::port_b>, out_strobe, nullptr},
                         {in_latch<&S::port_a>, in_latch<&S::port_b>, in_latch<&S::port_c>, in_switches<ppi_switches>});
    fmboard_attach_ports(timer_ports, {out_enable, out_enable, out_timer_count, out_timer_control},
                         {in_latch<&S::enabled>, in_latch<&S::enabled>, in_timer_count, in_switches<irq_switches>});
}

void board14_restore() {
    for (uint32_t i = 0; i < tone14_channel_count; ++i) tone14_set_note(tone14, i, board14.notes[i]);
    tone14_set_enable(tone14, board14.enabled);
}

uint16_t board14_timer_count() {
    // An overdue event can have a negative time left, which would become a huge count if it were
    // not held at 0.
    const auto clocks = static_cast<uint32_t>(std::max(event_remaining(EventId::board_timer), 0));
    // Takes out the prescaler that start_timer multiplied in.
    return static_cast<uint16_t>(board_timer_counts(clocks / config.multiple / prescaler));
}

void board14_timer_event(EventItem& item) {
    if (!item.fired()) return;
    // Restarts from the due time, so that delays do not add up over the periods.
    if (timer().is_periodic()) start_timer(From::last_due);
    pic_raise_irq(timer_irq);
}

}  // namespace ovx
