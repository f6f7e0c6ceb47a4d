/*
 * Keeps a clock that counts frames into seconds and carries them up to the year, and packs times
 * into six guest bytes. calendar_reset() takes the host's time as the start; from then on only
 * frame ticks and guest writes move `calendar.emulated`. Reads choose between that and a cached
 * host time, which a tick marks as stale.
 */
#include "machine/devices/calendar.h"

#include <utility>

#include "common/bcd.h"
#include "machine/settings.h"

namespace ovx {
namespace {

constexpr uint16_t first_year = 1980;

uint16_t days_in_month(const LocalTime& time) {
    constexpr uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.month < 1 || time.month > 12) return 30;
    // A year divisible by four is enough for 1980-2079, since 2000 was a leap year.
    return days[time.month - 1] + (time.month == 2 && time.year % 4 == 0);
}

// Returns whether the field ran past `last`, and carries.
bool count_up(uint16_t& field, uint16_t first, uint16_t last) {
    // With `>=`, a field that the guest set too high wraps as well: month 15 is followed by 1.
    const bool carry = field >= last;
    field = carry ? first : field + 1;
    return carry;
}

}  // namespace

void calendar_reset() {
    calendar = {};
    timing_get_local_time(calendar.emulated);
    calendar.host_is_stale = 1;
}

void calendar_frame_tick() {
    calendar.host_is_stale = 1;
    calendar.frame_tenths += 10;
    // The remainder is kept, so seconds last 56 or 57 frames and average 56.4. The first ends at
    // frame 57 with 570 - 564 = 6 left over.
    if (calendar.frame_tenths >= frame_tenths_per_second) {
        calendar.frame_tenths -= frame_tenths_per_second;
        calendar_advance_second(calendar.emulated);
    }
}

void calendar_advance_second(LocalTime& time) {
    // The chain stops at the first field that does not carry, so the date moves only after
    // 23:59:59.
    if (!count_up(time.second, 0, 59) || !count_up(time.minute, 0, 59) || !count_up(time.hour, 0, 23)) return;
    time.weekday = (time.weekday + 1) % 7;
    if (count_up(time.day, 1, days_in_month(time)) && count_up(time.month, 1, 12)) ++time.year;
}

BcdTime calendar_read_bcd() {
    if (!settings.calendar_follows_host) return calendar_get_bcd();
    // The host's clock is asked at most once between two ticks, so reads within a frame agree.
    if (std::exchange(calendar.host_is_stale, 0)) timing_get_local_time(calendar.host);
    return calendar_to_bcd(calendar.host);
}

void calendar_set_bcd(const BcdTime& bcd) { calendar_from_bcd(calendar.emulated, bcd); }

BcdTime calendar_get_bcd() { return calendar_to_bcd(calendar.emulated); }

BcdTime calendar_get_host_bcd() {
    LocalTime now{};
    timing_get_local_time(now);
    return calendar_to_bcd(now);
}

BcdTime calendar_to_bcd(const LocalTime& time) {
    return {bcd_from_byte(time.year % 100), static_cast<uint8_t>(time.month << 4 | time.weekday),
            bcd_from_byte(time.day),        bcd_from_byte(time.hour),
            bcd_from_byte(time.minute),     bcd_from_byte(time.second)};
}

void calendar_from_bcd(LocalTime& time, const BcdTime& bcd) {
    time.year = 1900 + bcd_to_byte(bcd[0]);
    // 99h gives 1999, while 24h gives 1924 and so becomes 2024.
    if (time.year < first_year) time.year += 100;
    time.month = bcd[1] >> 4;
    time.weekday = bcd[1] & 0x0F;
    time.day = bcd_to_byte(bcd[2]);
    time.hour = bcd_to_byte(bcd[3]);
    time.minute = bcd_to_byte(bcd[4]);
    time.second = bcd_to_byte(bcd[5]);
}

}  // namespace ovx
