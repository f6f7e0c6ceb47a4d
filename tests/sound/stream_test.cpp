// The stream, and the sources that need no board.
#include <algorithm>

#include <gtest/gtest.h>

#include "pccore/pccore.h"
#include "sound/pcm_voices.h"
#include "support/headless/listener.h"
#include "support/sound_driver.h"

namespace ovx {
namespace {

// Numbers its samples, so that a lost or doubled one shows.
struct Counter {
    int32_t next = 0;
};

void count_samples(Counter& counter, std::span<MixFrame> mix) {
    for (MixFrame& frame : mix) {
        frame.left += counter.next++ % 30000;
        // 40000 below zero is out of 16-bit range, so the right side shows clipping, while the
        // left stays under 30000 and passes unchanged.
        frame.right -= 40000;
    }
}

TEST(SoundStream, RendersWhatTheClocksAreWorthHoweverOftenItIsSynced) {
    for (const uint32_t multiple : {1, 32}) {
        // Very short and very long steps must give the same count, so a fraction of a sample left
        // by one sync has to be kept for the next.
        for (const int clocks : {37, 100000}) {
            EmulatorSettings chosen;
            chosen.clock_multiple = multiple;
            TestMachine machine(chosen);
            Counter counter;
            // No block is taken during this half second, so the counter must run on even when
            // there is no room for its samples.
            sound_add_stream<count_samples>(counter, Unheard::plays_on);
            for (uint32_t passed = 0; passed < config.cpu_clock / 2; passed += clocks) {
                machine.pass_clocks(clocks);
                sound_sync();
            }
            EXPECT_NEAR(counter.next, 22050.0 * cpu.clock() / config.cpu_clock, 2) << multiple << ' ' << clocks;
        }
    }
}

TEST(SoundStream, StaysSeamlessWhetherTheMachineIsAheadOrBehind) {
    TestMachine machine;
    Counter counter;
    sound_add_stream<count_samples>(counter);
    int expected = 0;
    // Each pull takes 250 ms. After 260 ms the first leaves about 10, so the second finds some 110
    // and the rest must be rendered on the spot. 2000 ms is far more than a block, and the surplus
    // may not cost a number.
    for (const int ms : {260, 100, 0, 2000, 0, 0, 250}) {
        machine.pass_ms(ms);
        sound_sync();
        const std::vector<WaveFrame> block = pull_block();
        ASSERT_EQ(block.size(), 5512U);
        for (const WaveFrame& frame : block) {
            ASSERT_EQ(frame.left, expected++ % 30000) << ms;
            ASSERT_EQ(frame.right, INT16_MIN);
        }
        // Rendering ahead for a pull may not move the stream's mark past the guest's clock.
        EXPECT_LE(sound_stream.clock.mark, cpu.clock());
    }
}

TEST(SoundStream, RefusesWhatItCannotDo) {
    {
        const TestMachine machine(with_board(SoundBoardType::pc9801_86, 48000));
        EXPECT_EQ(headless.block_samples, 0U);
        EXPECT_EQ(sound_lock_buffer(), nullptr);
    }
    const TestMachine machine;
    std::array<Counter, 17> counters;
    // Removes the machine's own sources, so that all places are free for the counters. The null
    // source must not use one up.
    sound_reset();
    sound_add_stream(nullptr, nullptr);
    for (Counter& counter : counters) sound_add_stream<count_samples>(counter);

    const MixFrame* block = sound_lock_buffer();
    // The block is still held, so a second lock gets nothing.
    EXPECT_EQ(sound_lock_buffer(), nullptr);
    WaveFrame swapped[2];
    sound_clip_to_s16_swapped(swapped, block);
    sound_unlock_buffer(block);
    // In the second frame each counter adds 1 on the left, which swapping puts on the right. The
    // sum of 16 shows that 16 of the 17 counters were taken, and the last never ran.
    EXPECT_EQ(swapped[1].right, 16);
    EXPECT_EQ(counters.back().next, 0);
}

TEST(SoundStream, EveryBoardIsSilentAfterAReset) {
    for (const SoundBoardType board : all_boards) {
        TestMachine machine(with_board(board));
        first_bank.play({});
        // Sets off several sources at once, so that the reset has something to silence on the
        // boards that have them.
        RegisterBank{0xD8}.play_square(200);
        out_all({{0x8C, 0x80}, {0x8C, 0x81}, {0x37, 0x06}});
        machine.pass_ms(20);
        pccore_reset();
        EXPECT_TRUE(listen(machine, 50).left.is_silent());
    }
}

TEST(PcmVoices, LoopOrStop) {
    const int16_t samples[] = {100, 200, -300};
    PcmVoiceSet set{{{{samples, voice_flag::left | voice_flag::loop, voice_unity_level, {}},
                      {samples, voice_flag::right, voice_unity_level / 2, {}},
                      {{}, voice_flag::centre | voice_flag::loop, voice_unity_level, {}}}}};
    for (PcmVoice& voice : set.voices) voice.start();

    std::array<MixFrame, 5> mix{};
    // Splitting five frames into two and three checks that a voice keeps its place between calls.
    sound_pcmmix_callback(set, std::span(mix).first(2));
    sound_pcmmix_callback(set, std::span(mix).subspan(2));
    std::vector<int> flat;
    for (const MixFrame& frame : mix) flat.insert(flat.end(), {frame.left, frame.right});
    // The left voice starts over after -300. The right one plays once at half level and adds 0
    // from then on. The empty looping voice must add nothing and still return.
    EXPECT_EQ(flat, (std::vector{100, 50, 200, 100, -300, -150, 100, 0, 200, 0}));
}

constexpr std::pair beeper_on{0x37, 0x06}, beeper_off{0x37, 0x07};

TEST(Beeper, SoundsTheTimersToneWhileItsGateIsOpen) {
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::none, rate));
        out_all({beeper_on});
        const Track power_on = listen(machine, 100).left;
        EXPECT_NEAR(power_on.pitch(), 2000, 20);
        EXPECT_EQ(power_on.peak(), 3072);

