// The window on the desktop that stands for the handheld's screen.
//
// It has a thread of its own, which makes all of SDL's video and input calls: a slow or stalled display server then
// costs pictures, but never emulated time. Everything declared here is for the main thread.
#pragma once

#include <cstdint>
#include <span>

namespace ovx {

// The size is that of the screen as the user sees it, in landscape. False, and a line on standard error, on failure.
bool desk_open(const char* title, int width, int height);
void desk_close();

// The display server has gone away, and SDL must not be made to talk to it again.
bool desk_was_lost();

// False while there is no window, or only one that nobody can see.
bool desk_is_watched();

// Takes a copy of a portrait frame buffer, to be shown turned. A picture that has not been shown yet is replaced.
void desk_show(std::span<const uint16_t> frame_buffer);

enum class DeskRequest : uint8_t { raise, minimise, hide, stop_input_method };

void desk_request(DeskRequest request);

}  // namespace ovx
