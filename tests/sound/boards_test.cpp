/*
 * Drives the emulated sound boards through their guest ports and judges them by the sound
 * recorded, the bytes read back and the interrupts raised. Most tests walk a table whose rows each
 * build a fresh machine, and a failure prints the row's index as &c - cases. Board, jumpers, clock
 * and output rate go into the settings before the machine is built; after that come the register
 * writes, then emulated time or listening, then the checks. The globals such as settings, pcm86
 * and board14 describe the running machine, so tests touch them only once it exists.
 */
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "machine/devices/keystat.h"
#include "pccore/pccore.h"
#include "sound/beeper.h"
#include "sound/boards/amd98.h"
#include "sound/boards/board14.h"
#include "sound/boards/fmboard.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/opn_timer.h"
#include "sound/chips/pcm86.h"
#include "sound/chips/rhythm.h"
#include "state/statefile.h"
#include "support/headless/listener.h"
#include "support/sound_driver.h"
#include "support/sound_script.h"
#include "support/wav_file.h"

namespace ovx {
namespace {

using enum SoundBoardType;

// "L", "R", "LR" or "".
std::string sides(const Recording& heard) {
    // The first millisecond is left out, so a click at the start does not count, and a side has to
    // peak above 100 to be named.
    const auto sounds = [](const Track& track) { return track.between(1, 1000).peak() > 100; };
    return std::string(sounds(heard.left) ? "L" : "") + (sounds(heard.right) ? "R" : "");
}

TEST(SoundBoards, HaveTheirFmChannelsAtTheirPorts) {
    // What is heard of a channel that asks for the left side, in a chip's first and second bank.
    const struct {
        SoundBoardType board;
        uint16_t port;
        bool extension;
        const char *first, *second;
    } cases[] = {
        {none, 0x188, false, "", ""},
        {SoundBoardType{3}, 0x188, false, "", ""},
        {pc9801_26k, 0x188, false, "LR", ""},
        {pc9801_26k, 0x288, false, "", ""},
        {pc9801_86, 0x188, false, "LR", ""},
        {pc9801_86, 0xF188, true, "L", "L"},
        {pc9801_86_adpcm, 0x188, true, "L", "L"},
        {pc9801_118, 0x188, false, "LR", ""},
        {pc9801_118, 0x188, true, "L", "L"},
        {pc9801_26k_86, 0x88, true, "LR", ""},
        {pc9801_26k_86, 0x188, false, "LR", ""},
        {pc9801_26k_86, 0x188, true, "L", "L"},
        {speak, 0x188, false, "L", "L"},
        {spark, 0x188, false, "L", "L"},
        {spark, 0x588, false, "LR", "LR"},
    };
    for (const auto& c : cases) {
        TestMachine machine(with_board(c.board));
        if (c.extension) enable_opna_extension();
        // Bit 2 of a key number picks the bank and the low two bits the channel, so key 5 is
        // channel 1 of the bank at c.port + 4. Key 3 is left out because a bank has three
        // channels.
        for (const int key : {0, 1, 2, 4, 5, 6}) {
            const RegisterBank keys{c.port}, bank{static_cast<uint16_t>(c.port + (key & 4))};
            bank.load_voice(key & 3, {});
            // 0x80 asks for the left side alone. Where panning is not available the write has no
            // effect and the channel stays on both sides, hence the LR rows.
            bank.write(0xB4 + (key & 3), 0x80);
            // The key register of the first bank serves both, so the key goes to c.port even when
            // the voice went to c.port + 4.
            keys.write(0x28, 0xF0 | key);
            EXPECT_EQ(sides(listen(machine, 10)), key < 4 ? c.first : c.second) << &c - cases << ' ' << key;
            // The note must have died away before the next channel is judged, or a row that
            // expects silence would hear the channel before it.
            keys.write(0x28, key);
            machine.pass_ms(30);
        }
    }
}

TEST(SoundBoards, JumpersChoosePortsInterruptAndRom) {
    const struct {
        SoundBoardType board;
        uint8_t jumpers;
        uint16_t port;
        uint8_t irq;
        uint32_t rom;
    } cases[] = {
        {pc9801_26k, 0xD1, 0x188, 12, 0xCC000}, {pc9801_26k, 0x00, 0x88, 3, 0xC8000},
        {pc9801_26k, 0x55, 0x188, 13, 0},       {speak, 0x83, 0x88, 10, 0xD4000},
        {pc9801_86, 0x7F, 0x188, 12, 0xCC000},  {pc9801_86, 0x08, 0x288, 13, 0},
        {pc9801_86, 0x05, 0x188, 10, 0},        {pc9801_118, 0x00, 0x188, 12, 0xCC000},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen = with_board(c.board);
        chosen.board26k_jumpers = chosen.board86_jumpers = chosen.speakboard_jumpers = c.jumpers;
        TestMachine machine(chosen);
        // Timer B at 255 has one step of 288 us left, and 0x0A starts it with its interrupt
        // allowed, so one millisecond is enough to raise the chosen line.
        RegisterBank{c.port}.write({{0x26, 255}, {0x27, 0x0A}});
        machine.pass_ms(1);
        EXPECT_TRUE(take_irq(c.irq)) << &c - cases;
        // A rom of 0 equals none of the four window addresses, so such a row demands that all of
        // them read 0.
        for (uint32_t rom = 0xC8000; rom < 0xD8000; rom += 0x4000) {
            EXPECT_EQ(guest_memory[rom + 0x2E04], rom == c.rom ? 0xD2 : 0) << &c - cases;
        }
    }
}

TEST(SoundBoards, PreferTheirOwnRomImageToTheCommonOne) {
    const TempFolder folder;
    folder.write("sound.rom", Bytes(0x4000, 0x11));
    folder.write("sound86.rom", Bytes(0x5000, 0x86));
    // One byte short of 16 KB, so this image is refused and pc9801_118 falls back to the common
    // one. The 0x5000 bytes above are accepted, but only 0x4000 of them get mapped.
    folder.write("sound118.rom", Bytes(0x3FFF, 0x18));
    for (const auto& [board, byte] : {std::pair{pc9801_86, 0x86}, {pc9801_26k, 0x11}, {pc9801_118, 0x11}}) {
        const TestMachine machine(with_board(board), &folder);
        EXPECT_EQ(std::ranges::count(guest_bytes(0xC8000, 0x10000), byte), 0x4000);
        EXPECT_EQ(guest_memory[0xCC000], byte);
    }
}

TEST(SoundBoards, AnswerADriversProbes) {
    // Register 5 of the PSG, an FM register after another was written, the identity, and the second bank's status.
    const struct {
        SoundBoardType board;
        uint16_t port;
        bool extension;
        Bytes answers;
    } cases[] = {
        {pc9801_26k, 0x188, false, {0x05, 0x22, 0x22, 0xFF}},  {pc9801_86, 0x188, false, {0x05, 0x22, 0x01, 0xFF}},
        {pc9801_86, 0x188, true, {0x05, 0x22, 0x01, 0x08}},    {pc9801_118, 0x188, true, {0x05, 0x22, 0x01, 0x00}},
        {speak, 0x188, false, {0x05, 0x22, 0x01, 0x08}},       {spark, 0x588, false, {0xFF, 0x11, 0x00, 0x00}},
        {pc9801_26k_86, 0x88, true, {0x05, 0x22, 0x22, 0xFF}},
    };
    for (const auto& c : cases) {
        const TestMachine machine(with_board(c.board));
        const RegisterBank first{c.port}, second{static_cast<uint16_t>(c.port + 4)};
        if (c.extension) enable_opna_extension();
        second.write(0x10, 0x00);
        first.write({{5, 0x05}, {0x40, 0x11}, {0x41, 0x22}});
        // A braced list is evaluated from left to right, so the reads follow the order of the
        // columns. Reading 0x40 after 0x41 was written tells two kinds of answer apart: 0x22 is
        // the byte written last, 0x11 is what register 0x40 itself was given, as on spark at
        // 0x588.
        EXPECT_EQ((Bytes{first.read(5), first.read(0x40), first.read(0xFF), second.status()}), c.answers) << &c - cases;
    }
}

TEST(SoundBoards, MaskTheReadyFlagAndHideTheSecondBankWithoutTheExtension) {
    // The status of the second bank after the reset (which masks the flag) and after each write of its flag control
    // register; 0xFF without the extension.
    const struct {
        SoundBoardType board;
        bool extension;
        Bytes statuses;
    } cases[] = {
        {pc9801_86, true, {0x00, 0x00, 0x00, 0x08}},
        {pc9801_86, false, {0xFF, 0xFF, 0xFF, 0xFF}},
        {pc9801_118, false, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        const TestMachine machine(with_board(c.board));
        if (c.extension) enable_opna_extension();
        Bytes statuses{second_bank.status()};
        // 0x08 masks the flag and 0x80 leaves the mask as it was, so the status stays 0. In 0x04
        // bit 3 is clear, which unmasks the flag and lets 0x08 show.
        for (const uint8_t flags : {0x08, 0x80, 0x04}) {
            second_bank.write(0x10, flags);
            statuses.push_back(second_bank.status());
        }
        EXPECT_EQ(statuses, c.statuses) << &c - cases;
    }
}

TEST(OpnTimers, InterruptOnceWhenDue) {
    const struct {
        // Timer A counts up from ten bits, the upper eight in 0x24 and the lower two in 0x25: 6 *
        // 4 + 0 = 24 leaves 1000 steps of 18 us, and 249 * 4 + 3 = 999 leaves 25. Timer B counts
        // from eight bits in steps of 288 us, so 200 leaves 56.
        Writes start;
        int microseconds, flag;
    } cases[] = {
        {{{0x24, 6}, {0x25, 0}, {0x27, 0x15}}, 18 * 1000, 1},
        {{{0x25, 3}, {0x24, 249}, {0x27, 0x15}}, 18 * 25, 1},
        {{{0x26, 200}, {0x27, 0x2A}}, 288 * 56, 2},
    };
    for (const uint32_t base_clock : {base_clock_2mhz, base_clock_2_5mhz}) {
        EmulatorSettings chosen;
        chosen.base_clock = base_clock;
        TestMachine machine(chosen);
        for (const auto& c : cases) {
            // Widened before the product, since even 2 MHz times 18000 is 3.6e10 and does not fit
            // in 32 bits.
            const int64_t clocks = int64_t{config.cpu_clock} * c.microseconds / 1000000;
            first_bank.write(0x27, 0x30);
            first_bank.write(c.start);
            machine.pass_clocks(clocks / 2);
            first_bank.write(c.start);  // does not start it again
            // The due moment is bracketed: nothing 30 clocks before it, the interrupt at it. Had
            // the second write started the timer again, the interrupt would come half a period
            // later.
            machine.pass_clocks(clocks / 2 - 30);
            EXPECT_FALSE(take_irq(12));
            machine.pass_clocks(30);
            EXPECT_TRUE(take_irq(12));
            EXPECT_EQ(first_bank.status(), c.flag);
            // The flag has not been cleared, so two more periods bring no second interrupt.
            machine.pass_clocks(2 * clocks);
            EXPECT_FALSE(take_irq(12));
        }

        // 0x33 runs both timers without the bits 0x04 and 0x08, so overflows set no flag and raise
        // no interrupt.
        first_bank.write(0x27, 0x33);
        machine.pass_ms(100);
        EXPECT_FALSE(take_irq(12));
        EXPECT_EQ(first_bank.status(), 0);
    }
}

TEST(OpnTimers, GoOnRunningAcrossAStateSaveAndLoad) {
    // Timer A for 18 ms and timer B for 288 * 56 us, saved a third of the way through A.
    for (const SoundBoardType board : {pc9801_26k, pc9801_86, spark}) {
        TestMachine machine(with_board(board));
        const int64_t clocks_a = int64_t{config.cpu_clock} * 18 * 1000 / 1000000;
        const int64_t clocks_b = int64_t{config.cpu_clock} * 288 * 56 / 1000000;
        first_bank.write({{0x24, 6}, {0x25, 0}, {0x26, 200}, {0x27, 0x0F}});
        machine.pass_clocks(clocks_a / 3);
        const std::string path = machine.folder().path("timers");
        ASSERT_EQ(statefile_save(path.c_str()), 0);

        // Loaded into a machine that has since been reset with another board.
        machine.pass_clocks(clocks_a);
        // Both timers have run out by now, so the counts that go on after the load can only come
        // from the file.
        settings = with_board(board == spark ? pc9801_26k : spark);
        pccore_reset();
        ASSERT_EQ(statefile_load(path.c_str()), 0);
        // B has 16128 - 6000 = 10128 us left at the load, because the third of A that passed
        // before the save counts. The wait ends 30 clocks short of that.
        machine.pass_clocks(clocks_b - clocks_a / 3 - 30);
        EXPECT_FALSE(take_irq(12)) << static_cast<int>(board);
        machine.pass_clocks(60);
        EXPECT_TRUE(take_irq(12)) << static_cast<int>(board);
        EXPECT_EQ(first_bank.status(), 2) << static_cast<int>(board);
        // A is due 18000 - 16128 = 1872 us after B. The last wait ended 30 clocks past B, so
        // taking off 60 stops 30 clocks before A.
        machine.pass_clocks(clocks_a - clocks_b - 60);
        EXPECT_FALSE(take_irq(12)) << static_cast<int>(board);
        machine.pass_clocks(60);
        EXPECT_TRUE(take_irq(12)) << static_cast<int>(board);
        // B's flag was not cleared, so A's 1 joins its 2.
        EXPECT_EQ(first_bank.status(), 3) << static_cast<int>(board);
    }
}

TEST(OpnTimers, AreSharedByBothChipsOfThePairedBoard) {
    // Each chip has its own PSG, and one pair of timers that either can start and both show.
    TestMachine machine(with_board(pc9801_26k_86));
    const RegisterBank paired{0x88};
    paired.write(5, 0x0A);
    first_bank.write(5, 0x0B);
    EXPECT_EQ((Bytes{paired.read(5), first_bank.read(5), paired.read(14)}), (Bytes{0x0A, 0x0B, 0xFF}));
    paired.write({{0x26, 255}, {0x27, 0x0A}});
    machine.pass_ms(1);
    EXPECT_TRUE(take_irq(12));
    EXPECT_EQ((Bytes{paired.status(), first_bank.status()}), (Bytes{2, 2}));
    // 0x20 clears timer B's flag through the chip that did not start the timer, and the other must
    // show it too.
    first_bank.write(0x27, 0x20);
    EXPECT_EQ(paired.status(), 0);
}

TEST(OpnTimers, ShareTheirLineWithThePcm) {
    // A timer that may not interrupt still raises the line for a PCM interrupt that waits; stopping both timers
    // lowers it even so.
    TestMachine machine(with_board(pc9801_86));
    const int64_t clocks = int64_t{config.cpu_clock} * 288 * 56 / 1000000;
    pcm86.irq_pending = 1;
    first_bank.write({{0x26, 200}, {0x27, 0x02}});
    machine.pass_clocks(clocks - 30);
    // The request is looked at in the controller and not taken, so it still stands when the timers
    // are stopped and the last check can tell that it was withdrawn.
    EXPECT_FALSE(pic.slave.irr & irq_bit(Irq{12}));
    machine.pass_clocks(60);
    EXPECT_EQ(first_bank.status(), 0);
    EXPECT_TRUE(pic.slave.irr & irq_bit(Irq{12}));
    first_bank.write(0x27, 0x00);
    EXPECT_FALSE(take_irq(12));
}

TEST(Joystick, ShowsTheKeysThatStandForIt) {
    constexpr uint8_t key_z = 0x29, key_up = 0x3A;
    const struct {
        KeyMode mode;
        // Bit 6 selects the second stick, which is why joystick1 reads as 0xFF under 0xC0.
        uint8_t port_b;
        bool swap, rapid;
        // A pressed contact reads as 0: in 0xEE up is bit 0 and the first button bit 4, and
        // swapping the buttons moves the press to bit 5, giving 0xDE. With rapid fire the button
        // changes between readings, 0xFE and then 0xEE, so the two reads must stay in order.
        Bytes readings;
    } cases[] = {
        {KeyMode::joystick1, 0x80, false, false, {0xEE, 0xEE}}, {KeyMode::joystick1, 0xC0, false, false, {0xFF, 0xFF}},
        {KeyMode::joystick2, 0xC0, true, false, {0xDE, 0xDE}},  {KeyMode::joystick1, 0x80, false, true, {0xFE, 0xEE}},
        {KeyMode::keyboard, 0x80, false, false, {0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        const TestMachine machine;
        settings.key_mode = c.mode;
        settings.joystick_swap = c.swap;
        settings.joystick_rapid = c.rapid;
        keystat_host_key(key_z);
        keystat_host_key(key_up);
        first_bank.write(15, c.port_b);
        EXPECT_EQ((Bytes{first_bank.read(14), first_bank.read(14)}), c.readings) << &c - cases;
    }
}

TEST(Rhythm, PlaysTheUsersSamples) {
    const TempFolder folder;
    folder.write("2608_sd.wav", pcm_wav(32000, sine_wave(32000, 500, 8000, 3200)));
    folder.write("2608_top.wav", "not a sample");
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(pc9801_86, rate), &folder);
        // Bit 1 stands for the good sample; the file that is no wave is passed over and sets no
        // bit.
        EXPECT_EQ(rhythm_loaded_mask(), 0b10U);
        const auto strike = [&](Writes writes) {
            first_bank.write(writes);
            return listen(machine, 150);
        };
        EXPECT_EQ(sides(strike({{0x11, 63}, {0x19, 0xDF}, {0x10, 0x02}})), "");

        enable_opna_extension();
        // 0x5F is the right side at the highest level, 31. 0x3F strikes all six instruments, but
        // only the one with a sample is heard.
        const Recording loud = strike({{0x11, 63}, {0x19, 0x5F}, {0x10, 0x3F}});
        EXPECT_EQ(sides(loud), "R");
        EXPECT_NEAR(loud.right.between(0, 95).pitch(), 500, 5);
        EXPECT_NEAR(loud.right.peak(), 4000, 80);
        EXPECT_TRUE(loud.right.between(102, 150).is_silent());

        // 20 steps down, between the two levels.
        EXPECT_NEAR(strike({{0x11, 53}, {0x19, 0x95}, {0x10, 0x02}}).left.peak(), 4000 / std::pow(2, 1.5), 40);
        EXPECT_EQ(sides(strike({{0x10, 0x02}, {0x10, 0x82}})), "");
        first_bank.write(0x10, 0x02);
        // Writing 0 here takes the extension away, and the drum struck just before has to fall
        // silent with it.
        ioport_out8(0xA460, 0);
        EXPECT_EQ(sides(listen(machine, 20)), "");
    }
}

// Notes fill the channels in turn from channel 0. Bit 7 going low in the first write starts the
// sequence over, so it stays high afterwards, while a pulse on bit 6 hands over each note.
void send_notes(std::initializer_list<int> notes) {
    out_all({{0x8C, 0x00}, {0x8C, 0x80}});
    for (const int note : notes) out_all({{0x8C, 0x80 | note}, {0x8C, 0xC0}, {0x8C, 0x80}});
}

TEST(Board14, PlaysItsNotesOnTheirSides) {
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(pc9801_14, rate));
        // The high digit is the octave and the low one the semitone, counted from 1. On channel 0
        // 0x01 is 440 Hz, and on channel 1 0x14 is an octave and three semitones above that: 440 *
        // 2 * 2^(3/12) = 1046.5. 0x0D lies past the twelve semitones and is silent.
        send_notes({0x01, 0x14, 0x11, 0x0D, 0x00, 0x21});
        const auto hear = [&](int channel) {
            ioport_out8(0x188, 1 << channel);
            return listen(machine, 200);
        };
        EXPECT_NEAR(hear(0).left.pitch(), 440, 4.4);
        EXPECT_NEAR(hear(1).right.pitch(), 1046.5, 10);
        EXPECT_EQ(sides(hear(2)), "L");
        EXPECT_EQ(sides(hear(3)), "");
        EXPECT_EQ(sides(hear(5)), "R");

        // The default levels of the octaves are 8, 6, 3 and 12.
        const Track organ = hear(2).left;
        EXPECT_NEAR(organ.amplitude_at(110) / organ.amplitude_at(220), 12 / 3.0, 0.3);
    }
}

TEST(Board14, SoundsAgainFromItsRecord) {
    TestMachine machine(with_board(pc9801_14));
    send_notes({0x01});
    ioport_out8(0x188, 1);
    const Board14State saved = board14;
    pccore_reset();
    board14 = saved;
    // The reset stopped the note and the assignment only put the record back; the sound is rebuilt
    // from it here, so this call has to come after.
    board14_restore();
    EXPECT_NEAR(listen(machine, 100).left.pitch(), 440, 4.4);
}

TEST(BoardTimers, CountAtTheirOwnClock) {
    const struct {
        SoundBoardType board;
        uint16_t count_port;
        uint8_t irq;
        // Counts of the board's own clock in 10 ms: 2496 means 249.6 kHz and 19968 means 1.9968
        // MHz, whichever base clock the machine has.
        uint16_t ten_ms;
    } cases[] = {{pc9801_14, 0x18C, 12, 2496}, {SoundBoardType::amd98, 0xDC, 13, 19968}};
    for (const auto& c : cases) {
        for (const uint32_t base_clock : {base_clock_2mhz, base_clock_2_5mhz}) {
            EmulatorSettings chosen = with_board(c.board);
            chosen.base_clock = base_clock;
            TestMachine machine(chosen);
            // 0x34 makes the counter repeat and take its low byte first: 2496 is 0x09C0, sent as
            // 0xC0 and then 0x09.
            out_all({{c.count_port + 2, 0x34}, {c.count_port, c.ten_ms}, {c.count_port, c.ten_ms >> 8}});
            int interrupts = 0;
            // The 100th period ends at 1000 ms. The 5 ms beyond it keep the total from hanging on
            // the last clock and leave the counter half way, near 1248 of 2496.
            for (int ms = 0; ms < 1005; ++ms) {
                machine.pass_ms(1);
                interrupts += take_irq(c.irq);
            }
            EXPECT_EQ(interrupts, 100);
            if (c.board != pc9801_14) continue;
            // The low byte comes first and needs its own statement, because the order in which
            // function arguments are evaluated is not fixed.
            const uint8_t low = ioport_in8(c.count_port);
            EXPECT_NEAR(make_word(low, ioport_in8(c.count_port)), c.ten_ms / 2.0, 60);
        }
    }
}

TEST(Amd98, ReachesThreePsgsAndItsDrums) {
    constexpr RegisterBank first{0xD8}, second{0xD9};
    // The third chip is reached through the other two. Register 15 of the first carries the byte,
    // and register 15 of the second strobes it: 0x43 then 0x42 hands it over as a register number,
    // 0x41 then 0x40 as the value. The number has to go first.
    const auto third = [&](int reg, int value) {
        first.write(15, reg);
        second.write({{15, 0x43}, {15, 0x42}});
        first.write(15, value);
        second.write({{15, 0x41}, {15, 0x40}});
    };
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::amd98, rate));
        for (const auto& [drum, hertz] : {std::pair{0, 49.6}, {1, 169.0}, {2, 208.0}, {3, 172.6}}) {
            third(15, 1 << drum);
            const Track heard = listen(machine, 700).left;
            EXPECT_NEAR(heard.between(0, 70).pitch(), hertz, hertz / 50) << drum;
            EXPECT_LT(heard.between(100, 150).peak(), heard.peak() / 2);
            EXPECT_TRUE(heard.between(600, 700).is_silent());
        }

        first.play_square(250);
        EXPECT_EQ(sides(listen(machine, 20)), "R");
        EXPECT_EQ(first.read(0), 250);
        // Each chip is silenced before the next one plays, or its side would be added to the
        // answer.
        first.write(8, 0);
        // A clear bit in register 7 switches a tone on: 0xBD leaves tone B alone, and 0xBB below
        // leaves tone C.
        second.write({{2, 100}, {7, 0xBD}, {9, 15}});
        EXPECT_EQ(sides(listen(machine, 20)), "LR");
        second.write(9, 0);
        for (const auto& [reg, value] : Writes{{4, 125}, {7, 0xBB}, {10, 15}}) third(reg, value);
        const Recording heard = listen(machine, 100);
        EXPECT_EQ(sides(heard), "L");
        EXPECT_NEAR(heard.left.pitch(), 1000, 10);
    }
}

// The sanitizers judge the rest.
TEST(SoundBoards, StayValidWhateverIsWrittenToThem) {
    for (const SoundBoardType board : all_boards) {
        for (const uint16_t rate : {11025, 44100, 48000}) {
            EmulatorSettings chosen = with_board(board, rate);
            chosen.fm_volume = chosen.psg_volume = chosen.adpcm_volume = chosen.pcm_volume = 255;
            chosen.latency_ms = 100;
            TestMachine machine(chosen);
            headless.printer_dac = true;
            machine.load(port_script(random_sound_script(rate, 6000)));
            for (int frame = 0; frame < 20; ++frame) {
                machine.run_frames(1);
                // Output is drawn only after frames 7 and 15, so the chips also run for long
                // stretches while nobody takes their sound.
                if (frame % 8 == 7) pull_block();
                ASSERT_TRUE(is_valid(fmboard) && is_valid(opn_timer) && is_valid(board14) && is_valid(beeper));
                ASSERT_TRUE(is_valid(adpcmb));
                ASSERT_TRUE(is_valid(pcm86));
                ASSERT_TRUE(is_valid(cs4231));
            }
        }
    }
}

}  // namespace
}  // namespace ovx
