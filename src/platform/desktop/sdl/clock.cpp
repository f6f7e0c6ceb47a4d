/*
 * Sleep fixes its deadline before calling system_run, so the time that call takes counts towards
 * the sleep.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

#include "platform/desktop/sdl/system.h"

namespace ovx {

void Sleep(DWORD milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    system_run(milliseconds);
    std::this_thread::sleep_until(end);
}

}  // namespace ovx
