// The length of a frame and of its lines, from the master's SYNC parameters.
#include <algorithm>

#include "machine/config.h"
#include "machine/devices/gdc.h"
#include "machine/host.h"

namespace ovx {
namespace {

struct Range {
    uint32_t min, max;
};

// What a monitor can follow.
struct GdcTimingLimits {
    uint32_t character_hz;
    Range characters, lines;
};

constexpr GdcTimingLimits monitor_15khz = {1789772, {104, 120}, {200, 300}};
constexpr GdcTimingLimits monitor_24khz = {2631575, {100, 112}, {400, 575}};

// A line in characters, or a frame in lines.
struct Sweep {
    uint32_t active, total;
};

// The active part keeps its share when the whole has to be stretched or squeezed.
Sweep fit_sweep(uint32_t active, uint32_t blank, Range allowed) {
    const uint32_t total = std::clamp(active + blank, allowed.min, allowed.max);
    return {active * total / (active + blank), total};
}

}  // namespace

void gdc_update_timing() {
    const GdcSync& sync = gdc.master.sync;
    const GdcTimingLimits& limits = gdc.monitor_flags & monitor_flag::khz15 ? monitor_15khz : monitor_24khz;

    // Each of the three horizontal fields counts from 1.
    const uint32_t blank_characters = sync.horizontal_sync() + sync.horizontal_porches() + 3;
    const uint32_t blank_lines = sync.vertical_front_porch() + sync.vertical_sync() + sync.vertical_back_porch();
    const Sweep line = fit_sweep(sync.active_words(), blank_characters, limits.characters);
    const Sweep frame = fit_sweep(sync.active_lines(), std::max(blank_lines, 1U), limits.lines);

    const uint32_t line_hz = limits.character_hz / line.total;
    const uint32_t frame_clocks = config.base_clock * frame.total / line_hz * config.multiple;
    const uint32_t line_clocks = frame_clocks / frame.total;
    gdc.timing = {.display_clocks = static_cast<int32_t>(line_clocks * frame.active),
                  .blank_clocks = static_cast<int32_t>(frame_clocks - line_clocks * frame.active),
                  .line_clocks = static_cast<int32_t>(line_clocks),
                  .line_display_clocks = static_cast<int32_t>(line_clocks * line.active / line.total),
                  .line_hz = line_hz,
                  .frame_decihertz = line_hz * 10 / frame.total};
    timing_set_rate(frame.total, line_hz);
}

}  // namespace ovx
