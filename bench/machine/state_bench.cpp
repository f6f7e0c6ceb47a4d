/*
 * Measures how long saving and loading a machine's state takes, as a multiple of writing or
 * reading the same number of bytes as a plain file. SavedMachine runs a machine, saves its state
 * and keeps a copy of the bytes; compare then times both kinds of work in turn and reports the
 * ratio of the best times, with 3 as the limit.
 */
#include <algorithm>
#include <chrono>

#include "state/statefile.h"
#include "support/headless/test_machine.h"
#include "support/measure.h"

namespace ovx {
namespace {

double seconds_of(auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two take turns and the best of each counts, so that a busy machine slows neither more than the other.
void compare(benchmark::State& state, const std::string& unit, auto work, auto plain) {
    // Larger than any real time, so the first round replaces both.
    double best = 1e9, best_plain = 1e9;
    for ([[maybe_unused]] auto iteration : state) {
        best = std::min(best, seconds_of(work));
        best_plain = std::min(best_plain, seconds_of(plain));
    }
    report_figure(state, best / best_plain, unit, 3);
}

// `machine` has to come first, since the paths are made from its folder. The constructor leaves
// both files in place, so loading can be measured without saving first.
struct SavedMachine {
    TestMachine machine;
    std::string path = machine.folder().path("state"), plain_path = machine.folder().path("plain");
    Bytes bytes;

    SavedMachine() {
        machine.run_frames(200);
        statefile_save(path.c_str());
        bytes = machine.folder().read("state");
        machine.folder().write("plain", bytes);
    }
};

void StateSave(benchmark::State& state) {
    SavedMachine saved;
    compare(
        state, "times a plain write", [&] { statefile_save(saved.path.c_str()); },
        [&] { hostfile_write(ScopedFile(hostfile_create(saved.plain_path.c_str())), saved.bytes); });
}
BENCHMARK(StateSave)->Iterations(100);

void StateLoad(benchmark::State& state) {
    SavedMachine saved;
    compare(
        state, "times a plain read", [&] { statefile_load(saved.path.c_str()); },
        [&] { hostfile_read(ScopedFile(hostfile_open_read(saved.plain_path.c_str())), saved.bytes); });
}
BENCHMARK(StateLoad)->Iterations(100);

}  // namespace
}  // namespace ovx
