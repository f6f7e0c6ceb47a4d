// How a benchmark reports to scripts/bench, which prints every figure beside its target.
//
// A benchmark whose name ends in "Instructions" runs once, under callgrind on the desktop and under qemu with the
// instruction counter for ARM, and reports through count_instructions. Any other runs natively and reports through
// report_figure.
#pragma once

#include <string>

#include <benchmark/benchmark.h>

// The counted region lies between these two calls. They do nothing but mark it for the counter that watches.
extern "C" void ovx_count_begin();
extern "C" void ovx_count_end();

namespace ovx {

// `unit` completes the figure: "file reads per track". A target of 0 means that there is none.
inline void report_figure(benchmark::State& state, double figure, const std::string& unit, double at_most) {
    state.counters["figure"] = figure;
    state.counters["target"] = at_most;
    state.SetLabel(unit);
}

// The most instructions that a unit of work may take on each processor; 0 where there is no limit.
struct InstructionLimits {
    double x86_64 = 0;
    double armv5te = 0;
};

// Counts the host instructions of `work`, which returns how many units of work it did. `unit` names one: "pixel".
// Register the benchmark with Iterations(1).
template <class Work>
void count_instructions(benchmark::State& state, const std::string& unit, InstructionLimits at_most, Work work) {
    double units = 0;
    for ([[maybe_unused]] auto iteration : state) {
        ovx_count_begin();
        units = static_cast<double>(work());
        ovx_count_end();
    }
    state.counters["units"] = units;
    state.counters["target"] = at_most.x86_64;
    state.counters["arm_target"] = at_most.armv5te;
    state.SetLabel("host instructions per " + unit);
}

}  // namespace ovx
