/*
 * Runs the floppy sound code on hand-fed ticks and then on machine time, checking both what is
 * heard and how long a seek keeps the guest waiting.
 */
#include "disk/drive_noise.h"

#include <gtest/gtest.h>

#include "support/headless/listener.h"

namespace ovx {
namespace {

TEST(DriveNoise, SeekLoopsUntilItsDeadlineAndAStepClicksOnce) {
    TestMachine machine;
    // The clock starts 16 ticks before its 32-bit wrap. 0xFFFFFFF0 + 149 comes to 133, which must
    // still count as before the deadline.
    headless.ticks = 0xFFFFFFF0;
    fddsound_seek(0, 32, 0);
    fddsound_seek(0, 33, 0);
    fddsound_tick(headless.ticks + 10);
    fddsound_tick(headless.ticks + 149);
    EXPECT_GT(listen(machine, 300).left.between(280, 300).rms(), 300);
    fddsound_tick(headless.ticks + 151);
    EXPECT_TRUE(listen(machine, 20).left.is_silent());

    fddsound_seek(0, 34, 0);
    fddsound_tick(headless.ticks + 26);
    const Track click = listen(machine, 100).right;
    EXPECT_GT(click.between(0, 10).peak(), 2000);
    EXPECT_GT(click.between(25, 35).peak(), 100);
    EXPECT_TRUE(click.between(82, 100).is_silent());
}

TEST(DriveNoise, KeepsTheGuestWaitingAsADriveWould) {
    // 8192 bytes take 166 ms, so 4096 take 83; with the 166 of cylinder 0 that makes 249. Volume 0
    // silences the drive but keeps the wait.
    const struct {
        bool sound;
        uint8_t volume, cylinder;
        uint32_t bytes;
        int ms;
        bool heard;
    } cases[] = {
        {true, 80, 0, 0, 166, true},    {true, 80, 20, 0, 0, true},       {true, 80, 42, 8192, 166, false},
        {true, 0, 0, 4096, 249, false}, {false, 80, 0, 24576, 10, false}, {false, 80, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.seek_sound = c.sound;
        chosen.seek_volume = c.volume;
        TestMachine machine(chosen);
        fddsound_seek(1, c.cylinder, c.bytes);
        int ms = 0;
        for (; fddsound.seek_wait && ms < 1000; ++ms) machine.pass_ms(1);
        // Where no wait is expected, not even 1 ms is let pass.
        EXPECT_NEAR(ms, c.ms, c.ms ? 1 : 0) << &c - cases;
        EXPECT_EQ(!listen(machine, 20).left.is_silent(), c.heard) << &c - cases;
    }
}

}  // namespace
}  // namespace ovx
