#include "wince/pacing.h"

#include <string>

#include <gtest/gtest.h>

#include "ui/platform_settings.h"
#include "wince/timing.h"

namespace ovx {
namespace {

// A host on which time is counted in tenths of a period. At a rate of 0 the real clock adds nothing.
struct Host {
    int drawn_cost, undrawn_cost;
    int time = 0;
    std::string log{};  // D a drawn frame, u an undrawn one, . a wait for the next period

    void pass(int tenths) {
        timing_set_count(timing_get_count() + (time + tenths) / 10 - time / 10);
        time += tenths;
    }
} host;

void start(bool no_wait, uint8_t skip) {
    platform_settings = {.no_wait = no_wait, .frame_skip = skip};
    timing_set_rate(1, 0);
    timing_reset();
    pacing_init();
    host = {};
}

std::string run(int drawn_cost, int undrawn_cost, size_t events) {
    host = {drawn_cost, undrawn_cost, host.time};
    while (host.log.size() < events) {
        const size_t logged = host.log.size();
        const uint32_t count = timing_get_count();
        pacing_step([](bool draw) {
            host.log += draw ? 'D' : 'u';
            host.pass(draw ? host.drawn_cost : host.undrawn_cost);
        });
        if (host.log.size() == logged && timing_get_count() == count) {
            host.log += '.';
            host.pass(10 - host.time % 10);
        }
    }
    return host.log;
}

TEST(Pacing, DrawsAndWaitsByItsMode) {
    const struct {
        bool no_wait;
        uint8_t skip;
        int drawn_cost, undrawn_cost;
        std::string log;
    } cases[] = {
        {false, 0, 3, 1, "D.D.D.D."},      {false, 1, 3, 1, "D.D.D.D."},
        {false, 3, 3, 1, "Duu...Duu...D"}, {true, 0, 4, 2, "DuuuDuuuD"},  // once in each period
        {true, 2, 1, 1, "DuDuDuDu"},
    };
    for (const auto& c : cases) {
        start(c.no_wait, c.skip);
        EXPECT_EQ(run(c.drawn_cost, c.undrawn_cost, c.log.size()), c.log);
    }
}

TEST(Pacing, GroupsGrowToTwelveOnASlowHostAndShrinkWhenItCatchesUp) {
    start(false, 0);
    std::string expected;
    for (const size_t size : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}) expected += "D" + std::string(size - 1, 'u');
    EXPECT_EQ(run(20, 20, expected.size()), expected);

    // The lag has been dropped, so nothing is left to make up for; and groups are back at one frame.
    EXPECT_EQ(run(1, 1, 6), "D.D.D.");
    run(1, 1, 18);
    EXPECT_EQ(run(20, 20, 4), "DDuD");
}

TEST(Pacing, MakesUpForASmallLag) {
    start(false, 0);
    EXPECT_EQ(run(40, 1, 1), "D");
    EXPECT_EQ(run(1, 1, 6), "DuDu.D");
}

TEST(Timing, KnowsHowLongAPeriodTakes) {
    timing_set_rate(440, 24826);  // 56.4 Hz
    timing_reset();
    EXPECT_EQ(timing_ms_until(1, 100), 18U);
    EXPECT_EQ(timing_ms_until(564, 20000) / 10, 999U);
    EXPECT_EQ(timing_ms_until(2, 20), 20U);
}

}  // namespace
}  // namespace ovx
