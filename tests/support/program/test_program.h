// The whole program on SDL's dummy drivers, running for as long as the object lives. One at a time.
//
// Nothing happens by itself: no frame runs until a test asks for it, and input is handled before the call returns.
// Points are the window's, which in layout 0 are also the emulated area's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/settings.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "support/temp_folder.h"
#include "ui/platform_settings.h"
#include "ui/screen_profile.h"
#include "wince/winmain.h"

namespace ovx {

inline constexpr const ScreenProfile* all_profiles[] = {&vga_profile, &wvga_profile, &qvga_profile};

// What the window shows, in RGB565.
struct Screenshot {
    int width, height;
    std::vector<uint16_t> pixels;

    uint16_t at(int x, int y) const { return pixels[y * width + x]; }
    bool operator==(const Screenshot&) const = default;

    // As a PPM file, for a person to look at.
    void save(const std::string& host_path) const;
};

struct ProgramSetup {
    // The defaults, over which the folder's settings file is read.
    EmulatorSettings machine{};
    PlatformSettings platform{};

    // Without one, the program gets a folder of its own. Either way the machine's 16-line glyphs are blank.
    const TempFolder* folder = nullptr;

    // Runs inside the first modal wait, should start-up have one.
    std::function<void()> when_modal{};
};

class TestProgram {
public:
    explicit TestProgram(const ScreenProfile& profile = vga_profile, const ProgramSetup& setup = {});
    ~TestProgram() { stop(); }

    StartResult start_result() const { return start_result_; }
    const TempFolder& folder() const { return *folder_; }

    // The normal shutdown, after which the folder can be looked at.
    void stop();

    void run_frames(int count, bool draw = true);

    // Runs frames until `done` holds, and returns whether it did.
    bool run_until(const std::function<bool()>& done, int max_frames);

    static void send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

    static void pen_down(Point point) { send(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y)); }
    static void pen_move(Point point) { send(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y)); }
    static void pen_up(Point point) { send(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y)); }
    static void tap(Point point);

    static void key_down(uint8_t vk, uint32_t flags = 0) { send(WM_KEYDOWN, vk, flags); }
    static void key_up(uint8_t vk, uint32_t flags = 0) { send(WM_KEYUP, vk, flags); }
    static void type(uint8_t vk, uint32_t flags = 0);

    // The file selector and the message box do not return until they are closed. Call this before opening one: `user`
    // runs inside its wait, can do all of the above, and must close it.
    static void when_modal(std::function<void()> user);

    // Leaves it halted, with interrupts off.
    static void stop_guest();

    // What the emulated keyboard has sent since the last call. Stops the guest, so that it does not take the codes.
    Bytes keys_sent();

    static Screenshot screenshot();

private:
    std::optional<TempFolder> own_folder_;
    const TempFolder* folder_;
    std::optional<Device> device_;
    StartResult start_result_;
};

}  // namespace ovx
