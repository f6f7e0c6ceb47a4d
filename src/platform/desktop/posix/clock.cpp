/*
 * Answers the handheld's clock calls: the tick count from the steady clock, which a change of the
 * date does not disturb, and the local time from the system clock.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace ovx {
namespace {

template <class Clock>
int64_t milliseconds_now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(milliseconds_now<std::chrono::steady_clock>()); }

void GetLocalTime(SYSTEMTIME* time) {
    // Read once, so that seconds and milliseconds belong to the same moment: 1500 gives second 1
    // and 500 ms.
    const int64_t now = milliseconds_now<std::chrono::system_clock>();
    const std::time_t seconds = now / 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    const auto word = [](int64_t value) { return static_cast<WORD>(value); };
    *time = {word(local.tm_year + 1900), word(local.tm_mon + 1), word(local.tm_wday), word(local.tm_mday),
             word(local.tm_hour),        word(local.tm_min),     word(local.tm_sec),  word(now % 1000)};
}

}  // namespace ovx
