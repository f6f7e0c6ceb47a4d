// ovx-headless [frames]: the machine as the programs run it, without a window or a sound device, for checks and
// measurements. Like them it reads "ovx.cfg" in its own folder and, when resuming is chosen there, goes on from
// "ovx-headless.sav" beside itself and saves it again at the end. It runs as fast as it can, draws every frame and
// takes every block of sound, and ends when the guest switches the machine off or when the frames given have run.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "machine/devices/keystat.h"
#include "machine/settings.h"
#include "pccore/pccore.h"
#include "platform/device.h"
#include "sound/midi/midi_out.h"
#include "wince/comport.h"
#include "wince/headless/headless_host.h"
#include "wince/lifetime.h"
#include "wince/settings_file.h"
#include "wince/winmain.h"

namespace ovx {
namespace {

// 0 when there is no limit.
bool parse_frame_limit(int argc, char** argv, uint32_t& limit) {
    limit = 0;
    if (argc == 1) return true;
    const std::string_view text = argv[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    return argc == 2 && error == std::errc{} && end == text.data() + text.size();
}

int run(uint32_t frame_limit) {
    const Device device({HeadlessHost::frame_buffer.width, HeadlessHost::frame_buffer.height});
    screen_profile = &vga_profile;
    winmain = {};
    if (!lifetime_find_program_folder(u"ovx-headless")) return EXIT_FAILURE;
    settings_load();
    settings.xfer_key_code = vga_profile.xfer_key_code;
    keystat_init();
    comport_initialize();

    winmain_running = true;
    lifetime_start_machine();
    if (lifetime_resume() == Answer::cancel) {
        pccore_term();
        return EXIT_SUCCESS;
    }
    for (uint32_t frame = 0; winmain_running && (frame_limit == 0 || frame < frame_limit); ++frame) {
        pccore_exec_frame(true);
        headless_take_sound();
    }
    lifetime_save();
    pccore_term();
    midiout_close_module();
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace ovx

int main(int argc, char** argv) {
    uint32_t frame_limit = 0;
    if (!ovx::parse_frame_limit(argc, argv, frame_limit)) {
        std::fputs("usage: ovx-headless [frames]\n", stderr);
        return 2;
    }
    return ovx::run(frame_limit);
}
