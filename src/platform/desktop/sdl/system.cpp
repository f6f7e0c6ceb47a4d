#include "platform/desktop/sdl/system.h"

#include <array>
#include <atomic>
#include <csignal>
#include <memory>

#include <SDL.h>

#include "platform/clock.h"
#include "platform/desktop/posix/module.h"
#include "platform/desktop/sdl/desk.h"
#include "platform/desktop/sdl/instance.h"
#include "platform/desktop/sdl/queue.h"
#include "platform/device.h"

namespace ovx {
namespace {

// A program that sleeps has usually just finished a frame, which should not wait. One that is busy is shown at the
// rate of an ordinary monitor.
constexpr DWORD idle_interval_ms = 8;
constexpr DWORD busy_interval_ms = 16;

constexpr std::array end_signals{SIGINT, SIGTERM, SIGHUP};

std::vector<uint16_t> shown_pixels;
DWORD last_run;
std::atomic<bool> end_signalled;
std::array<decltype(SIG_DFL), end_signals.size()> previous_handlers;

void catch_end_signals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    end_signalled = false;
    for (size_t i = 0; i < end_signals.size(); ++i) {
        previous_handlers[i] = std::signal(end_signals[i], [](int) { end_signalled = true; });

        // Started with nohup, the program is meant to outlive its terminal.
        if (end_signals[i] == SIGHUP && previous_handlers[i] == SIG_IGN) std::signal(SIGHUP, SIG_IGN);
    }
}

}  // namespace

Device::Device(const DeviceModel& model) {
    desktop::set_program_path(model.program_path);
    instance_set_folder(desktop::program_folder());

    frame_buffer = {model.screen_width, model.screen_height, {}};
    frame_buffer.pixels.resize(size_t{1} * model.screen_width * model.screen_height);
    catch_end_signals();

    // A write past the file size limit is to fail as on a full disk, and not to end the program with data unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
}

Device::~Device() {
    desk_close();
    main_window = {};
    clear_messages();
    instance_release();
    shown_pixels.clear();
    if (!desk_was_lost()) SDL_Quit();
    for (size_t i = 0; i < end_signals.size(); ++i) std::signal(end_signals[i], previous_handlers[i]);
}

void system_run(DWORD idle_ms) {
    if (end_signalled.exchange(false)) post_to_main_window(WM_CLOSE);

    const DWORD now = GetTickCount();
    if (now - last_run + idle_ms < (idle_ms ? idle_interval_ms : busy_interval_ms)) return;
    last_run = now;

    if (instance_was_knocked()) desk_request(DeskRequest::raise);
    show_frame_buffer();
}

void show_frame_buffer() {
    if (!desk_is_watched() || frame_buffer.pixels == shown_pixels) return;
    shown_pixels = frame_buffer.pixels;
    desk_show(shown_pixels);
}

}  // namespace ovx
