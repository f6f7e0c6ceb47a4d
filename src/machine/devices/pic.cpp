/*
 * Collects interrupt requests from the devices and hands them to the CPU in order of priority.
 * pic_raise_irq sets a request bit; pic_dispatch, run between slices, weighs the unmasked requests
 * against the levels in service, moves the winner from irr to isr and enters its vector. The
 * guest's port writes set up the vectors, change the masks and end interrupts, and they end the
 * running slice where a waiting request may have become deliverable. Requests on the slave reach
 * the CPU through the master's cascade input.
 */
#include "machine/devices/pic.h"

#include <bit>

#include "cpu/cpu.h"
#include "machine/config.h"
#include "machine/devices/gdc.h"
#include "machine/devices/pit.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint8_t slave_select = 0x08;  // in port numbers and in IRQ numbers
constexpr uint8_t level_bits = 0x07;

// Indexes into PicUnit::icw. The first word comes through the command port, so index 0 is free to
// mean that no word is awaited.
enum : uint8_t { icw1, icw2_vector, icw3_cascade, icw4 };

namespace command {
constexpr uint8_t icw1_select = 0x10;
constexpr uint8_t icw1_needs_icw4 = 0x01;
constexpr uint8_t ocw2_specific = 0x40;
constexpr uint8_t ocw2_rotate = 0x80;
constexpr uint8_t ocw3_select = 0x08;
constexpr uint8_t ocw3_read_isr = 0x01;
constexpr uint8_t ocw3_choose_register = 0x02;
constexpr uint8_t ocw3_special_mask = 0x20;
constexpr uint8_t ocw3_choose_mask_mode = 0x40;
}  // namespace command

constexpr uint8_t level_bit(int level) { return static_cast<uint8_t>(1 << level); }

PicUnit& unit_at(uint16_t port) { return port & slave_select ? pic.slave : pic.master; }
PicUnit& unit_of(Irq irq) { return unit_at(static_cast<uint8_t>(irq)); }

uint8_t unmasked_requests(const PicUnit& unit) { return unit.irr & ~unit.imr; }

// The most urgent of a non-empty set of levels.
int first_level(const PicUnit& unit, uint8_t levels) {
    // Rotating brings the first level down to bit 0. With priority 3 and levels 0 and 2 set, the
    // rotated byte is 0xA0, its lowest bit is 5, and (5 + 3) & 7 gives level 0. An empty set would
    // yield the priority itself.
    return (std::countr_zero(std::rotr(levels, unit.priority)) + unit.priority) & level_bits;
}

// A level in service takes part, and so blocks those below it, unless the special mask mode is on.
int resolve_priority(const PicUnit& unit, uint8_t requests) {
    // The result may thus be a level already in service, which the caller has to recognise and not
    // deliver.
    return first_level(unit, unit.ocw3 & command::ocw3_special_mask ? requests : requests | unit.isr);
}

void acknowledge(PicUnit& unit, int level) {
    unit.isr |= level_bit(level);
    unit.irr &= ~level_bit(level);
}

void deliver(PicUnit& unit, int level) {
    acknowledge(unit, level);
    // The second initialisation word supplies the upper five bits: base 0x10 and level 5 make
    // vector 0x15.
    cpu_enter_interrupt(static_cast<uint8_t>((unit.icw[icw2_vector] & ~level_bits) | level));
}

// A periodic timer's output does not stay high: a masked request lives for a quarter of the period.
void limit_masked_timer_request() {
    const PitChannel& timer = pit[PitKind::system_timer];
    if (!(pic.master.imr & irq_bit(Irq::timer)) || !timer.is_periodic()) return;
    event_set(EventId::pic_mask, pit_timer0_period(timer.count) / 4, pic_mask_event, From::now);
}

void write_icw1(PicUnit& unit, uint8_t value) {
    unit.icw[icw1] = value;
    unit.imr = unit.irr = unit.ocw3 = unit.priority = 0;
    unit.next_icw = icw2_vector;
}

void write_ocw2(PicUnit& unit, uint8_t value) {
    const bool specific = value & command::ocw2_specific;
    if (!specific && !unit.isr) return;

    // Found before the rotation below changes the priority that the search depends on.
    const int level = specific ? value & level_bits : first_level(unit, unit.isr);
    // The level just handled becomes the last in line: after level 3 the order starts at 4.
    if (value & command::ocw2_rotate) unit.priority = (level + 1) & level_bits;
    if (value & pic_end_of_interrupt) unit.isr &= ~level_bit(level);
    // The end of a service may release a request it was blocking, and dispatch happens between
    // slices only.
    event_end_slice();
}

void write_ocw3(PicUnit& unit, uint8_t value) {
    using namespace command;
    if (!(value & ocw3_choose_register)) value = (unit.ocw3 | value) & ocw3_read_isr;
    // A word without the choose bit keeps the mode in force: 0x0B written while the special mask
    // is on is stored as 0x2B.
    if (!(value & ocw3_choose_mask_mode)) value = (value & ~ocw3_special_mask) | (unit.ocw3 & ocw3_special_mask);
    unit.ocw3 = value;
}

