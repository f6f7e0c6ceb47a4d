// The three units that play a guest's samples: ADPCM-B, the PCM of the PC-9801-86, and the CS4231.
#include <algorithm>

#include <gtest/gtest.h>

#include "machine/frame.h"
#include "pccore/pccore.h"
#include "support/headless/listener.h"
#include "support/sound_driver.h"
#include "support/wav_file.h"

namespace ovx {
namespace {

using enum SoundBoardType;

// Whether anything takes the stream's samples must make no difference to the guest. Nothing plays a rate that is not
// one of the three.
enum class Output { heard, full, missing, unplayable };
// Tests that loop over these four hold each to the same times and status values, so the guest's
// timing may not hang on the output.
constexpr Output every_output[] = {Output::heard, Output::full, Output::missing, Output::unplayable};

// Call this before the board is programmed, because two of the cases end in pccore_reset(). For
// `full`, half a second passes with no block taken, which leaves more sound due than a block
// holds.
void set_output(TestMachine& machine, Output output) {
    if (output == Output::full) machine.pass_ms(500);
    if (output == Output::missing || output == Output::unplayable) {
        headless.has_wave_output = output != Output::missing;
        if (output == Output::unplayable) settings.sample_rate = 48000;
        sound_rebuild_requested = true;
        pccore_reset();
    }
    // Brings the sound up to the present clock, so that time passed here is not counted against
    // what the test starts next.
    sound_sync();
}

// Returns the milliseconds until `done` holds.
int time_until(TestMachine& machine, const std::function<bool()>& done) {
    // `done` is asked before the first step, so 0 means it held already. After 2000 steps it is
    // not asked again, so 2000 stands for "never", and several tests expect just that.
    int ms = 0;
    for (; ms < 2000 && !done(); ++ms) {
        machine.pass_ms(1);
        sound_sync();
    }
    return ms;
}

// ---- ADPCM-B

Bytes encode_adpcm(const std::vector<int16_t>& samples) {
    // Follows the decoder's own state, so that errors do not add up: each code moves `value` by (2
    // * size + 1) / 8 of a step, then the step is scaled by growth / 64. From 0, a sample of 100
    // gives size 400 / 127 = 3, a move of 111, and a step of 113 that is raised to the minimum of
    // 127. The number of samples must be even, as two share a byte.
    constexpr double growth[] = {57, 57, 57, 57, 77, 102, 128, 153};
    Bytes codes(samples.size() / 2);
    double value = 0, step = 127;
    for (size_t i = 0; i < samples.size(); ++i) {
        const int size = std::min(7, static_cast<int>(4 * std::abs(samples[i] - value) / step));
        const bool down = samples[i] < value;
        value += (down ? -1 : 1) * std::floor((2 * size + 1) * step / 8);
        step = std::clamp(std::floor(step * growth[size] / 64), 127.0, 24000.0);
        // Bit 3 is the sign, and the earlier sample of a pair goes in the high four bits.
        codes[i / 2] |= (size | down << 3) << (i % 2 ? 0 : 4);
    }
    return codes;
}

// Addresses count in 4 bytes of 8-bit memory, and in 32 bytes of 1-bit memory.
void upload_adpcm(const Bytes& codes, int control2) {
    // The stop address is inclusive, hence the - 1. With 800 bytes in 8-bit memory there are 200
    // units, from 0x120 to 0x1E7. The size should be a multiple of 4 or 32, since a remainder is
    // cut off.
    const int start = 0x120, stop = start + static_cast<int>(codes.size()) / (control2 & 2 ? 4 : 32) - 1;
    second_bank.write({{0x10, 0x00}, {0x00, 0x60}, {0x01, control2}, {0x0B, 0xFF}});
    second_bank.write({{0x02, start}, {0x03, start >> 8}, {0x04, stop}, {0x05, stop >> 8}});
    for (const uint8_t code : codes) second_bank.write(0x08, code);
    // Ends the memory write, clears the flags it raised and sets the start again, so that play or
    // read-back begins at the first byte.
    second_bank.write({{0x00, 0x01}, {0x10, 0x80}, {0x02, start}});
}

void play_adpcm(int sample_rate, int control1) {
    // The step is a 16-bit fraction of the chip's 55466 Hz: 16000 Hz gives 18904, or 0x49D8, of
    // which register 0x09 takes the low byte and 0x0A the high one.
    const int delta_n = sample_rate * 65536.0 / 55466;
    second_bank.write({{0x09, delta_n}, {0x0A, delta_n >> 8}, {0x00, control1}});
}

TEST(Adpcm, PlaysFromEitherKindOfMemoryAtEveryRate) {
    for (const uint16_t rate : output_rates) {
        // The second value chooses both memory and side: 0x82 is 8-bit memory heard on the left,
        // 0x40 is 1-bit memory heard on the right.
        for (const auto& [sample_rate, control2] : {std::pair{8000, 0x82}, {32000, 0x40}}) {
            TestMachine machine(with_board(speak, rate));
            // A fifth of the sample rate is 200 ms of sound, so the windows below end shortly
            // before that point and begin again shortly after it.
            upload_adpcm(encode_adpcm(sine_wave(sample_rate, 500, 8000, sample_rate / 5)), control2);
            play_adpcm(sample_rate, 0xA0);
            const Recording heard = listen(machine, 250);
            const auto& [side, other] =
                control2 & 0x80 ? std::pair{heard.left, heard.right} : std::pair{heard.right, heard.left};
            EXPECT_NEAR(side.between(10, 190).pitch(), 500, 5) << rate << ' ' << sample_rate;
            EXPECT_NEAR(side.between(10, 190).rms(), 0.75 * 8000 / std::sqrt(2), 250);
            EXPECT_TRUE(side.between(204, 250).is_silent());
            EXPECT_TRUE(other.is_silent());
        }
    }
}

TEST(Adpcm, ReportsItsEndWhenDueUnlessItRepeats) {
    for (const Output output : every_output) {
        TestMachine machine(with_board(pc9801_86_adpcm));
        set_output(machine, output);
        enable_opna_extension();
        upload_adpcm(Bytes(800, 0x19), 0xC2);
        play_adpcm(16000, 0xA0);
        EXPECT_EQ(second_bank.status(), 0x28);
        // 800 bytes hold 1600 samples, which last 100 ms at 16000 Hz. At the end the busy bit 0x20
        // goes out and the end flag 0x04 comes up beside 0x08.
        EXPECT_NEAR(time_until(machine, [] { return second_bank.status() == 0x0C; }), 100, 2);

        // The end flag must be cleared first, or the status could not return to 0x28. 0xB0 is the
        // earlier 0xA0 with the repeat bit 0x10.
        second_bank.write({{0x10, 0x80}, {0x00, 0xB0}});
        EXPECT_EQ(time_until(machine, [] { return second_bank.status() != 0x28; }), 2000);
        // Stops the unit and masks the flag 0x08, which leaves nothing set in the status.
        second_bank.write({{0x00, 0x01}, {0x10, 0x08}});
        EXPECT_EQ(second_bank.status(), 0x00);
    }
}

TEST(Adpcm, MemoryReadsBackTwoBytesLate) {
    for (const int control2 : {0x00, 0x02}) {
        const TestMachine machine(with_board(speak));
        Bytes written(64), read;
        // Gives 8, 43, 218, 69 and so on. Neighbours differ, so a read that is one byte early or
        // late cannot pass.
        std::ranges::generate(written, [byte = 1U]() mutable { return low_byte(byte = byte * 5 + 3); });
        upload_adpcm(written, control2);
        second_bank.write(0x00, 0x20);
        // The first two reads give bytes that are not part of the data, so two more than were
        // written are needed to reach the last one.
        for (size_t i = 0; i < written.size() + 2; ++i) read.push_back(second_bank.read(0x08));
        EXPECT_EQ(Bytes(read.begin() + 2, read.end()), written);
        EXPECT_EQ(first_bank.status(), 0x0C);
    }
}

// ---- PC-9801-86

// 500 Hz, and on the right of a stereo pair 800 Hz, with the high byte first.
Bytes pcm_frames(double rate, int count, int sample_bytes, int channels, uint8_t bias = 0) {
    // Both waves are made even for one channel, where `i % channels` stays 0 and picks only the
    // first. A bias of 128 turns signed bytes into unsigned ones, with silence at 128.
    const std::vector<int16_t> waves[] = {sine_wave(rate, 500, 16000, count), sine_wave(rate, 800, 16000, count)};
    Bytes bytes;
    for (int i = 0; i < count * channels; ++i) {
        bytes.push_back(high_byte(waves[i % channels][i / channels]) + bias);
        if (sample_bytes == 2) bytes.push_back(low_byte(waves[i % channels][i / channels]));
    }
    return bytes;
}

void fill_fifo(const Bytes& bytes) {
    for (const uint8_t byte : bytes) ioport_out8(0xA46C, byte);
}

void expect_tone(const Track& track, double hertz, double amplitude) {
    // A pitch of 0 asks for silence, and any other pitch asks for sound, so one comparison checks
    // both.
    EXPECT_EQ(track.is_silent(), hertz == 0);
    if (hertz == 0) return;
    EXPECT_NEAR(track.pitch(), hertz, hertz / 100);
    EXPECT_NEAR(track.rms(), amplitude / std::sqrt(2), amplitude / 10);
}

TEST(Pcm86, PlaysEveryFormatAndRate) {
    // The first case is what the unit has after a reset, so it changes no rate.
    const struct {
        // A case's place in the list is its rate code, so the order matters. In the format, 0x40
        // means one byte a sample, 0x20 the left side and 0x10 the right. The last case has
        // neither side, yet its FIFO must still run empty.
        double rate;
        int format, left, right;
    } cases[] = {{44100, 0x32, 500, 800}, {33075, 0x22, 500, 0},   {22050, 0x12, 0, 500},     {16537.5, 0x72, 500, 800},
                 {11025, 0x62, 500, 0},   {8268.75, 0x52, 0, 500}, {5501.25, 0x32, 500, 800}, {4134.375, 0x42, 0, 0}};
    for (const uint16_t rate : output_rates) {
        for (int index = 0; const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << rate << ' ' << c.rate);
            TestMachine machine(with_board(pc9801_86, rate));
            out_all({{0xA466, 0xA0}, {0xA468, index}, {0xA46A, c.format}});
            fill_fifo(pcm_frames(c.rate, c.rate / 10, c.format & 0x40 ? 1 : 2, c.left && c.right ? 2 : 1));
            // Bit 0x80 starts play once the FIFO is filled. The index moves on only here, after
            // its last use for this case.
            ioport_out8(0xA468, 0x80 | index++);
            const Recording heard = listen(machine, 120);
            expect_tone(heard.left.between(2, 98), c.left, 15000);
            expect_tone(heard.right.between(2, 98), c.right, 15000);
            EXPECT_TRUE(heard.left.between(103, 120).is_silent());
            // Of the two top bits, 0x40 says that the FIFO is empty and 0x80 that it is full.
            EXPECT_EQ(ioport_in8(0xA466) & 0xC0, 0x40);
        }
    }
}

TEST(Pcm86, InterruptsWhenTheFifoFallsToItsThreshold) {
    for (const Output output : every_output) {
        TestMachine machine;
        set_output(machine, output);
        // With bit 0x20 of 0xA468 set, 0xA46A takes the threshold and not the format: 31 means (31
        // + 1) * 128 = 4096 bytes.
        out_all({{0xA468, 0x34}, {0xA46A, 31}});  // 11025 Hz, and 1024 frames of 4 bytes
        fill_fifo(Bytes(40000));
        EXPECT_EQ(ioport_in8(0xA466) & 0xC0, 0x80);
        // Raising and dropping bit 0x08 empties the FIFO.
        out_all({{0xA468, 0x3C}, {0xA468, 0x34}});
        EXPECT_EQ(ioport_in8(0xA466) & 0xC0, 0x40);

        // Fills exactly to the threshold, so what each round adds is what must play before the
        // interrupt: 441 frames at 11025 Hz are 40 ms.
        fill_fifo(Bytes(4096));
        for (int round = 0; round < 5; ++round) {
            fill_fifo(Bytes(4 * 441));
            // Writing bit 0x10 as 0 takes back the last interrupt, and writing it as 1 allows the
            // next. On reading, the same bit tells whether one has occurred.
            out_all({{0xA468, 0xA4}, {0xA468, 0xB4}});
            EXPECT_EQ(ioport_in8(0xA468), 0xA4);
            EXPECT_NEAR(time_until(machine, [] { return take_irq(12); }), 40, 1) << round;
            EXPECT_EQ(ioport_in8(0xA468), 0xB4);
        }
    }
}

TEST(Pcm86, PollingDoesNotHurryTheFifo) {
    TestMachine machine;
    // After a reset the unit plays 44100 frames a second of 4 bytes each, so 4410 frames are 100
    // ms.
    fill_fifo(Bytes(4 * 4410));
    ioport_out8(0xA468, 0x80);
    const uint32_t start = cpu.clock();
    int ticks = 0;
    for (uint8_t status = 0, before = 0; !(status & 0x40); before = status) {
        machine.pass_clocks(20);
        status = ioport_in8(0xA466);
        // Bit 0 goes up and down once a frame. Masking with the previous status counts only its
        // rises, however often it is polled in between.
        ticks += status & ~before & 1;
    }
    EXPECT_NEAR(cpu.clock() - start, config.cpu_clock / 10.0, config.cpu_clock / 1000.0);
    EXPECT_NEAR(ticks, 4410, 44);
}

TEST(Pcm86, WhatTheWaveThreadPlaysInterruptsOnlyAtTheNextSync) {
    TestMachine machine;
    ioport_out8(0xA468, 0x30);
    fill_fifo(Bytes(4000));
    ioport_out8(0xA468, 0xB0);
    // One block is 250 ms, while 1000 frames at 44100 Hz last about 23 ms, so the FIFO passes its
    // threshold inside this call, before the guest's clock has moved.
    pull_block();
    EXPECT_FALSE(take_irq(12));
    EXPECT_EQ(time_until(machine, [] { return take_irq(12); }), 1);
}

// ---- CS4231

void write_codec(int reg, int value, int window = 0xF40) { out_all({{window + 4, reg}, {window + 5, value}}); }

void start_dma(int channel, const Bytes& bytes) {
    std::ranges::copy(bytes, &guest_memory[0x20000]);
    // The bank ports are not in channel order: channels 1, 2 and 3 have 0x21, 0x23 and 0x25, and
    // channel 0 has 0x27.
    const int address = 1 + 4 * channel, count = address + 2, bank = 0x21 + 2 * ((channel + 3) % 4);
    const auto size = static_cast<int>(bytes.size());
    // The write to 0x19 makes the controller take the low byte first in the pairs that follow.
    // Bank 2 with address 0 is 0x20000, where the bytes were copied.
    out_all({{0x19, 0}, {address, 0}, {address, 0}, {bank, 2}, {count, size}, {count, size >> 8}});
    // Unmasking the channel comes last, when its mode, address and count are set.
    out_all({{0x17, 0x48 | channel}, {0x15, channel}});
}

TEST(Cs4231, PlaysItsFormatsByDma) {
    // The first case is what the codec has after a reset.
    const struct {
        int format, rate, left, right;
    } cases[] = {{0x00, 8000, 500, 500},
                 {0x13, 11025, 500, 800},
                 {0xCB, 44100, 500, 500},
                 {0xDA, 64000, 500, 800},
                 {0x4B, 44100, 0, 0}};
    for (const uint16_t rate : output_rates) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << rate << ' ' << c.rate);
            TestMachine machine(with_board(pc9801_118, rate));
            const bool words = c.format & 0x40;
            // Format bit 0x40 means 16-bit words and 0x10 stereo. Bytes are unsigned here, hence
            // the bias of 128.
            start_dma(1, pcm_frames(c.rate, c.rate / 10, words ? 2 : 1, c.format & 0x10 ? 2 : 1, words ? 0 : 128));
            write_codec(8, c.format);
            write_codec(9, 0x05);
            const Recording heard = listen(machine, 120);
            expect_tone(heard.left.between(3, 98), c.left, 16000);
            expect_tone(heard.right.between(3, 98), c.right, 16000);
            EXPECT_TRUE(heard.left.between(104, 120).is_silent());
        }
    }
}

