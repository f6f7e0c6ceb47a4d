/*
 * Converts elapsed host milliseconds into display periods, in fixed point. The clock is read when
 * somebody asks for the count; no timer runs in between. The pacing code compares that count with
 * the frames it has run, sets it back at the end of a group, and asks how long to sleep until a
 * given count.
 */
#include "wince/timing.h"

#include <algorithm>

#include "disk/drive_noise.h"
#include "platform/clock.h"

namespace ovx {
namespace {

constexpr int fraction_bits = 16;

// A longer gap is a suspended device or a dialog, and is not made up for.
constexpr uint32_t longest_gap_ms = 1000;

struct TimingState {
    uint32_t last_tick;
    // For example, 440 lines at 24830 Hz give 24830 * 8192 / 440 / 125 = 3698, which is about 56.4
    // periods per second.
    uint32_t rate;  // periods per millisecond, with `fraction_bits`
    uint32_t count;
    uint16_t fraction;
};

TimingState timing;

}  // namespace

// The rate survives, as it belongs to the display mode and not to the measurement.
void timing_reset() { timing = {.last_tick = GetTickCount(), .rate = timing.rate, .count = 0, .fraction = 0}; }

// 65536 / 1000 is taken as 8192 / 125, which keeps the product within 32 bits.
void timing_set_rate(uint32_t lines, uint32_t line_hz) { timing.rate = lines ? line_hz * 8192 / lines / 125 : 0; }

// The fraction stays, so that the part of a period already passed is not lost.
void timing_set_count(uint32_t count) { timing.count = count; }

uint32_t timing_get_count() {
    const uint32_t now = GetTickCount();
    if (now != timing.last_tick) {
        const uint32_t passed = timing.fraction + timing.rate * std::min(now - timing.last_tick, longest_gap_ms);
        timing.last_tick = now;
        fddsound_tick(now);
        timing.count += passed >> fraction_bits;
        // Keeps the low 16 bits, the unfinished part of a period, for the next call.
        timing.fraction = static_cast<uint16_t>(passed);
    }
    return timing.count;
}

uint32_t timing_ms_until(uint32_t count, uint32_t limit) {
    if (count <= timing.count) return 0;
    // Without a rate the count stands still, and the division below would be by zero.
    if (timing.rate == 0) return limit;
    const uint64_t missing = (uint64_t{count - timing.count} << fraction_bits) - timing.fraction;
    // Rounded up, or the sleeper would wake just before the period ends. At a rate of 3698, one
    // whole period is 65536 / 3698 = 17.7, so 18 ms.
    return static_cast<uint32_t>(std::min<uint64_t>((missing + timing.rate - 1) / timing.rate, limit));
}

uint32_t timing_get_ticks() { return GetTickCount(); }

int timing_get_local_time(LocalTime& time) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    time = {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
    return 0;
}

}  // namespace ovx
