/*
 * Carries messages from the threads that post them to the program, which takes them from the front
 * and hands them to their window's procedure. Looking for a message also gives the system its
 * turn, so a program that only polls still gets its screen shown.
 */
#include "platform/desktop/sdl/queue.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/clock.h"
#include "platform/desktop/sdl/system.h"

namespace ovx {
namespace {

constexpr DWORD message_poll_ms = 10;

std::mutex mutex;
std::deque<MSG> queue;

}  // namespace

void post_message(const MSG& message) {
    const std::scoped_lock lock(mutex);

    // Only the pen's latest position matters.
    if (message.message == WM_MOUSEMOVE && !queue.empty() && queue.back().message == WM_MOUSEMOVE) queue.pop_back();
    queue.push_back(message);
}

std::optional<MSG> take_message(bool (*wanted)(const MSG& message)) {
    const std::scoped_lock lock(mutex);
    const auto found = std::ranges::find_if(queue, wanted);
    if (found == queue.end()) return std::nullopt;
    const MSG message = *found;
    queue.erase(found);
    return message;
}

void clear_messages() {
    const std::scoped_lock lock(mutex);
    queue.clear();
}

BOOL PeekMessageW(MSG* message, UINT removal) {
    // Has to come before the lock: it may post WM_CLOSE, which takes the same mutex, and that is
    // not recursive.
    system_run(0);
    const std::scoped_lock lock(mutex);
    if (queue.empty()) return 0;
    *message = queue.front();
    if (removal == PM_REMOVE) queue.pop_front();
    return 1;
}

BOOL GetMessageW(MSG* message) {
    while (!PeekMessageW(message, PM_REMOVE)) Sleep(message_poll_ms);
    return message->message != WM_QUIT;
}

LRESULT DispatchMessageW(const MSG* message) {
    Window* window = message->hwnd;
    if (!window || !window->procedure) return 0;
    // Set before the procedure runs, so that GetActiveWindow already gives the new answer inside
    // it.
    if (message->message == WM_ACTIVATE) window->active = LOWORD(message->wParam) != 0;
    return window->procedure(window, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exit_code) { post_message({nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0}); }

}  // namespace ovx
