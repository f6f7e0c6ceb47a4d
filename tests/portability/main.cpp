// Runs the busy guest on several machines and prints how each ends, so that builds for different processors can be
// compared line by line. Both modes print the same when all is well.
//
// usage: portability save FOLDER      boots each machine, and leaves its state and its disk in FOLDER half-way
//        portability resume FOLDER    starts from those instead
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/sjis.h"
#include "state/statefile.h"
#include "support/headless/busy_machine.h"
#include "support/state_file.h"

namespace ovx {
namespace {

namespace fs = std::filesystem;

struct Setup {
    const char* model;
    SoundBoardType board;
};

constexpr Setup setups[] = {
    {"VM", SoundBoardType::pc9801_14},  {"VM", SoundBoardType::amd98},    {"VX", SoundBoardType::pc9801_26k_86},
    {"VX", SoundBoardType::pc9801_118}, {"EPSON", SoundBoardType::spark}, {"EPSON", SoundBoardType::pc9801_86_adpcm},
};

bool save_half_way(TestMachine& machine, const fs::path& kept) {
    if (!boot_busy_guest(machine)) return false;
    machine.run_frames(30, true);
    if (statefile_save(machine.folder().path("state").c_str()) != state_result::ok) return false;
    fs::create_directories(kept);
    for (const char* name : {"state", "busy.d88"}) {
        fs::copy_file(machine.folder().host_path(name), kept / name, fs::copy_options::overwrite_existing);
    }
    return true;
}

// The file names the disk in a folder that is gone by now.
bool resume_half_way(const TestMachine& machine, const fs::path& kept) {
    const std::string disk = machine.folder().write("busy.d88", read_host_file(kept / "busy.d88"));
    ParsedState state(read_host_file(kept / "state"));
    std::copy_n(disk.c_str(), disk.size() + 1, state["FDD"].begin());
    return statefile_load(machine.folder().write("state", state.bytes()).c_str()) == state_result::ok;
}

int run(bool resume, const fs::path& folder) {
    for (const Setup& setup : setups) {
        const std::string name = setup.model + std::to_string(static_cast<int>(setup.board));
        EmulatorSettings chosen;
        sjis_copy(chosen.model, setup.model);
        chosen.sound_board = setup.board;
        chosen.graphic_charger = GraphicCharger::egc;

        TestMachine machine(chosen);
        if (!(resume ? resume_half_way(machine, folder / name) : save_half_way(machine, folder / name))) {
            std::fprintf(stderr, "%s did not get half-way\n", name.c_str());
            return 1;
        }
        machine.run_frames(30, true);
        std::printf("%s: %s\n", name.c_str(), machine_fingerprint().c_str());
    }
    return 0;
}

}  // namespace
}  // namespace ovx

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[1] : "";
    if (mode == "save" || mode == "resume") return ovx::run(mode == "resume", argv[2]);
    std::fputs("usage: portability save|resume FOLDER\n", stderr);
    return 2;
}
