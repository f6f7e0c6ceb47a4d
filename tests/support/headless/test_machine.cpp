/*
 * Switches a whole emulated machine on and off and moves its time. The machine's state is global,
 * so the constructor resets the globals before it starts the core. After load(), time passes
 * either in whole frames, which run guest code, or through pass_clocks(), which serves only the
 * events.
 */
#include "support/headless/test_machine.h"

#include <algorithm>

#include "common/host_path.h"
#include "machine/devices/keystat.h"
#include "machine/event.h"
#include "machine/frame.h"
#include "pccore/pccore.h"

namespace ovx {
namespace {

constexpr uint8_t opcode_hlt = 0xF4;

}  // namespace

TestMachine::TestMachine(const EmulatorSettings& chosen, const TempFolder* program_folder)
    : folder_(program_folder ? program_folder : &own_folder_.emplace()) {
    headless = {};
    settings = chosen;
    settings_changed = 0;
    reset_requested = sound_rebuild_requested = false;
    hostfile_set_program_folder(folder_->path("ovx").c_str());
    keystat_init();
    pccore_init();
    pccore_reset();
}

TestMachine::~TestMachine() { pccore_term(); }

void TestMachine::load(std::span<const uint8_t> code) {
    std::ranges::copy(code, &guest_memory[address::linear(code_segment, 0)]);
    for (const Segment segment : {ES, CS, SS, DS}) cpu.set_segment(segment, code_segment);
    cpu.ip = 0;
    cpu.sp() = 0xFFFE;
    cpu.flags = 0;
}

void TestMachine::run_frames(int count, bool draw) {
    for (int i = 0; i < count; ++i) pccore_exec_frame(draw);
}

bool TestMachine::run_until(const std::function<bool()>& done, int max_frames, bool draw) {
    // The condition is tested before each frame, so none runs if it holds already. It is asked
    // once more at the end and should have no side effects.
    for (int i = 0; i < max_frames && !done(); ++i) pccore_exec_frame(draw);
    return done();
}

bool TestMachine::run_to_halt(int max_frames, bool draw) {
    // A frame can end just before the HLT is executed, which changes nothing that a test can see.
    const auto halted = [] {
        return !(cpu.flags & flag::interrupt) && guest_memory[(cpu.base[CS] + cpu.ip) & a20_off_mask] == opcode_hlt;
    };
    return run_until(halted, max_frames, draw);
}

void TestMachine::pass_clocks(int64_t clocks) {
    do {
        // Goes no further than the next event: with 300 clocks left in the slice and 1000 to pass,
        // it takes 300, serves the event and has 700 to go. Passing 0 clocks still serves an event
        // that is due.
        const auto step = static_cast<int32_t>(std::clamp<int64_t>(cpu.remaining_clocks, 0, clocks));
        cpu.remaining_clocks -= step;
        clocks -= step;
        if (cpu.remaining_clocks <= 0) event_progress();
    } while (clocks > 0);
}

// In 32 bits the product would overflow after 214 ms at 10 MHz.
void TestMachine::pass_ms(int milliseconds) { pass_clocks(int64_t{config.cpu_clock} * milliseconds / 1000); }

}  // namespace ovx