void pic_out_command(uint16_t port, uint8_t value) {
    PicUnit& unit = unit_at(port);
    // Any command abandons an unfinished initialisation. This must precede write_icw1, which sets
    // the index anew.
    unit.next_icw = 0;
    if (value & command::icw1_select) {
        write_icw1(unit, value);
    } else if (value & command::ocw3_select) {
        write_ocw3(unit, value);
    } else {
        write_ocw2(unit, value);
    }
}

void pic_out_data(uint16_t port, uint8_t value) {
    PicUnit& unit = unit_at(port);
    if (unit.next_icw) {
        // Decides where the sequence ends: a first word of 0x11 expects words 2, 3 and 4, while
        // 0x10 stops after the third.
        const uint8_t last_icw = unit.icw[icw1] & command::icw1_needs_icw4 ? icw4 : icw3_cascade;
        unit.icw[unit.next_icw] = value;
        unit.next_icw = unit.next_icw < last_icw ? unit.next_icw + 1 : 0;
        event_end_slice();
        return;
    }
    // Needs the old mask, so it is worked out before the new one is stored.
    const bool uncovers_request = unit.irr & unit.imr & ~value;
    unit.imr = value;
    if (uncovers_request && (cpu.flags & flag::interrupt)) event_end_slice();
}

uint8_t pic_in_status(uint16_t port) {
    const PicUnit& unit = unit_at(port);
    return unit.ocw3 & command::ocw3_read_isr ? unit.isr : unit.irr;
}

uint8_t pic_in_mask(uint16_t port) { return unit_at(port).imr; }

}  // namespace

void pic_reset() {
    pic = {};
    pic.master.icw = {0x11, 0x08, 0x80, 0x1D};  // vectors 08h-0Fh, the slave on input 7
    pic.master.imr = 0x7D;                      // only the keyboard and the slave are open
    // The third word, 7, names the master's input, and has to agree with bit 7 in the master's
    // 0x80.
    pic.slave.icw = {0x11, 0x10, 0x07, 0x09};   // vectors 10h-17h
    pic.slave.imr = 0x71;
}

void pic_bind() {
    ioport_attach_out_sys(pic_port::master_command, port_mask::every_second, {pic_out_command, pic_out_data});
    ioport_attach_in_sys(pic_port::master_command, port_mask::every_second, {pic_in_status, pic_in_mask});
}

void pic_raise_irq(Irq irq) {
    unit_of(irq).irr |= irq_bit(irq);
    if (irq == Irq::timer) limit_masked_timer_request();
    // A vertical sync that arrives while the last is still in service waits for the next one,
    // instead of following on at once.
    if (irq == Irq::vsync && (pic.master.isr & irq_bit(irq))) pic_defer_vsync();
}

void pic_defer_vsync() {
    pic_lower_irq(Irq::vsync);
    gdc.vsync_irq_armed = 1;
}

void pic_lower_irq(Irq irq) { unit_of(irq).irr &= ~irq_bit(irq); }

// Looks at masks alone, so true does not promise a delivery: a level in service or a cleared
// interrupt flag can still prevent it.
bool pic_request_pending() { return unmasked_requests(pic.master) | unmasked_requests(pic.slave); }

void pic_dispatch() {
    if (!(cpu.flags & flag::interrupt)) return;

    const uint8_t slave_requests = unmasked_requests(pic.slave);
    const int cascade = pic.slave.icw[icw3_cascade] & level_bits;
    // The slave's requests are not stored in the master's irr; they are merged in here as one
    // request on the cascade input.
    const uint8_t requests = (pic.master.irr | (slave_requests ? level_bit(cascade) : 0)) & ~pic.master.imr;
    if (!requests) return;

    const int level = resolve_priority(pic.master, requests);
    if (pic.master.icw[icw3_cascade] & level_bit(level)) {
        if (!slave_requests) return;
        const int slave_level = resolve_priority(pic.slave, slave_requests);
        // The slave's own service bits decide, not the master's cascade bit. IRQ 10 can therefore
        // interrupt the service of IRQ 13 at the default priorities.
        if (pic.slave.isr & level_bit(slave_level)) return;
        acknowledge(pic.master, cascade);
        deliver(pic.slave, slave_level);
    } else if (!(pic.master.isr & level_bit(level))) {
        // The request is being taken, so its timed withdrawal is called off.
        if (level == static_cast<int>(Irq::timer)) event_remove(EventId::pic_mask);
        deliver(pic.master, level);
    }
}

void pic_mask_event(EventItem& item) {
    // The guest may have unmasked the timer since the event was set; the request then stands.
    if (item.fired() && (pic.master.imr & irq_bit(Irq::timer))) pic_lower_irq(Irq::timer);
}

}  // namespace ovx
