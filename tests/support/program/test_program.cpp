/*
 * Runs the program in the test's own process on SDL's dummy drivers. The constructor fills the
 * folder, copies the set-up into the global settings, creates the device and then starts the
 * program; stop takes this down again. Input goes to the window's procedure at once, while the
 * emulated machine moves on as frames are asked for. Callbacks for modal waits sit in a global
 * queue, one for each message posted.
 */
#include "support/program/test_program.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <utility>

#include "common/bmp.h"
#include "common/bytes.h"
#include "cpu/bus.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/devices/keyboard.h"
#include "pccore/pccore.h"
#include "platform/desktop/sdl/queue.h"
#include "platform/desktop/sdl/system.h"

namespace ovx {
namespace {

constexpr const char* program_file = "ovx";

// A message for this window waits in the queue, which only a modal wait looks at: `send` goes past it.
std::deque<std::function<void()>> modal_users;
// The callback leaves the queue before it runs, so it can itself add another for a wait inside its
// own.
Window modal_window{[](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    const auto user = std::move(modal_users.front());
    modal_users.pop_front();
    user();
    return 0;
}};

// Spares the program the drawing of some thousand glyphs at every start.
Bytes blank_font_cache() {
    BmpFileHeader file_header;
    BmpInfoHeader header;
    bmp_build_info_header(header, {2048, 2048, 1});
    Bytes file(bmp_build_file_header(&file_header, header), 0xFF);
    store_le<BmpFileHeader>(file.data(), file_header);
    store_le<BmpInfoHeader>(&file[sizeof file_header], header);
    return file;
}

}  // namespace

void Screenshot::save(const std::string& host_path) const {
    std::ofstream file(host_path, std::ios::binary);
    file << "P6 " << width << ' ' << height << " 255\n";
    for (const int pixel : pixels) {
        // Each channel is stretched to 0..255, rounding down: a red of 16 gives 16 * 255 / 31 =
        // 131, and the top values 31 and 63 both give 255.
        for (const int level : {(pixel >> 11) * 255 / 31, (pixel >> 5 & 63) * 255 / 63, (pixel & 31) * 255 / 31}) {
            file.put(static_cast<char>(level));
        }
    }
}

TestProgram::TestProgram(const ScreenProfile& profile, const ProgramSetup& setup)
    : folder_(setup.folder ? setup.folder : &own_folder_.emplace()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder_->write(program_file, "");
    folder_->write("font.tmp", blank_font_cache());

    settings = setup.machine;
    platform_settings = setup.platform;
    device_.emplace(
        DeviceModel{profile.frame_buffer.width, profile.frame_buffer.height, folder_->host_path(program_file).c_str()});
    // This goes before the start, which could otherwise sit in a modal wait that nobody closes.
    if (setup.when_modal) when_modal(setup.when_modal);
    start_result_ = winmain_start(profile);
}

void TestProgram::stop() {
    // A program that did not start is not shut down. After a first call the device is gone, so the
    // destructor's call does not stop it twice.
    if (device_ && start_result_ == StartResult::started) winmain_stop();
    device_.reset();
    modal_users.clear();
}

void TestProgram::run_frames(int count, bool draw) {
    for (int i = 0; i < count; ++i) pccore_exec_frame(draw);
}

bool TestProgram::run_until(const std::function<bool()>& done, int max_frames) {
    // The condition is tested before each frame, so none runs if it holds already, and once more
    // at the end.
    for (int i = 0; i < max_frames && !done(); ++i) run_frames(1);
    return done();
}

void TestProgram::send(UINT message, WPARAM wparam, LPARAM lparam) {
    const MSG sent{winmain.window, message, wparam, lparam};
    DispatchMessageW(&sent);
}

void TestProgram::tap(Point point) {
    pen_down(point);
    pen_up(point);
}

void TestProgram::type(uint8_t vk, uint32_t flags) {
    key_down(vk, flags);
    key_up(vk, flags);
}

void TestProgram::when_modal(std::function<void()> user) {
    modal_users.push_back(std::move(user));
    post_message({&modal_window, 0, 0, 0});
}

void TestProgram::stop_guest() {
    constexpr uint16_t segment = 0x1000;
    constexpr uint8_t hlt = 0xF4;
    guest_memory[address::linear(segment, 0)] = hlt;
    cpu.set_segment(CS, segment);
    cpu.ip = 0;
    // With the interrupt flag clear, no maskable interrupt wakes the CPU from the HLT at
    // 1000:0000.
    cpu.flags = 0;
}

Bytes TestProgram::keys_sent() {
    stop_guest();
    Bytes codes;
    for (;;) {
        run_frames(1, false);
        // Each code gets one frame to arrive, and the first frame that brings none ends the list.
        if (!(ioport_in8(kbd_port::control) & i8251_status::byte_waiting)) return codes;
        codes.push_back(ioport_in8(kbd_port::data));
    }
}

Screenshot TestProgram::screenshot() {
    Screenshot shot{frame_buffer.landscape_width(), frame_buffer.landscape_height(), {}};
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(frame_buffer.at_landscape(x, y));
    }
    return shot;
}

}  // namespace ovx
