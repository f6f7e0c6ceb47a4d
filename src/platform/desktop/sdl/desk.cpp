/*
 * Runs the window on a second thread and passes it orders from the main thread. desk_show and
 * desk_request change the shared `orders` under the mutex; DeskWindow::run takes them in one go,
 * carries them out, polls SDL's events and draws. desk_open waits on a promise until run_desk has
 * opened the window or failed, and desk_close waits on thread_done. If the X server is lost, the
 * thread hangs for good, so it is detached rather than joined, and desk_open refuses from then on.
 */
#include "platform/desktop/sdl/desk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/desktop/sdl/desk_picture.h"
#include "platform/desktop/sdl/input.h"
#include "platform/desktop/sdl/queue.h"

namespace ovx {
namespace {

// The longest wait for orders, so that events are still polled when none come.
constexpr std::chrono::milliseconds input_poll_interval{8};

// What the main thread hands over.
struct Orders {
    std::vector<DeskRequest> requests;
    bool new_picture = false;
    bool close = false;
};

std::mutex mutex;
std::condition_variable orders_given;
Orders orders;
std::vector<uint16_t> next_picture;

std::thread thread;
std::promise<void> thread_done;  // it has ended, or has been lost
// Needs no lock: the desk thread sets it before it fulfils `opened`, and desk_close clears it
// after the thread is done.
bool watched;
std::atomic<bool> lost;

bool driver_is(std::string_view name) { return name == SDL_GetCurrentVideoDriver(); }

class DeskWindow {
public:
    DeskWindow(int width, int height) : picture_(width, height), input_(width, height) {}

    bool open(const char* title) {
        if (!picture_.exists()) return false;
        const int width = picture_.width(), height = picture_.height();

        // X11 can show a picture from shared memory, which is cheaper than starting OpenGL for it.
        if (driver_is("x11")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

        SDL_Rect desktop{};
        SDL_GetDisplayUsableBounds(0, &desktop);
        // The largest whole multiple that fits: 640 by 240 in 1920 by 1040 gives min(3, 4) = 3. If
        // the bounds cannot be had they stay 0, and the multiple is 1.
        const int multiple = std::max(1, std::min(desktop.w / width, desktop.h / height));
        window_.reset(SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * multiple,
                                       height * multiple, SDL_WINDOW_RESIZABLE));
        if (window_) SDL_SetWindowMinimumSize(window_.get(), width / 2, height / 2);
        return window_ != nullptr;
    }

    void run() {
        // Requests that are taken together with `close` are dropped.
        for (Orders taken; !(taken = take_orders()).close;) {
            for (const DeskRequest request : taken.requests) carry_out(request);
            if (taken.new_picture) picture_.update(frame_buffer_);

            bool uncovered = false;
            for (SDL_Event event; SDL_PollEvent(&event);) {
                // Any window event counts, so a resized or uncovered window is redrawn whole.
                uncovered |= event.type == SDL_WINDOWEVENT;
                input_.translate(event, viewport());
            }
            if (taken.new_picture || uncovered) present(uncovered);
        }
    }

private:
    Orders take_orders() {
        std::unique_lock lock(mutex);
        orders_given.wait_for(lock, input_poll_interval,
                              [] { return orders.new_picture || orders.close || !orders.requests.empty(); });
        // Swapping keeps the lock short, and gives the old buffer back for desk_show to refill.
        if (orders.new_picture) frame_buffer_.swap(next_picture);
        return std::exchange(orders, {});
    }

    void carry_out(DeskRequest request) {
        switch (request) {
            case DeskRequest::raise:
                if (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_.get());
                SDL_RaiseWindow(window_.get());
                break;
            case DeskRequest::minimise: SDL_MinimizeWindow(window_.get()); break;
            case DeskRequest::hide: SDL_HideWindow(window_.get()); break;
            case DeskRequest::stop_input_method: SDL_StopTextInput(); break;
        }
    }

    // The largest rectangle of the screen's proportions in the middle of the window.
    SDL_Rect viewport() const {
        int window_width = 0, window_height = 0;
        SDL_GetWindowSize(window_.get(), &window_width, &window_height);
        // In a window of 1000 by 600, a picture of 640 by 240 gets min(1000, 1600) = 1000 by
        // min(600, 375) = 375, with 112 lines above it. The lower limit of 1 matters for very
        // narrow or flat windows.
        const int width = std::max(1, std::min(window_width, window_height * picture_.width() / picture_.height()));
        const int height = std::max(1, std::min(window_height, window_width * picture_.height() / picture_.width()));
        return {(window_width - width) / 2, (window_height - height) / 2, width, height};
    }

