/*
 * Counts the host instructions spent on rendering sound, per output sample, for a board playing on
 * many channels and for one left idle, and those of a register write that follows a status read.
 * The rendering benchmarks set up a machine and hand it to measure_rendering, which lets guest
 * time pass and compares how full the sound stream is before and after. A replacement for the
 * global operator new counts allocations, so that rendering which allocates is reported as an
 * error.
 */
#include <atomic>
#include <cstdlib>
#include <new>

#include "sound/stream.h"
#include "support/headless/test_machine.h"
#include "support/measure.h"
#include "support/sound_driver.h"

namespace ovx {
namespace {

// Every allocation of the program comes by here, so that one made while rendering shows.
std::atomic<uint32_t> allocations = 0;

// Renders a fifth of a second, which fits the buffer, a frame's worth at a time.
void measure_rendering(benchmark::State& state, TestMachine& machine, InstructionLimits at_most) {
    count_instructions(state, "output sample", at_most, [&] {
        const uint32_t before = sound_stream.filled;
        const uint32_t allocated = allocations;
        // 12 times 17 ms is 204 ms. Nothing takes sound out meanwhile, so the growth of `filled`
        // is the number of samples rendered.
        for (int frame = 0; frame < 12; ++frame) {
            machine.pass_ms(17);
            sound_sync();
        }
        if (allocations != allocated) state.SkipWithError("memory was allocated while rendering");
        return sound_stream.filled - before;
    });
}

void SoundFullOpnaInstructions(benchmark::State& state) {
    TestMachine machine(with_board(SoundBoardType::pc9801_86));
    enable_opna_extension();
    // Bit 2 of a key picks the bank and the low two bits the channel, so 3 is passed over: 5 is
    // channel 1 of the second bank. Every key-on still goes through the first bank.
    for (const int key : {0, 1, 2, 4, 5, 6}) {
        const FmVoice voice{.algorithm = key,
                            .feedback = 5,
                            .total_level{20, 20, 20, 10},
                            .attack = 20,
                            .decay = 12,
                            .sustain_level = 3,
                            .sustain = 4,
                            .number = 700 + 100 * key};
        (key < 4 ? first_bank : second_bank).load_voice(key & 3, voice);
        first_bank.write(0x28, 0xF0 | key);
    }
    first_bank.write({{0, 200}, {2, 150}, {4, 100}, {7, 0xB8}, {8, 12}, {9, 12}, {10, 12}});
    measure_rendering(state, machine, {.x86_64 = 1200, .armv5te = 1000});
}
BENCHMARK(SoundFullOpnaInstructions)->Iterations(1);

void SoundIdleBoardInstructions(benchmark::State& state) {
    TestMachine machine(with_board(SoundBoardType::pc9801_86));
    measure_rendering(state, machine, {.x86_64 = 20});
}
BENCHMARK(SoundIdleBoardInstructions)->Iterations(1);

void SoundRegisterWriteInstructions(benchmark::State& state) {
    const TestMachine machine(with_board(SoundBoardType::pc9801_86));
    count_instructions(state, "FM register write after a status read", {}, [] {
        constexpr int writes = 1000;
        // The value changes with i, and adding the status makes each write depend on the read
        // before it.
        for (int i = 0; i < writes; ++i) first_bank.write(i % 2 ? 0xA0 : 0x40, i + first_bank.status());
        return writes;
    });
}
BENCHMARK(SoundRegisterWriteInstructions)->Iterations(1);

}  // namespace
}  // namespace ovx

void* operator new(std::size_t size) {
    ++ovx::allocations;
    // malloc may return null for a size of zero, which would be taken for a lack of memory, so at
    // least one byte is asked for.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
