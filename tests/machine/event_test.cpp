/*
 * Checks that armed events are called in order of their due clocks and that arming them never
 * shifts guest time. No guest code runs: a test arms items, run_slice uses up cpu.remaining_clocks
 * by hand, and event_progress then calls what has fallen due and sets up the next slice. The
 * handlers leave their results in static variables. The queue and the clocks are global, so the
 * fixture resets them before each test.
 */
#include "machine/event.h"

#include <vector>

#include <gtest/gtest.h>

#include "cpu/state.h"

namespace ovx {
namespace {

// The slots of the items that were called, and when.
struct Call {
    ptrdiff_t slot;
    uint32_t due;
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;

// The item's clock counts from the start of the slice, so adding clocks_before_slice gives the
// absolute clock at which it was due. A late call therefore still records the due time, not the
// time of the call.
void record(EventItem& item) {
    calls.push_back({&item - event_queue.items.data(), cpu.clocks_before_slice + static_cast<uint32_t>(item.clock)});
}

// Leaves the slice used up, or overrun by the given number of clocks. The minimum keeps a count
// that is already lower, so time is never handed back.
void run_slice(int32_t overrun = 0) {
    cpu.remaining_clocks = std::min(cpu.remaining_clocks, -overrun);
    event_progress();
}

class Scheduler : public testing::Test {
    void SetUp() override {
        cpu.remaining_clocks = cpu.slice_clocks = 0;
        cpu.clocks_before_slice = 0;
        event_clear();
        calls.clear();
    }
};

TEST_F(Scheduler, FiresByDueTimeAndThenInArmingOrder) {
    event_set(EventId::keyboard, 300, record, From::now);
    event_set(EventId::mouse, 100, record, From::now);
    event_set(EventId::beeper, 300, record, From::now);
    event_set(EventId::pcm86, 200, record, From::now);
    event_remove(EventId::pcm86);
    run_slice();
    run_slice();

    // The first slice ends at 100 and the second at 300, as the item due at 200 was removed. Slot
    // 14 comes before slot 2 because it was armed first; slot order would reverse them.
    EXPECT_EQ(calls, (std::vector<Call>{{13, 100}, {14, 300}, {2, 300}}));
    // With nothing armed, a slice has this fixed length.
    EXPECT_EQ(cpu.slice_clocks, 0x400000);
}

TEST_F(Scheduler, APeriodDoesNotDriftWhenSlicesOverrun) {
    static constexpr EventProc tick = [](EventItem& item) {
        record(item);
        // Counts from the clock at which the item was due. After the overrun of 7 the clock stands
        // at 1007, yet the next call is due at 2000; counting from now would give 2007.
        event_set(EventId::system_timer, 1000, item.proc, From::last_due);
    };
    event_set(EventId::system_timer, 1000, tick, From::now);
    for (const int overrun : {7, 0, 31, 12}) run_slice(overrun);

    EXPECT_EQ(calls, (std::vector<Call>{{1, 1000}, {1, 2000}, {1, 3000}, {1, 4000}}));
    EXPECT_EQ(cpu.clock(), 4012U);
}

TEST_F(Scheduler, ArmingAndEndingASliceNeverMoveTheClock) {
    event_set(EventId::mouse, 1000, record, From::now);
    // Plays the part of a processor that has run for 400 clocks, in the middle of a slice.
    cpu.remaining_clocks -= 400;
    EXPECT_EQ(event_remaining(EventId::mouse), 600);
    EXPECT_EQ(event_remaining(EventId::keyboard), -1);

    event_set(EventId::keyboard, 50, record, From::now);
    EXPECT_EQ(cpu.remaining_clocks, 50);
    // Arming again replaces the old time, so the slice grows from 50 to 70 clocks; the mouse, due
    // in 600, does not limit it.
    event_set(EventId::keyboard, 70, record, From::now);
    EXPECT_EQ(cpu.remaining_clocks, 70);

    // Gives up the 70 clocks that are left without counting them as run. The clock therefore stays
    // at 400 and the keyboard is still 70 away.
    event_end_slice();
    EXPECT_EQ(cpu.remaining_clocks, 0);
    event_progress();
    EXPECT_EQ(cpu.clock(), 400U);
    EXPECT_EQ(event_remaining(EventId::keyboard), 70);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Scheduler, AKeptItemIsCalledAgainUnfired) {
    static std::vector<bool> fired;
    fired.clear();
    const EventProc twice = [](EventItem& item) {
        fired.push_back(item.fired());
        // The first call sets the flag and the second clears it. The item is thus called in two
        // slices, the second time without having fired, and not in the third.
        item.flags ^= event_flag::keep;
    };
    event_set(EventId::mouse, 0, twice, From::now);
    for (int i = 0; i < 3; ++i) run_slice();

    EXPECT_EQ(fired, (std::vector<bool>{true, false}));
}

// The item is still in the fired list when it falls due again.
TEST_F(Scheduler, AKeptItemArmedAgainIsCalledOnceWhenItFallsDue) {
    static int calls_made;
    calls_made = 0;
    const EventProc keep_the_first_time = [](EventItem& item) {
        if (++calls_made == 1) item.flags |= event_flag::keep;
    };
    event_set(EventId::mouse, 0, keep_the_first_time, From::now);
    run_slice();
    event_set(EventId::mouse, 0, keep_the_first_time, From::now);
    // Kept and due at once, the item must be called one time here. The extra slice after it shows
    // that no further call is left over.
    run_slice();
    run_slice();

    EXPECT_EQ(calls_made, 2);
}

}  // namespace
}  // namespace ovx
