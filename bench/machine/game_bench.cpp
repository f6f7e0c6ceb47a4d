// Whole frames of a game-like guest at 10 MHz: processor, video memory, interrupts, picture and sound together.
#include "disk/diskmedia.h"
#include "sound/stream.h"
#include "support/disk_images.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"
#include "support/measure.h"

namespace ovx {
namespace {

// The guest's counters, in its own segment.
constexpr uint16_t frames_drawn = 0x1002, music_ticks = 0x1004;

uint16_t guest_count(uint16_t offset) { return cpu.cs() == cpu.ss() ? mem_read16_seg(cpu.ss(), offset) : 0; }

// As the wave output would, or the buffer would fill up and nothing more be rendered.
void take_sound() {
    while (sound_stream.filled >= sound_stream.block) sound_unlock_buffer(sound_lock_buffer());
}

void GameFrameInstructions(benchmark::State& state) {
    constexpr int frames = 64;
    EmulatorSettings chosen = settings_with_egc();
    chosen.clock_multiple = 4;
    chosen.sound_board = SoundBoardType::pc9801_86;
    chosen.power_on_test = false;
    TestMachine machine(chosen);
    headless.rotated = true;
    diskmedia_insert_fdd(0, machine.folder().write("game.d88", d88_image(guest_program("game"))).c_str());
    if (!machine.run_until([] { return guest_count(music_ticks) > 16; }, 600, true)) {
        return state.SkipWithError("the game did not start");
    }

    take_sound();
    const int first_frame = guest_count(frames_drawn);
    count_instructions(state, "frame", {.x86_64 = 2.66e6, .armv5te = 3.0e6}, [&] {
        for (int frame = 0; frame < frames; ++frame) {
            machine.run_frames(1, true);
            take_sound();
        }
        return frames;
    });
    if (guest_count(frames_drawn) != first_frame + frames) state.SkipWithError("the game dropped frames");
}
BENCHMARK(GameFrameInstructions)->Iterations(1);

}  // namespace
}  // namespace ovx
