/*
 * Events are timed in CPU clocks, counted from the start of the running slice. The ready list is
 * sorted by due time, and a slice is cut to end at its first event. When a slice is over,
 * event_progress rebases the pending clocks, starts the next slice and then calls the procedures
 * of the events that fell due. Changes to the slice must keep the clocks elapsed in it, as new
 * events are timed from them.
 */
#include "machine/event.h"

#include <utility>

#include "cpu/state.h"
#include "machine/config.h"

namespace ovx {
namespace {

void remove_from(EventList& list, EventId id) {
    const auto ids = list.ids();
    list.count = static_cast<uint32_t>(std::remove(ids.begin(), ids.end(), id) - ids.begin());
}

// Takes the finished slice off every pending event, and moves those that fell due to the fired list.
void collect_due_events() {
    // The view keeps its old length when the count is zeroed. Appending never overtakes the
    // reading, so the list is compacted in place and stays sorted.
    const auto pending = event_queue.ready.ids();
    event_queue.ready.count = 0;
    for (const EventId id : pending) {
        EventItem& item = event_queue[id];
        item.clock -= cpu.slice_clocks;
        if (item.clock > 0) {
            event_queue.ready.append(id);
            continue;
        }
        // An event that was kept from an earlier round may still be listed, and must not run
        // twice.
        if (!event_queue.fired.contains(id)) event_queue.fired.append(id);
        item.flags = (item.flags & ~event_flag::waiting) | event_flag::fired;
    }
}

void run_fired_events() {
    const auto fired = event_queue.fired.ids();
    uint32_t kept = 0;
    for (const EventId id : fired) {
        EventItem& item = event_queue[id];
        if (item.proc) {
            item.proc(item);
        } else {
            item.flags &= ~event_flag::keep;
        }
        // Tested after the call, so the procedure itself can decide to stay on the list for the
        // next round.
        if (item.flags & event_flag::keep) fired[kept++] = id;
        item.flags &= ~event_flag::fired;
    }
    event_queue.fired.count = kept;
}

int32_t clocks_to_first_event() {
    return event_queue.ready.count ? event_queue[event_queue.ready.slots[0]].clock : max_slice_clocks;
}

int32_t longest_slice() { return std::min(clocks_to_first_event(), max_slice_clocks); }

// The clocks that have elapsed stay as they are.
void resize_slice(int32_t clocks) {
    // With a slice of 1000 and 400 remaining, 600 have elapsed. Cut to 700, 100 remain; cut to
    // 500, -100 remain and the slice is over.
    cpu.remaining_clocks -= cpu.slice_clocks - clocks;
    cpu.slice_clocks = clocks;
}

}  // namespace

void event_clear() { event_queue = {}; }

void event_set(EventId id, int32_t clocks, EventProc proc, From from) {
    EventItem& item = event_queue[id];
    // The old clock is read before the item is overwritten. Counting from it rather than from now
    // keeps a periodic event from drifting: if it fell due at 0 and runs 3 clocks late, 1000 more
    // make 1000, not 1003.
    item = {.clock = (from == From::now ? cpu.elapsed_clocks() : item.clock) + clocks, .flags = 0, .proc = proc};

    EventList& ready = event_queue.ready;
    // Removed first, so that setting a pending event again moves it instead of listing it twice.
    remove_from(ready, id);
    uint32_t place = ready.count++;
    // Events due at the same clock stay in the order in which they were set.
    for (; place > 0 && event_queue[ready.slots[place - 1]].clock > item.clock; --place) {
        ready.slots[place] = ready.slots[place - 1];
    }
    ready.slots[place] = id;

    if (place == 0) resize_slice(item.clock);  // the running slice ends at the first event
}

void event_set_ms(EventId id, int32_t milliseconds, EventProc proc, From from) {
    // The division comes first and drops a fraction: at 9830400 Hz, 10 ms are 98300 clocks. The
    // product must fit in 32 bits.
    event_set(id, static_cast<int32_t>(config.cpu_clock / 1000) * milliseconds, proc, from);
}

// The running slice is not lengthened; it may just end with nothing due.
void event_remove(EventId id) { remove_from(event_queue.ready, id); }
void event_remove_fired(EventId id) { remove_from(event_queue.fired, id); }
bool event_is_pending(EventId id) { return event_queue.ready.contains(id); }

int32_t event_remaining(EventId id) { return event_is_pending(id) ? event_queue[id].clock - cpu.elapsed_clocks() : -1; }

// Moves the slice's origin to this event's clock without moving any absolute time. With a shift of
// 20, clocks_before_slice goes from 5000 to 5020 and an event at 500 becomes 480, still 5500 in
// all.
void event_count_from(EventId id) {
    if (event_is_pending(id)) return;
    const int32_t shift = std::exchange(event_queue[id].clock, 0);
    cpu.clocks_before_slice += static_cast<uint32_t>(shift);
    cpu.slice_clocks -= shift;
    for (const EventId pending : event_queue.ready.ids()) event_queue[pending].clock -= shift;
}

void event_limit_slice() { resize_slice(std::max(std::min(cpu.slice_clocks, longest_slice()), -max_slice_clocks)); }

void event_end_slice() {
    if (cpu.remaining_clocks <= 0) return;
    // Gives up the clocks that are left, so that the elapsed count stays true.
    cpu.slice_clocks -= cpu.remaining_clocks;
    cpu.remaining_clocks = 0;
}

void event_progress() {
    // This and the collecting need the old slice's length, so both come before the new one is set.
    // The procedures run last, because event_set measures from the new slice and may shorten it.
    cpu.clocks_before_slice += static_cast<uint32_t>(cpu.slice_clocks);
    collect_due_events();

    // What the last instruction ran past the old slice is taken from the new one.
    cpu.slice_clocks = longest_slice();
    cpu.remaining_clocks += cpu.slice_clocks;
    run_fired_events();
}

void event_start_slice() { cpu.slice_clocks = cpu.remaining_clocks = clocks_to_first_event(); }

}  // namespace ovx