    void present(bool whole_window) {
        SDL_Surface* target = SDL_GetWindowSurface(window_.get());
        // The changes stay recorded in picture_ until a later drawing.
        if (!target) return;
        if (whole_window) {
            // Blackens the bars around the picture, which draw_changes leaves alone.
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            picture_.draw_all(*target, viewport());
            SDL_UpdateWindowSurface(window_.get());
        } else {
            const std::vector<SDL_Rect> parts = picture_.draw_changes(*target, viewport());
            SDL_UpdateWindowSurfaceRects(window_.get(), parts.data(), static_cast<int>(parts.size()));
        }
    }

    std::vector<uint16_t> frame_buffer_;
    DeskPicture picture_;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, SDL_DestroyWindow};
    InputTranslator input_;
};

bool driver_shows_nothing() { return driver_is("dummy") || driver_is("offscreen"); }

bool start_video() {
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;

    // Without a display SDL falls back on a driver that shows nothing. Only who asks for that can want it.
    if (driver_shows_nothing() && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_SetError("there is no display (SDL_VIDEODRIVER=dummy runs without one)");
        return false;
    }
    return true;
}

// When the X server goes away, Xlib ends the process as soon as this returns, and what the user has not saved would be
// gone. So it never returns, and the program is closed as if by the user.
[[noreturn]] int on_server_lost(void*) {
    lost = true;
    post_to_main_window(WM_CLOSE);
    // `lost` is set before this, so that desk_close, once woken, detaches this thread and does not
    // wait for it to end.
    thread_done.set_value();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void outlive_x_server() {
    using Installer = void* (*)(int (*handler)(void*));
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return;
    if (void* install = SDL_LoadFunction(xlib, "XSetIOErrorHandler")) {
        reinterpret_cast<Installer>(install)(on_server_lost);
    }
    SDL_UnloadObject(xlib);
}

void run_desk(const char* title, int width, int height, std::promise<bool> opened) {
    {
        // The inner block destroys the window before SDL's video is shut down.
        DeskWindow window(width, height);
        if (start_video() && window.open(title)) {
            watched = !driver_shows_nothing();
            if (watched) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
            if (driver_is("x11")) outlive_x_server();
            opened.set_value(true);
            window.run();
        } else {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", title, SDL_GetError());
            opened.set_value(false);
        }
    }
    for (const Uint32 part : {SDL_INIT_GAMECONTROLLER, SDL_INIT_VIDEO}) {
        if (SDL_WasInit(part)) SDL_QuitSubSystem(part);
    }
    // A std::thread does not free SDL's thread-local data at its end, as a thread made by SDL
    // would.
    SDL_TLSCleanup();
    // Not reached once the server is lost: on_server_lost has then fulfilled the promise, which
    // can be done only once.
    thread_done.set_value();
}

template <class Change>
void give_order(Change change) {
    {
        const std::scoped_lock lock(mutex);
        change();
    }
    orders_given.notify_one();
}

}  // namespace

bool desk_open(const char* title, int width, int height) {
    if (lost) return false;
    // No desk thread is running yet, so no lock is needed. Orders left from before are dropped,
    // and a promise serves only one run.
    orders = {};
    thread_done = {};
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    // An earlier desk must have been closed: assigning to a joinable std::thread ends the program.
    thread = std::thread(run_desk, title, width, height, std::move(opened));
    if (result.get()) return true;
    thread.join();
    return false;
}

void desk_close() {
    if (!thread.joinable()) return;
    give_order([] { orders.close = true; });
    // A join here would wait for ever for a lost thread. get_future may be called only once per
    // promise; a second desk_close returns earlier, as the thread is no longer joinable.
    thread_done.get_future().wait();
    if (lost) {
        thread.detach();
    } else {
        thread.join();
    }
    watched = false;
}

bool desk_was_lost() { return lost; }

bool desk_is_watched() { return watched; }

void desk_show(std::span<const uint16_t> frame_buffer) {
    give_order([&] {
        next_picture.assign(frame_buffer.begin(), frame_buffer.end());
        orders.new_picture = true;
    });
}

void desk_request(DeskRequest request) {
    give_order([&] { orders.requests.push_back(request); });
}

}  // namespace ovx