        // The timer counts at 2457600 Hz, so 5585 gives 440 Hz. Mode 0x76 expects the low byte and
        // then the high one.
        out_all({{0x77, 0x76}, {0x73, 5585}, {0x73, 5585 >> 8}});
        EXPECT_NEAR(listen(machine, 200).right.pitch(), 440, 4.4);
        out_all({beeper_off});
        EXPECT_TRUE(listen(machine, 20).left.between(1, 20).is_silent());
        // A count of 100 is 24576 Hz, which is too high to hear and must give silence even with
        // the gate open.
        out_all({{0x73, 100}, {0x73, 0}, beeper_on});
        EXPECT_TRUE(listen(machine, 20).left.between(1, 20).is_silent());
    }
}

// Calls `step` at that rate, and syncs only as often as frames would.
Recording listen_to_steps(TestMachine& machine, int hertz, const std::function<void(int)>& step) {
    int count = 0;
    return listen_while(200, [&] {
        for (int i = 0; i < hertz / 50; ++i) {
            const uint32_t start = cpu.clock();
            step(count++);
            // A step may use up clocks itself. They are taken off here, or the steps would come
            // too slowly.
            machine.pass_clocks(config.cpu_clock / hertz - (cpu.clock() - start));
        }
    });
}

TEST(Beeper, PlaysPulseWidthsInOneShotMode) {
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::none, rate));
        // Mode 0x50 takes only a low byte, so a single write starts each pulse.
        out_all({{0x77, 0x50}, beeper_on});

        // 256 counts to a pulse, of which three quarters or one quarter are high. That is more than the log holds.
        const Track heard =
            listen_to_steps(machine, 9600, [](int i) { ioport_out8(0x73, i / 16 % 2 ? 192 : 64); }).left;
        EXPECT_NEAR(heard.mean(), 3072 / 2, 40);
        // Sixteen wide and sixteen narrow pulses make a period of 32, or 300 Hz. The level swings
        // a quarter of 3072 either way, and the fundamental of a square wave is 4 / pi times its
        // swing.
        EXPECT_NEAR(heard.amplitude_at(300), 3072 / 4 * 4 / 3.1416, 50) << rate;
    }
}

TEST(PrinterDac, HoldsEachByteAsALevel) {
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::none, rate));
        headless.printer_dac = true;
        ioport_out8(0x40, 0x80);
        const Track held = listen(machine, 50).right.between(1, 50);
        // A byte is worth 32 a unit, so 0x80 holds 4096.
        EXPECT_EQ(std::ranges::count(held.samples, 4096), std::ssize(held.samples));

        const Track square = listen_to_steps(machine, 38400, [](int i) { ioport_out8(0x40, i / 48 % 2 * 0xFF); }).left;
        EXPECT_NEAR(square.pitch(), 400, 4);
        // The output goes between 0 and 255 * 32 = 8160, which is 4080 to either side of its mean.
        EXPECT_NEAR(square.rms(), 4080, 40);
    }
}

}  // namespace
}  // namespace ovx
