/*
 * Turns the host's mouse motion into counts that the guest reads four bits at a time, and raises
 * the mouse's timed interrupt. A frame update stores the new motion in bus_mouse; later reads of
 * port A and latches move it into the counts, in proportion to the clocks passed. Edges on port
 * C's lines latch the counts and start the interrupt, which then reschedules itself. mouse_reset
 * has to come first, as it sets the divisor and the interval used here.
 */
#include "machine/devices/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "cpu/state.h"
#include "machine/config.h"
#include "machine/devices/i8255.h"
#include "machine/devices/keystat.h"
#include "machine/devices/pic.h"
#include "machine/host.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

namespace mouse_port {
constexpr uint16_t a = 0x7FD9, b = 0x7FDB, c = 0x7FDD, control = 0x7FDF, rate = 0xBFDB;
}  // namespace mouse_port

// Port C's output lines.
namespace line {
constexpr uint8_t interrupt_off = 0x10;
constexpr uint8_t high_nibble = 0x20;
constexpr uint8_t y_axis = 0x40;
constexpr uint8_t latch = 0x80;
constexpr uint8_t all = 0xF0;
}  // namespace line

constexpr uint8_t button_lines = 0xB0;
constexpr uint8_t pulled_up = 0x40;  // in ports A and B
constexpr uint32_t highest_rate_hz = 120;
constexpr uint32_t frames_per_kilosecond = 56400;
constexpr uint32_t kiloclock = 1000;

enum Axis { x, y };

void add_to_count(Axis axis, int step) {
    bus_mouse.count[axis] = static_cast<int16_t>(bus_mouse.count[axis] + step);
    bus_mouse.outstanding[axis] = static_cast<int16_t>(bus_mouse.outstanding[axis] - step);
}

void mouse_spread_motion() {
    const uint32_t kiloclocks = (cpu.clock() - bus_mouse.spread_clock) / kiloclock;
    // Too short a gap leaves spread_clock alone, so its clocks count towards the next call.
    if (kiloclocks < 2) return;

    bus_mouse.rapid_fire ^= mouse_button::both;
    // Moves on by whole kiloclocks and keeps the rest: after 5300 clocks it advances by 5000.
    bus_mouse.spread_clock += kiloclocks * kiloclock;
    for (const Axis axis : {x, y}) {
        // 64 bits keep a negative motion signed beside the unsigned kiloclocks. With 14 of 141
        // kiloclocks gone, a motion of 40 yields 560 / 141 = 3; the lost fraction stays
        // outstanding.
        const int64_t share = int64_t{bus_mouse.motion[axis]} * kiloclocks / bus_mouse.frame_kiloclocks;
        const int outstanding = bus_mouse.outstanding[axis];
        add_to_count(axis, std::abs(share) < std::abs(outstanding) ? static_cast<int>(share) : outstanding);
    }
}

void interrupt(From from) {
    pic_raise_irq(Irq::mouse);
    // The rate is read here alone, so a new one takes effect from the next interrupt. Rate 2 makes
    // the interval four times as long.
    event_set(EventId::mouse, static_cast<int32_t>(bus_mouse.interval << bus_mouse.rate), mouse_interrupt_event, from);
}

void latch_counts() {
    mouse_spread_motion();
    // Two nibbles carry eight signed bits, so a count of 200 is latched as 127 and the excess is
    // dropped with the reset below.
    for (const Axis axis : {x, y}) bus_mouse.latched[axis] = std::clamp<int16_t>(bus_mouse.count[axis], -128, 127);
    bus_mouse.count = {};
}

void mouse_set_port_c(uint8_t value) {
    // Edges matter, not levels: the guest can switch axis and nibble with the latch line held
    // high, and still read one consistent snapshot.
    const uint8_t rising = value & ~bus_mouse.port_c, falling = bus_mouse.port_c & ~value;
    if (rising & line::latch) latch_counts();
    if ((falling & line::interrupt_off) && !event_is_pending(EventId::mouse)) interrupt(From::now);
    bus_mouse.port_c = value;
}

void mouse_out_port_a(uint16_t, uint8_t value) { bus_mouse.port_a = value; }
void mouse_out_port_b(uint16_t, uint8_t value) { bus_mouse.port_b = value; }
void mouse_out_port_c(uint16_t, uint8_t value) { mouse_set_port_c(value); }
void mouse_out_rate(uint16_t, uint8_t value) { bus_mouse.rate = value & 3; }

