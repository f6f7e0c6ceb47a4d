// The scheduler, which turns CPU clocks into device time. Every timed activity is an event in a fixed slot, and
// the CPU's slice always ends at the earliest pending one.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace ovx {

enum class EventId : uint32_t {
    frame = 0,
    system_timer = 1,
    beeper = 2,
    serial_clock = 3,
    board_timer = 4,  // PC-9801-14 or AMD-98
    fm_timer_a = 5,
    fm_timer_b = 6,
    mouse = 13,
    keyboard = 14,
    midi_wait = 15,
    midi_tempo = 16,
    pic_mask = 17,
    cs4231 = 19,
    gdc_busy = 20,
    floppy_seek = 21,
    fdc_interrupt = 22,
    pcm86 = 25,

    // State files have tags for these, but nothing arms them.
    serial_channel1 = 23,
    serial_channel2 = 24,
    sasi = 26,
    scsi = 27,
};
inline constexpr uint32_t event_slots = 32;

// The longest slice, which is also the slice of an empty queue.
inline constexpr int32_t max_slice_clocks = 0x400000;

namespace event_flag {
inline constexpr uint32_t waiting = 0x1;
inline constexpr uint32_t fired = 0x2;
inline constexpr uint32_t keep = 0x4;  // set by a procedure that wants to be called again after the next slice
}  // namespace event_flag

struct EventItem;
using EventProc = void (*)(EventItem& item);

struct EventItem {
    int32_t clock;  // due time, from the start of the running slice
    uint32_t flags;
    EventProc proc;

    bool fired() const { return flags & event_flag::fired; }
};

// Holds each id at most once.
struct EventList {
    uint32_t count;
    std::array<EventId, event_slots> slots;

    std::span<EventId> ids() { return {slots.data(), count}; }
    bool contains(EventId id) { return std::find(slots.begin(), slots.begin() + count, id) != slots.begin() + count; }
    void append(EventId id) { slots[count++] = id; }
};

struct EventQueue {
    EventList ready;  // by due time; equals in the order they were armed
    EventList fired;
    std::array<EventItem, event_slots> items;

    EventItem& operator[](EventId id) { return items[static_cast<uint32_t>(id)]; }
};

inline EventQueue event_queue;

// A periodic event counts from its last due time, so that it does not drift.
enum class From : uint8_t { last_due, now };

void event_clear();

// Replaces any pending arming of the same id.
void event_set(EventId id, int32_t clocks, EventProc proc, From from);
void event_set_ms(EventId id, int32_t milliseconds, EventProc proc, From from);

void event_remove(EventId id);
void event_remove_fired(EventId id);
bool event_is_pending(EventId id);

// Clocks until the event falls due, or -1 when it is not pending.
int32_t event_remaining(EventId id);

// Moves the start of the running slice back to when an event that is no longer pending fell due, so that its clock
// reads 0. No time changes; but a state file, which holds only pending events, then loses nothing of this one.
void event_count_from(EventId id);

// Brings the running slice to a length that `event_progress` could have given it, as a state file needs. No time
// changes.
void event_limit_slice();

// Makes the CPU return to the frame loop after the current instruction.
void event_end_slice();

// Closes the slice that the CPU has run, starts the next, and calls the events that fell due.
void event_progress();
void event_start_slice();

}  // namespace ovx
