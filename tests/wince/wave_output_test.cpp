// The real wave thread. scripts/check also runs these under ThreadSanitizer.
#include "wince/wave_output.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "cpu/memory.h"
#include "cpu/state.h"
#include "disk/drive_noise.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "pccore/pccore.h"
#include "sound/midi/mpu98.h"
#include "sound/stream.h"
#include "state/statefile.h"
#include "support/patch_file.h"
#include "support/program/test_program.h"
#include "support/sound_driver.h"
#include "support/sound_script.h"
#include "support/wav_file.h"

namespace ovx {
namespace {

using namespace std::chrono_literals;

// A source that sees the wave thread come by, and can keep it for a while.
struct Probe {
    // Atomic because the wave thread writes these while the test thread reads them. The stay is
    // set before the probe is added as a stream and not changed afterwards.
    std::atomic<int> visits = 0;
    std::atomic<bool> inside = false;
    std::chrono::milliseconds stay{};

    static void render(Probe& probe, std::span<MixFrame>) {
        if (sound_on_machine_thread()) return;
        // Raised before the visit is counted, so whoever sees the new count knows that the
        // callback had already entered.
        probe.inside = true;
        ++probe.visits;
        std::this_thread::sleep_for(probe.stay);
        probe.inside = false;
    }

    void wait_for_visit() const {
        // Waits for a visit later than the call, so the device must be open and not muted.
        for (const int before = visits; visits == before;) std::this_thread::sleep_for(1ms);
    }
};

ProgramSetup short_latency() {
    ProgramSetup setup;
    // Gives blocks of 50 ms, half the latency.
    setup.machine.latency_ms = 100;
    setup.platform.printer_dac = true;
    return setup;
}

void start_guest(const Bytes& code) {
    constexpr uint16_t segment = 0x1000;
    // The code must lie where CS:IP points, so that its first byte is the next instruction to run.
    std::ranges::copy(code, &guest_memory[address::linear(segment, 0)]);
    cpu.set_segment(CS, segment);
    cpu.ip = 0;
}

TEST(WaveOutput, BlocksAreHalfTheLatencyWithinLimits) {
    const TestProgram program;
    EXPECT_EQ(hostsound_open(22050, 500), 0U) << "it is open already";
    sound_destroy();
    // Half of 500 ms at 22050 Hz is 5512.5 samples, rounded down. A latency of 60 counts as 100
    // (1102.5, so 1102), and 2000 counts as 1000 (11025).
    for (const auto& [latency, samples] : {std::pair{500, 5512U}, {60, 1102U}, {2000, 11025U}}) {
        EXPECT_EQ(hostsound_open(22050, latency), samples);
        EXPECT_EQ(hostsound_mute(Mute::inactive), 1U);
        hostsound_close();
    }
}

TEST(WaveOutput, MutingAndClosingWaitForARunningCallback) {
    // Declared before the program and so destroyed after it, since the wave thread holds a
    // reference to the probe. A stay of 30 ms makes it likely that the mute meets a running
    // callback.
    Probe probe{.stay = 30ms};
    const TestProgram program(vga_profile, short_latency());
    sound_add_stream<Probe::render>(probe);

    probe.wait_for_visit();
    hostsound_mute(Mute::inactive);
    EXPECT_FALSE(probe.inside);
    const int visits = probe.visits;
    // Longer than two blocks of 50 ms, so a callback that still came would be counted.
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(probe.visits, visits);

    hostsound_unmute(Mute::inactive);
    probe.wait_for_visit();
    hostsound_close();
    EXPECT_FALSE(probe.inside);
}

TEST(WaveOutput, IsNotStarvedByAMachineThatAlwaysWantsTheLock) {
    Probe probe;
    const TestProgram program(vga_profile, short_latency());
    sound_add_stream<Probe::render>(probe);

    // Three blocks come due within the first few rounds. The rest is patience with a busy host.
    for (int round = 0; round < 500 && probe.visits < 3; ++round) {
        // Free only for the instant between two rounds, so the wave thread gets its turn only if
        // the lock is handed over to a waiting thread.
        const SoundLock lock;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(probe.visits, 3);
}

// The device plays in no time, so its thread comes between any two of the machine's turns at the lock, and meets
// whatever the machine touches without it.
TEST(WaveOutput, GuestPlaysThroughResetsStateLoadsAndChangesOfRate) {
    Probe probe;
    TestProgram program(vga_profile, short_latency());
    // SDL looks at these when it opens audio, so they do not affect a device that is already open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    program.folder().write("2608_bd.wav", pcm_wav(22050, sine_wave(22050, 100, 8000, 22050)));
    program.folder().write("sine.pat", patch_file({looped_sine()}));
    // Maps program 0 of bank 0 to the patch above, so that MIDI has an instrument to play.
    program.folder().write("timidity.cfg", "bank 0\n0 sine");
    const std::string state_file = program.folder().path("state");

    for (uint32_t round = 0; const SoundBoardType board : all_boards) {
        settings.sound_board = board;
        // Four boards share a rate, and a rebuild is requested in rounds 0, 4, 8 and so on, just
        // when the rate changes. There must be a rate for each group of four boards.
        settings.sample_rate = output_rates[round / 4];
        sound_rebuild_requested = round % 4 == 0;
        pccore_reset();
        sound_add_stream<Probe::render>(probe);
        // The round is also the seed, so each board gets its own repeatable script. It is counted
        // up here, after its last use in this pass.
        start_guest(port_script(random_sound_script(round++, 3000)));
        probe.wait_for_visit();
        fddsound_seek(0, 0, 0);
        program.run_frames(1, false);
        EXPECT_EQ(mpu98_device->kind, PortDeviceKind::midi_out);
        // Saves and loads while the wave thread is still at work.
        EXPECT_EQ(statefile_save(state_file.c_str()), 0);
        EXPECT_EQ(statefile_load(state_file.c_str()), 0);
    }
}

}  // namespace
}  // namespace ovx
