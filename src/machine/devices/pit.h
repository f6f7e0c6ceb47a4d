// The i8253 interval timer: counts at ports 71h, 73h and 75h, control at 77h. Channel 0 is the system timer
// (IRQ 0), 1 the beeper's tone, 2 the serial clock. Two sound boards carry a channel of the same kind.
//
//   control  xx------ channel    --xx---- access    ----xxx- mode    -------x BCD (ignored)
//
// Nothing counts down: a running period is an event, and a count is reckoned from the clocks it has left.
#pragma once

#include <array>
#include <cstdint>

#include "machine/event.h"

namespace ovx {

enum class PitKind : uint8_t { system_timer, beeper, serial_clock, board14, amd98 };

namespace pit_port {
inline constexpr uint16_t count0 = 0x71;
inline constexpr uint16_t count1 = 0x73;
inline constexpr uint16_t count2 = 0x75;
inline constexpr uint16_t control = 0x77;
}  // namespace pit_port

namespace pit_control {
inline constexpr uint8_t mode_bit0 = 0x02;
inline constexpr uint8_t mode_bit1 = 0x04;
inline constexpr uint8_t mode_bit2 = 0x08;
inline constexpr uint8_t square_wave = mode_bit0 | mode_bit1;
inline constexpr uint8_t access = 0x30;
inline constexpr uint8_t latch = 0x00;
inline constexpr uint8_t low_only = 0x10;
inline constexpr uint8_t high_only = 0x20;
inline constexpr uint8_t low_then_high = 0x30;
inline constexpr uint8_t awaiting_count = 0x40;
}  // namespace pit_control

namespace pit_state {
inline constexpr uint8_t read_high = 0x01;
inline constexpr uint8_t write_high = 0x02;
inline constexpr uint8_t latch_half_read = 0x04;
inline constexpr uint8_t status_latched = 0x08;
inline constexpr uint8_t count_latched = 0x10;
inline constexpr uint8_t armed = 0x20;  // the next expiry interrupts
}  // namespace pit_state

struct PitChannel {
    uint8_t control;
    PitKind kind;
    uint8_t state;
    uint8_t latched_status;
    uint16_t count;
    uint16_t latched_count;

    // Modes 0 and 1.
    bool is_one_shot() const { return !(control & (pit_control::mode_bit1 | pit_control::mode_bit2)); }

    // Modes 2 and 3.
    bool is_periodic() const {
        return (control & (pit_control::mode_bit1 | pit_control::mode_bit2)) == pit_control::mode_bit1;
    }
};

struct PitState {
    std::array<PitChannel, 5> channels;

    PitChannel& operator[](PitKind kind) { return channels[static_cast<uint8_t>(kind)]; }
};
static_assert(sizeof(PitState) == 40);

inline bool is_valid(const PitState& s) {
    for (size_t i = 0; i < s.channels.size(); ++i) {
        if (static_cast<size_t>(s.channels[i].kind) != i) return false;
    }
    return true;
}

inline PitState pit;

void pit_reset();
void pit_bind();

void pit_write_control(PitChannel& channel, uint8_t value);

// Returns 0 when the count is complete and starts the channel, 1 when it does not.
int pit_write_count(PitChannel& channel, uint8_t value);
uint8_t pit_read_count(PitChannel& channel);
uint16_t pit_get_count(const PitChannel& channel);

// Periods in CPU clocks. Counts up to `ignored` would flood the scheduler, and run as the longest period instead.
int32_t pit_period_clocks(uint16_t count, uint16_t ignored);
int32_t pit_timer0_period(uint16_t count);

void pit_set_timer0(uint16_t count, From from);
void pit_set_beep(uint16_t count, From from);
void pit_set_beep_count(uint16_t count, From from);
void pit_set_rs232c(uint16_t count, From from);

void pit_timer0_event(EventItem& item);
void pit_beep_event(EventItem& item);
void pit_rs232c_event(EventItem& item);

}  // namespace ovx
