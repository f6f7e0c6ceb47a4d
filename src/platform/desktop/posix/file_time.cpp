/*
 * Converts between the desktop's times, which count from 1970, and FILETIME, which counts ticks of
 * 100 ns from 1601 in two halves of 32 bits. The conversions join the halves into one 64-bit
 * number, calculate with that, and split it again where the result is a FILETIME.
 */
#include <chrono>
#include <ctime>

#include "platform/desktop/posix/file_system.h"

namespace ovx {
namespace {

constexpr uint64_t ticks_per_second = 10'000'000;
constexpr int64_t seconds_from_1601_to_1970 = 11'644'473'600;

uint64_t ticks_of(const FILETIME& time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }
FILETIME from_ticks(uint64_t ticks) { return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// Times before 1970 come out negative: 0 ticks give -11,644,473,600. The division is done
// unsigned, before the offset is taken off.
int64_t seconds_since_1970(const FILETIME& time) {
    return static_cast<int64_t>(ticks_of(time) / ticks_per_second) - seconds_from_1601_to_1970;
}

}  // namespace

FILETIME desktop::file_time_of(const timespec& time) {
    // A time before 1970 wraps in the cast, and the addition brings it back: -1 gives
    // 11,644,473,599.
    const uint64_t seconds = static_cast<uint64_t>(int64_t{time.tv_sec}) + seconds_from_1601_to_1970;
    return from_ticks(seconds * ticks_per_second + time.tv_nsec / 100);
}

// By the offset that held at that time, so that a file keeps its local time when summer time begins or ends.
BOOL FileTimeToLocalFileTime(const FILETIME* time, FILETIME* local) {
    const auto seconds = static_cast<time_t>(seconds_since_1970(*time));
    tm fields;
    // Fails when the year does not fit the fields, and then `local` stays untouched.
    if (!localtime_r(&seconds, &fields)) return false;
    *local = from_ticks(ticks_of(*time) + static_cast<uint64_t>(int64_t{fields.tm_gmtoff}) * ticks_per_second);
    return true;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* fields) {
    using namespace std::chrono;
    // A count with its top bit set is refused, and `fields` is left as it was.
    if (static_cast<int64_t>(ticks_of(*time)) < 0) return false;

    const sys_seconds moment{seconds{seconds_since_1970(*time)}};
    // Rounds down and not towards zero, so that the time of day is never negative: one second
    // before 1970 is 23:59:59 on 31 December 1969.
    const sys_days midnight = floor<days>(moment);
    const year_month_day date{midnight};
    const hh_mm_ss clock{moment - midnight};
    *fields = {
        .wYear = static_cast<WORD>(int{date.year()}),
        .wMonth = static_cast<WORD>(unsigned{date.month()}),
        .wDayOfWeek = static_cast<WORD>(weekday{midnight}.c_encoding()),
        .wDay = static_cast<WORD>(unsigned{date.day()}),
        .wHour = static_cast<WORD>(clock.hours().count()),
        .wMinute = static_cast<WORD>(clock.minutes().count()),
        .wSecond = static_cast<WORD>(clock.seconds().count()),
        .wMilliseconds = static_cast<WORD>(ticks_of(*time) % ticks_per_second / (ticks_per_second / 1000)),
    };
    return true;
}

}  // namespace ovx
