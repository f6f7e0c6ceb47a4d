#include "wince/pacing.h"

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "ui/platform_settings.h"
#include "wince/timing.h"

namespace ovx {
namespace {

constexpr uint32_t largest_group = 12;

// Messages are not looked at meanwhile. A little over one period, so that a frame usually costs a single sleep.
constexpr uint32_t longest_sleep_ms = 20;

struct PacingState {
    uint32_t frames = 0;   // run so far in this group
    uint32_t awaited = 0;  // periods that must pass before the next automatic group; 0 when there is no wait
    uint32_t group_limit = 1;
};

PacingState pacing;

using FrameRunner = void (*)(bool draw);

// Ends the group when that many periods have passed, and otherwise waits a little for them.
void winmain_frame_wait(uint32_t periods) {
    uint32_t overslept = 0;
    if (timing_get_count() < periods) {
        Sleep(timing_ms_until(periods, longest_sleep_ms));
        const uint32_t passed = timing_get_count();
        if (passed < periods) return;
        overslept = passed - periods;
    }
    // A busy system wakes the program late. That is a lag like any other, or the machine would run slow.
    timing_set_count(overslept < largest_group ? overslept : 0);
    pacing.frames = 0;
}

void step_unpaced(FrameRunner run_frame, uint32_t skip) {
    run_frame(pacing.frames == 0);
    pacing.frames = skip ? pacing.frames + 1 : 1;
    if (skip ? pacing.frames >= skip : timing_get_count() != 0) winmain_frame_wait(0);
}

void step_fixed(FrameRunner run_frame, uint32_t skip) {
    if (pacing.frames < skip) {
        run_frame(pacing.frames++ == 0);
    } else {
        winmain_frame_wait(skip);
    }
}

void step_automatic(FrameRunner run_frame) {
    if (pacing.awaited) {
        winmain_frame_wait(pacing.awaited);
        pacing.awaited = pacing.frames;
        return;
    }

    run_frame(pacing.frames++ == 0);
    const uint32_t periods = timing_get_count();
    if (pacing.frames > periods) {
        pacing.awaited = pacing.frames;
        pacing.group_limit = std::max(pacing.group_limit - 1, 1U);
    } else if (pacing.frames >= pacing.group_limit) {
        pacing.group_limit = std::min(pacing.group_limit + 1, largest_group);

        // A small lag is made up for by the next group; one that no group could make up for is forgotten.
        if (periods < largest_group) {
            timing_set_count(periods - pacing.frames);
        } else {
            timing_reset();
        }
        pacing.frames = 0;
    }
}

}  // namespace

void pacing_init() { pacing = {}; }

void pacing_step(FrameRunner run_frame) {
    const uint32_t skip = platform_settings.frame_skip;
    if (platform_settings.no_wait) {
        step_unpaced(run_frame, skip);
    } else if (skip) {
        step_fixed(run_frame, skip);
    } else {
        step_automatic(run_frame);
    }
}

}  // namespace ovx
