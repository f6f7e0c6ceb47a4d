// The OPN's timers A (10 bits, 18 us a step) and B (8 bits, 288 us a step), and the board's interrupt line.
//
//   27h  xx------ special mode    --ba---- reset flag    ----ba-- interrupt    ------ba run
//
// A timer runs once for each start; its driver starts it again when it resets the flag.
#pragma once

#include <cstdint>

#include "machine/devices/pic.h"
#include "machine/event.h"

namespace ovx {

namespace opn_timer_reg {
inline constexpr uint8_t a_high = 0x24;
inline constexpr uint8_t a_low = 0x25;
inline constexpr uint8_t b = 0x26;
inline constexpr uint8_t control = 0x27;
}  // namespace opn_timer_reg

// A timer counts up from its value, and expires as it passes the top.
inline constexpr uint32_t opn_timer_a_counts = 1024, opn_timer_b_counts = 256;

inline constexpr uint8_t opn_timer_flags = 0x03;    // in the status
inline constexpr uint8_t opn_special_modes = 0xC0;  // in the control register

namespace opn_jumper {
inline constexpr uint8_t irq = 0xC0;  // 3, 13, 10 or 12
inline constexpr int irq_shift = 6;
inline constexpr uint8_t irq12 = 0xC0;
inline constexpr uint8_t option = 0x10;
}  // namespace opn_jumper

struct OpnTimerState {
    uint16_t value_a;
    uint8_t value_b;
    uint8_t status;
    uint8_t control;
    uint8_t irq_jumpers;
    Irq irq;
    uint8_t option_jumper;
};
static_assert(sizeof(OpnTimerState) == 8);

inline bool is_valid(const OpnTimerState& s) {
    return s.value_a < opn_timer_a_counts && static_cast<uint8_t>(s.irq) < 16;
}

inline OpnTimerState opn_timer;

void opn_timer_reset(uint8_t jumpers);

// Ignores the registers that are not the timers'.
void opn_timer_write(uint8_t reg, uint8_t value);

void opn_timer_event_a(EventItem& item);
void opn_timer_event_b(EventItem& item);

}  // namespace ovx
