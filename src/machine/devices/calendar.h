// The machine's date and time. It is set from the host's clock and then advances with the frames, so a slowed or
// paused machine sees slowed time; with the "calendar" setting the guest sees the host's clock instead.
#pragma once

#include <array>
#include <cstdint>

#include "machine/host.h"

namespace ovx {

// Year, month x 16 + weekday, day, hour, minute, second. All but the second byte are BCD.
using BcdTime = std::array<uint8_t, 6>;

struct CalendarState {
    LocalTime emulated;
    LocalTime host;
    uint32_t frame_tenths;  // since the last full second
    uint32_t host_is_stale;
};
static_assert(sizeof(CalendarState) == 40);

inline constexpr uint32_t frame_tenths_per_second = 564;

// The guest can set any date, so none is refused.
inline bool is_valid(const CalendarState& c) { return c.frame_tenths < frame_tenths_per_second; }

inline CalendarState calendar;

// Takes the host's time.
void calendar_reset();
void calendar_frame_tick();
void calendar_advance_second(LocalTime& time);

// The time that the guest sees.
BcdTime calendar_read_bcd();
void calendar_set_bcd(const BcdTime& bcd);

// The emulated time and the host's, whatever the setting.
BcdTime calendar_get_bcd();
BcdTime calendar_get_host_bcd();

// Two-digit years are 1980-2079.
BcdTime calendar_to_bcd(const LocalTime& time);
void calendar_from_bcd(LocalTime& time, const BcdTime& bcd);

}  // namespace ovx
