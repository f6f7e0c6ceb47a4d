// The message queue, which any thread may post to, and the window that messages are for.
#pragma once

#include <optional>

#include "platform/window.h"

namespace ovx {

struct Window {
    WNDPROC procedure = nullptr;  // null before the window is created and after it is destroyed
    bool active = false;
    bool needs_painting = false;
};

inline Window main_window;

void post_message(const MSG& message);

inline void post_to_main_window(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    post_message({&main_window, message, wparam, lparam});
}

// Takes the oldest message for which `wanted` holds out of the queue.
std::optional<MSG> take_message(bool (*wanted)(const MSG& message));

void clear_messages();

}  // namespace ovx