TEST(Cs4231, InterruptsOnTheChosenLinesAtTheEndOfATransfer) {
    for (const Output output : every_output) {
        TestMachine machine(with_board(pc9801_118));
        set_output(machine, output);
        ioport_out8(0xF40, 0x19);  // IRQ 10, channel 0
        // At 8000 bytes a second, 1312 bytes sound for 164 ms, but the transfer ends after 100 ms,
        // when the last 512 have been fetched and not yet played.
        start_dma(0, Bytes(512 + 800));
        write_codec(10, 0x02);
        write_codec(9, 0x05);
        EXPECT_NEAR(time_until(machine, [] { return take_irq(10); }), 100, 2);
        EXPECT_EQ(ioport_in8(0xF46), 1);
        ioport_out8(0xF46, 0);
        // Once the status is cleared, neither the line nor the status may come back, as the
        // transfer is not repeated.
        EXPECT_EQ(time_until(machine, [] { return take_irq(10) || ioport_in8(0xF46); }), 2000);
    }
}

TEST(Cs4231, WindowMovesAndTakesProgrammedData) {
    TestMachine machine(with_board(pc9801_118));
    // 0x30 and 0x05 are the low and high byte of the new base, 0x530. The old window then reads
    // 0xFF, as port 0xFFFF does.
    out_all({{0xC24, 0x20}, {0xC2B, 0x30}, {0xC2D, 0x05}, {0xC24, 0x24}, {0xC2B, 0x77}});
    EXPECT_EQ((Bytes{ioport_in8(0xF43), ioport_in8(0x533), ioport_in8(0xC2B), ioport_in8(0xC24), ioport_in8(0xFFFF)}),
              (Bytes{0xFF, 0x04, 0x88, 0xA4, 0xFF}));

    write_codec(9, 0x40, 0x530);
    // 600 bytes would last 75 ms, but the tone ends at 64 ms, which is 512 bytes: what is written
    // beyond that before play starts is lost.
    for (const uint8_t byte : pcm_frames(8000, 600, 1, 1, 128)) ioport_out8(0x537, byte);
    write_codec(9, 0x41, 0x530);
    const Track heard = listen(machine, 80).left;
    expect_tone(heard.between(0, 63), 500, 16000);
    EXPECT_TRUE(heard.between(65, 80).is_silent());
}

}  // namespace
}  // namespace ovx
