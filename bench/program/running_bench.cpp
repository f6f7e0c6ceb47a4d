// The finished program as a process, on SDL's dummy drivers: how soon it starts, how well it keeps time, what it costs.
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/bytes.h"
#include "support/disk_images.h"
#include "support/guest_program.h"
#include "support/measure.h"
#include "support/temp_folder.h"

namespace ovx {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr double display_hz = 24826.0 / 440;

struct Cost {
    double seconds, cpu_seconds, peak_megabytes;
    long sleeps;  // times that a thread gave up the processor of its own accord
};

class Installation {
public:
    Installation() {
        const auto programs = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::filesystem::copy(programs / "ovx-vga", file_);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Boots a disk that switches the machine off after that many frames.
    Cost run_frames(uint16_t frames, const std::string& settings = "") const {
        Bytes boot_sector = guest_program("timed_poweroff");
        store_le<uint16_t>(&boot_sector[boot_sector.size() - 2], frames);
        return run("HDD1FILE=" + folder_.write("boot.thd", thd_image(boot_sector)) + "\n" + settings, std::nullopt);
    }

    Cost run_without_disk(Seconds time) const { return run("", time); }

private:
    Cost run(const std::string& settings, std::optional<Seconds> end_after) const {
        folder_.write("ovx.cfg", "[Orvalendrimatic]\nITF_WORK=false\n" + settings + "\n");
        std::string name = file_;
        char* const arguments[] = {name.data(), nullptr};
        const auto start = std::chrono::steady_clock::now();

        pid_t process = 0;
        if (posix_spawn(&process, name.c_str(), nullptr, nullptr, arguments, environ) != 0) std::abort();
        if (end_after) {
            std::this_thread::sleep_for(*end_after);
            kill(process, SIGTERM);
        }
        int status = 0;
        rusage usage{};
        if (wait4(process, &status, 0, &usage) != process || status != 0) std::abort();

        const auto seconds = [](timeval time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
        return {Seconds(std::chrono::steady_clock::now() - start).count(),
                seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024, usage.ru_nvcsw};
    }

    TempFolder folder_;
    std::string file_ = folder_.host_path("ovx-vga");
};

// `figure` gets a program that has already run once, and what that first run cost.
template <class Figure>
void measure(benchmark::State& state, const std::string& unit, double at_most, Figure figure) {
    for ([[maybe_unused]] auto iteration : state) {
        const Installation program;
        const Cost first_run = program.run_frames(1);
        report_figure(state, figure(program, first_run), unit, at_most);
    }
}

void FirstStart(benchmark::State& state) {
    measure(state, "s to make the font cache, boot and end", 3, [](auto&, Cost first) { return first.seconds; });
}

void Start(benchmark::State& state) {
    measure(state, "s to start, boot and end", 0.3, [](auto& program, Cost) { return program.run_frames(1).seconds; });
}

void PeakMemory(benchmark::State& state) {
    measure(state, "MB", 60, [](auto&, Cost first) { return first.peak_megabytes; });
}

// The difference between a long run and a short one leaves out starting and ending.
void Pace(benchmark::State& state) {
    measure(state, "% off the display's rate", 1, [&](auto& program, Cost) {
        constexpr uint16_t frames = 560;
        const std::string skip = "SkpFrame=" + std::to_string(state.range());
        const double seconds = program.run_frames(frames + 1, skip).seconds - program.run_frames(1, skip).seconds;
        return std::abs(frames / seconds / display_hz - 1) * 100;
    });
}

void IdleLoad(benchmark::State& state) {
    measure(state, "% of one core at the no-disk message", 10, [](auto& program, Cost) {
        const Cost shorter = program.run_without_disk(Seconds(1)), longer = program.run_without_disk(Seconds(6));
        return (longer.cpu_seconds - shorter.cpu_seconds) / (longer.seconds - shorter.seconds) * 100;
    });
}

// Only the frames count: starting and ending wait for other threads, and the wave output's thread sleeps between its
// blocks, so these runs have no sound. A frame of this guest costs next to nothing: one sleep in each would show.
void UnpacedSleeps(benchmark::State& state) {
    measure(state, "sleeps per 1000 frames with s_NOWAIT", 1, [](auto& program, Cost) {
        constexpr uint16_t frames = 60000;
        const std::string unpaced = "s_NOWAIT=true\nSampleHz=0";
        const long sleeps = program.run_frames(frames + 1, unpaced).sleeps - program.run_frames(1, unpaced).sleeps;
        return std::max(sleeps, 0L) * 1000.0 / frames;
    });
}

BENCHMARK(FirstStart)->Iterations(1);
BENCHMARK(Start)->Iterations(1);
BENCHMARK(PeakMemory)->Iterations(1);
BENCHMARK(Pace)->Arg(0)->Arg(3)->Iterations(1);
BENCHMARK(IdleLoad)->Iterations(1);
BENCHMARK(UnpacedSleeps)->Iterations(1);

}  // namespace
}  // namespace ovx
