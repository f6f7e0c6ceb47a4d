// The interpreter on compiler-like code, through whole frames of the default machine: the scheduler and the devices
// are part of the figure. A repeated string instruction counts as one instruction.
#include <vector>

#include "cpu/cpu.h"
#include "support/headless/workloads.h"
#include "support/measure.h"

namespace ovx {
namespace {

constexpr InstructionLimits target{.x86_64 = 30, .armv5te = 28};
constexpr uint16_t rounds = 4;
constexpr int frame_limit = 100'000;

// Steps through the workloads one guest instruction at a time, looking at the byte at CS:IP before
// each step. It stops at the opcode of HLT, which is therefore left out, and the count runs on
// from one workload to the next.
int64_t count_guest_instructions(const std::vector<Workload>& workloads) {
    constexpr uint8_t hlt = 0xF4;
    TestMachine machine;
    int64_t count = 0;
    for (const Workload workload : workloads) {
        load_workload(machine, workload, rounds);
        for (; mem_read8_seg(cpu.cs(), cpu.ip) != hlt; ++count) {
            // Topped up before each step, so that the clocks used by earlier instructions do not
            // add up over a long workload.
            cpu.remaining_clocks = 1 << 20;
            cpu_step();
        }
    }
    return count;
}

// The guest instructions are counted beforehand on a machine of their own, so the stepping is not
// in the figure. Loading each workload is, as it happens inside the measured function.
void CpuInstructions(benchmark::State& state, const std::vector<Workload>& workloads, InstructionLimits at_most) {
    const int64_t instructions = count_guest_instructions(workloads);
    TestMachine machine;
    count_instructions(state, "guest instruction", at_most, [&] {
        for (const Workload workload : workloads) {
            load_workload(machine, workload, rounds);
            if (!machine.run_to_halt(frame_limit)) state.SkipWithError("the workload did not end");
        }
        return instructions;
    });
}

using enum Workload;

// The six run one after the other on one machine and share one count, so a workload with more
// instructions weighs more here than in a plain average of the six single figures below.
BENCHMARK_CAPTURE(CpuInstructions, compiled_code, {sieve, crc, sort, recursion, multiply_divide, strings}, target)
    ->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, sieve, {sieve}, target)->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, crc, {crc}, target)->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, sort, {sort}, target)->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, recursion, {recursion}, target)->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, multiply_divide, {multiply_divide}, target)->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, strings, {strings}, target)->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, far_pointers, {far_pointers}, {})->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, graphics, {graphics}, {})->Iterations(1);
BENCHMARK_CAPTURE(CpuInstructions, polling, {polling}, {})->Iterations(1);

}  // namespace
}  // namespace ovx
