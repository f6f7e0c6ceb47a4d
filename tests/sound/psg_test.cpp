/*
 * Programs the PSG through its registers and judges it by recorded sound: pitch, level, envelope,
 * noise and a level with no tone behind it. Each test builds a machine, writes the first register
 * bank, and lets listen() run the machine while it records. Tests that record more than once keep
 * the same machine, so registers not rewritten carry over to the next recording.
 */
#include <gtest/gtest.h>

#include "support/headless/listener.h"
#include "support/sound_driver.h"

namespace ovx {
namespace {

const EmulatorSettings opn = with_board(SoundBoardType::pc9801_26k);
constexpr int full_level = 3072;

TEST(Psg, PitchFollowsThePeriodAtEveryRate) {
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::pc9801_26k, rate));
        for (const int period : {50, 284, 4083}) {
            first_bank.play_square(period);
            // Pitch times period is constant: a period of 284 gives 125000 / 284, about 440 Hz.
            EXPECT_NEAR(listen(machine, 300).left.pitch() * period, 125000, 1250) << rate << ' ' << period;
        }
    }
}

TEST(Psg, LevelsAreThreeDecibelsApart) {
    TestMachine machine(opn);
    // Two levels are 6 dB, which halves the peak, so 13 gives 1536 and 11 gives 768.
    for (const auto& [level, peak] : {std::pair{15, full_level}, {13, full_level / 2}, {11, full_level / 4}, {0, 0}}) {
        first_bank.play_square(284, level);
        EXPECT_NEAR(listen(machine, 20).right.peak(), peak, 16);
    }
}

TEST(Psg, EnvelopeHasItsShapes) {
    // For each of three cycles: falls, rises, stays low or stays high.
    const char* const shapes[] = {"\\__",   "\\__", "\\__",  "\\__", "/__", "/__", "/__",  "/__",
                                  "\\\\\\", "\\__", "\\/\\", "\\^^", "///", "/^^", "/\\/", "/__"};
    TestMachine machine(opn);
    first_bank.play_square(60, 0x10);
    first_bank.write({{11, 250}, {12, 0}});  // 2 ms a step
    for (int shape = 0; shape < 16; ++shape) {
        first_bank.write(13, shape);
        const Track heard = listen(machine, 96).left;
        std::string seen;
        for (const int start : {0, 32, 64}) {
            // Sixteen steps of 2 ms make a cycle of 32 ms. One look near its start and one near
            // its end tell the four forms apart.
            const auto loud = [&](int at) { return heard.between(start + at, start + at + 1).peak() > full_level / 4; };
            seen += loud(2) ? (loud(29) ? '^' : '\\') : (loud(29) ? '/' : '_');
        }
        EXPECT_EQ(seen, shapes[shape]) << shape;
    }
}

TEST(Psg, NoiseIsBroadAndGetsDullerWithItsPeriod) {
    TestMachine machine(opn);
    first_bank.write({{6, 31}, {7, 0xB7}, {8, 15}});
    const Track dull = listen(machine, 500).left;
    first_bank.write(6, 8);
    const Track bright = listen(machine, 500).left;

    // A random level rises at a quarter of its changes.
    EXPECT_NEAR(dull.pitch(), 125000.0 / 31 / 4, 100);
    EXPECT_NEAR(bright.pitch(), 125000.0 / 8 / 4, 400);
    EXPECT_LT(dull.amplitude_at(dull.pitch()), full_level / 4);
}

TEST(Psg, ABareLevelIsHeardOnlyJustAfterItIsWritten) {
    TestMachine machine(opn);
    first_bank.write({{7, 0xFF}, {9, 15}});
    const Track heard = listen(machine, 10).left;
    // Only the first sample has the full level, as no tone or noise keeps it up.
    EXPECT_EQ(heard.samples[0], full_level);
    EXPECT_TRUE(heard.between(0.25, 10).is_silent());
}

}  // namespace
}  // namespace ovx
