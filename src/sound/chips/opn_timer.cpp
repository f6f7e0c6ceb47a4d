/*
 * Runs the two OPN timers as machine events and drives the interrupt line that they share with the
 * PCM unit. Register writes store the values, and a write to the control register starts or stops
 * the events. When an event fires, expire sets the flag and raises the line, and the timer then
 * rests until the control is written again.
 */
#include "sound/chips/opn_timer.h"

#include "machine/config.h"
#include "sound/chips/pcm86.h"

namespace ovx {
namespace {

// A timer's bit in the status, and in each pair of bits of the control register.
constexpr uint8_t timer_a = 0x01, timer_b = 0x02;
constexpr int interrupt_shift = 2, reset_shift = 4;

// Dividing by 1600 and 625 instead of a million keeps the product in 32 bits. At 2457600 Hz, 18 us
// give 18 * 1536 / 625 = 44 clocks, times the multiple.
int32_t clocks_of(uint32_t microseconds) {
    // Both base clocks are multiples of 1600 Hz.
    return static_cast<int32_t>(microseconds * (config.base_clock / 1600) / 625 * config.multiple);
}

void opn_timer_start_a(From from) {
    event_set(EventId::fm_timer_a, clocks_of(18 * (opn_timer_a_counts - opn_timer.value_a)), opn_timer_event_a, from);
}

void opn_timer_start_b(From from) {
    event_set(EventId::fm_timer_b, clocks_of(288 * (opn_timer_b_counts - opn_timer.value_b)), opn_timer_event_b, from);
}

// A timer that is already running is left alone, so a control write meant for one timer does not
// restart the other.
void run_or_stop(uint8_t timer, EventId id, void (*start)(From)) {
    if (!(opn_timer.control & timer)) {
        event_remove(id);
    } else if (!event_is_pending(id)) {
        start(From::now);
    }
}

void write_control(uint8_t value) {
    opn_timer.control = value;
    // A value of 0x15 clears the flag of timer A, as 0x15 >> 4 is 1, and keeps A running with its
    // interrupt on.
    opn_timer.status &= ~(value >> reset_shift & opn_timer_flags);
    run_or_stop(timer_a, EventId::fm_timer_a, opn_timer_start_a);
    run_or_stop(timer_b, EventId::fm_timer_b, opn_timer_start_b);
    if (!(value & (timer_a | timer_b))) pic_lower_irq(opn_timer.irq);
}

void expire(uint8_t timer) {
    const bool interrupts = opn_timer.control >> interrupt_shift & timer;
    if (interrupts) opn_timer.status |= timer;
    if (interrupts || pcm86_irq_pending()) pic_raise_irq(opn_timer.irq);
}

}  // namespace

void opn_timer_reset(uint8_t jumpers) {
    constexpr uint8_t irqs[] = {3, 13, 10, 12};
    opn_timer = {};
    opn_timer.irq_jumpers = jumpers & opn_jumper::irq;
    opn_timer.option_jumper = jumpers & opn_jumper::option;
    // The top two jumper bits index the list: 0xC0 gives 3, which is IRQ 12.
    opn_timer.irq = static_cast<Irq>(irqs[jumpers >> opn_jumper::irq_shift]);
}

void opn_timer_write(uint8_t reg, uint8_t value) {
    switch (reg) {
        case opn_timer_reg::a_high: opn_timer.value_a = value << 2 | (opn_timer.value_a & 3); break;
        case opn_timer_reg::a_low: opn_timer.value_a = (opn_timer.value_a & ~3) | (value & 3); break;
        case opn_timer_reg::b: opn_timer.value_b = value; break;
        case opn_timer_reg::control: write_control(value); break;
        default: break;
    }
}

void opn_timer_event_a(EventItem& item) {
    if (item.fired()) expire(timer_a);
}

void opn_timer_event_b(EventItem& item) {
    if (item.fired()) expire(timer_b);
}

}  // namespace ovx