void mouse_out_control(uint16_t, uint8_t value) {
    if (value & i8255_mode::is_mode_word) {
        bus_mouse.control = value;
        // Clearing port C also lowers interrupt_off, so a mode word can start the interrupt.
        mouse_set_port_c(0);
    } else {
        mouse_set_port_c(i8255_apply_bit(bus_mouse.port_c, value));
    }
}

uint8_t mouse_in_port_a(uint16_t) {
    if (!(bus_mouse.control & i8255_mode::a_in)) return bus_mouse.port_a;

    mouse_spread_motion();
    // Buttons are active low, so a set rapid_fire bit makes a held button read as released.
    const uint8_t buttons = bus_mouse.buttons | (settings.mouse_rapid ? bus_mouse.rapid_fire : 0);
    const MouseVector& counts = bus_mouse.port_c & line::latch ? bus_mouse.latched : bus_mouse.count;
    const int count = counts[bus_mouse.port_c & line::y_axis ? y : x];
    // A count of -3 gives 0x0D as its low nibble and, shifted with its sign, 0x0F as its high one.
    return (buttons & button_lines) | pulled_up | ((bus_mouse.port_c & line::high_nibble ? count >> 4 : count) & 0x0F);
}

uint8_t mouse_in_port_b(uint16_t) { return bus_mouse.control & i8255_mode::b_in ? pulled_up : bus_mouse.port_b; }

// The board shows DIP switches 1-5, 1-6 and 3-8 on port C's spare lines.
uint8_t switch_lines() { return 0x08 | (config.is_set(dip::v30) ? 0x04 : 0) | (~config.dip_switches[0] >> 4 & 3); }

uint8_t mouse_in_port_c(uint16_t) {
    uint8_t value = bus_mouse.port_c;
    if (bus_mouse.control & i8255_mode::high_c_in) value &= ~(line::latch | line::y_axis | line::high_nibble);
    if (bus_mouse.control & i8255_mode::low_c_in) value = (value & line::all) | switch_lines();
    return value;
}

}  // namespace

void mouse_reset() {
    bus_mouse = {};
    bus_mouse.port_c = line::all;
    bus_mouse.control = i8255_mode::is_mode_word | i8255_mode::a_in | i8255_mode::b_in | i8255_mode::low_c_in;
    bus_mouse.interval = config.cpu_clock / highest_rate_hz;
    bus_mouse.frame_kiloclocks = config.cpu_clock / frames_per_kilosecond;
    bus_mouse.latched = {-1, -1};
}

void mouse_bind() {
    ioport_attach_out(mouse_port::a, mouse_out_port_a);
    ioport_attach_out(mouse_port::b, mouse_out_port_b);
    ioport_attach_out(mouse_port::c, mouse_out_port_c);
    ioport_attach_out(mouse_port::control, mouse_out_control);
    ioport_attach_out(mouse_port::rate, mouse_out_rate);
    ioport_attach_in(mouse_port::a, mouse_in_port_a);
    ioport_attach_in(mouse_port::b, mouse_in_port_b);
    ioport_attach_in(mouse_port::c, mouse_in_port_c);
}

void mouse_frame_update() {
    // Flushes what the spreading left over, before the new motion replaces it.
    for (const Axis axis : {x, y}) add_to_count(axis, bus_mouse.outstanding[axis]);

    auto& [dx, dy] = bus_mouse.motion;
    bus_mouse.buttons = hostinput_read_mouse(dx, dy);
    // With active low bits, AND reports a button as down if either source holds it.
    if (settings.key_mode == KeyMode::mouse) bus_mouse.buttons &= keystat_get_keymouse(dx, dy);
    bus_mouse.outstanding = bus_mouse.motion;
    bus_mouse.spread_clock = cpu.clock();
}

void mouse_interrupt_event(EventItem& item) {
    // With the line high nothing is rescheduled, and the next falling edge has to start the chain
    // again.
    if (item.fired() && !(bus_mouse.port_c & line::interrupt_off)) interrupt(From::last_due);
}

}  // namespace ovx
