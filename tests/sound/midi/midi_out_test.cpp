/*
 * Tests the software synthesiser behind the MIDI interface, from single bytes to the notes that
 * come out. The fixture writes two small patches and a configuration, starts a machine on them and
 * puts the interface into UART mode. Most tests then hand bytes straight to mpu98_device, whose
 * parser keeps a running status and any unfinished message between calls, and tell the programs
 * apart by listening for 441 or 882 Hz. After pccore_reset the mode has to be entered again before
 * notes are sent.
 */
#include "sound/midi/midi_out.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "machine/frame.h"
#include "pccore/pccore.h"
#include "sound/midi/mpu98.h"
#include "sound/stream.h"
#include "support/headless/listener.h"
#include "support/patch_file.h"

namespace ovx {
namespace {

constexpr uint32_t rate = 22050;
constexpr uint16_t data_port = 0xE0D0, command_port = 0xE0D2;

class MidiOut : public testing::Test {
protected:
    // Program 0 plays note 69 at 441 Hz, and program 6 an octave higher.
    void SetUp() override {
        PatchSample high = looped_sine();
        // With its root halved the same wave counts as recorded an octave lower, so it is played
        // twice as fast for the same note.
        high.root /= 2;
        folder.write("low.pat", patch_file({looped_sine()}));
        folder.write("high.pat", patch_file({high}));
        switch_on("bank 0\n0 low\n6 high");
        enter_uart_mode();
    }

    // The configuration is read when the machine starts, so it is written first. Replacing a
    // machine destroys the old one before the new one is built. Board and beeper are off, which
    // leaves the synthesiser alone in the recording.
    void switch_on(const std::string& configuration) {
        folder.write("timidity.cfg", configuration);
        EmulatorSettings chosen;
        chosen.sample_rate = rate;
        chosen.sound_board = SoundBoardType::none;
        chosen.beep_volume = 0;
        machine.emplace(chosen, &folder);
    }

    static void enter_uart_mode() { ioport_out8(command_port, 0x3F); }

    // Returns what the device made of each byte.
    static std::vector<uint32_t> send(const Bytes& bytes) {
        std::vector<uint32_t> results;
        for (const uint8_t byte : bytes) results.push_back(mpu98_device->write(*mpu98_device, byte));
        return results;
    }

    bool sounds(double hertz) { return listen(*machine, 100).left.amplitude_at(hertz) > 1000; }

    static PortDeviceBlob save() {
        PortDeviceBlob blob;
        EXPECT_TRUE(mpu98_device->message(*mpu98_device, PortMessage::save, &blob));
        return blob;
    }

    static bool restore(PortDeviceBlob blob) {
        return mpu98_device->message(*mpu98_device, PortMessage::restore, &blob);
    }

    // Declared before the machine, so the folder is still there while the machine is being
    // destroyed.
    TempFolder folder;
    std::optional<TestMachine> machine;
};

// A result is the length of the message that the byte completes, or 0 while more is wanted. The
// rows run on one device: in 0x90, 60, 0xF8, 64 the clock byte answers 1 at once and the note
// still ends with 3.
TEST_F(MidiOut, FindsWhereMessagesEnd) {
    const struct {
        Bytes bytes;
        std::vector<uint32_t> results;
    } steps[] = {
        {{60, 0}, {0, 3}},
        {{0x90, 60, 0xF8, 64, 60, 0}, {0, 0, 1, 3, 0, 3}},
        {{0xC0, 5, 6, 0xD0, 1, 2}, {0, 2, 2, 0, 2, 2}},
        {{0xF0, 1, 0x90, 0xF7, 0xF7}, {0, 0, 0, 4, 1}},
        {{0xF1, 1, 0xF1, 0x7E, 0xF7}, {0, 2, 0, 0, 3}},
        {{0xF2, 1, 2, 0xF3, 1, 0xF6, 0xF4, 0xFD}, {0, 0, 3, 0, 2, 1, 1, 1}},
    };
    for (const auto& step : steps) EXPECT_EQ(send(step.bytes), step.results);

    // 1024 bytes are the most an exclusive may have. With one more it is given up, and its 0xF7
    // counts as a message of its own.
    for (const auto& [length, result] : {std::pair{1024u, 1024u}, {1025u, 1u}}) {
        Bytes exclusive(length);
        exclusive.front() = 0xF0;
        exclusive.back() = 0xF7;
        EXPECT_EQ(send(exclusive).back(), result);
    }
}

// The bytes after the part of a dump that does not fit are still the dump's, not notes under the running status.
TEST_F(MidiOut, TheRestOfATooLongDumpPlaysNoNotes) {
    Bytes dump(1100, 69);
    // Even places hold 69 and odd ones 127, so data that leaked out of the dump would be read as
    // loud notes under the running 0x90. That status has to survive the dump, as the two bytes
    // sent after it show.
    for (size_t i = 1; i < dump.size(); i += 2) dump[i] = 127;
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    send({0x90, 69, 0});
    const std::vector<uint32_t> results = send(dump);
    EXPECT_EQ(std::ranges::count_if(results, [](uint32_t result) { return result > 1; }), 0);
    EXPECT_EQ(send({69, 127}), (std::vector<uint32_t>{0, 3}));
    EXPECT_TRUE(sounds(441));
}

TEST_F(MidiOut, ANoteIsHeardFromTheMomentOfItsLastByte) {
    machine->pass_ms(100);
    for (const uint8_t byte : {0xC0, 0x05, 0x06, 0x90, 69, 127}) ioport_out8(data_port, byte);
    const std::vector<WaveFrame> block = pull_block();
    // The writes take no emulated time, so the sound starts 100 ms into the block, at frame 2205.
    EXPECT_NEAR(std::ranges::find_if(block, [](WaveFrame frame) { return frame.left != 0; }) - block.begin(),
                rate / 10.0, 3);
    EXPECT_TRUE(sounds(882));
}

TEST_F(MidiOut, PanicSilencesAndRestoresTheDefaults) {
    send({0xC0, 6, 0x90, 69, 127});
    mpu98_device_reset();
    EXPECT_FALSE(sounds(882));
    send({0x90, 69, 127});
    EXPECT_TRUE(sounds(441));

    // A guest that stopped in mid-exclusive and starts again is heard at once.
    send({0xF0, 0x41, 0x10});
    mpu98_device_reset();
    EXPECT_EQ(send({0x90, 69, 127}), (std::vector<uint32_t>{0, 0, 3}));
}

TEST_F(MidiOut, KeepsItsChannelsForTheStateFile) {
    send({0xC1, 6, 0xD1, 9, 0xE1, 1, 2, 0xB1, 0, 3, 74, 4, 2, 5, 0xB2, 64, 127, 123, 0});
    const PortDeviceBlob blob = save();
    EXPECT_EQ(blob.head.size, 528u);
    EXPECT_EQ(blob.head.tag, 0x4944494Du);
    // A channel has 32 bytes, and 0xFF marks what was never set. Channel 1 starts at 32 with
    // program, pressure and the two bend bytes, then controllers 2 and 0; controller 74 is at
    // offset 22.
    Bytes expected(512, 0xFF);
    std::ranges::copy(Bytes{6, 9, 1, 2, 5, 3}, &expected[32]);
    expected[32 + 22] = 4;
    std::ranges::copy(Bytes{0, 0, 0x40, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 127, 0, 0, 0, 0}, &expected[64 + 1]);
    EXPECT_EQ(blob.payload, expected);
}

TEST_F(MidiOut, ReplaysOnlyABlobOfItsOwn) {
    send({0xC0, 6, 0xE0, 0, 0});
    const PortDeviceBlob blob = save();
    pccore_reset();
    enter_uart_mode();

    PortDeviceBlob foreign = blob, cut = blob;
    foreign.head.tag ^= 1;
    cut.payload.pop_back();
    EXPECT_FALSE(restore(foreign) || restore(cut));
    send({0x90, 69, 127});
    EXPECT_TRUE(sounds(441));

    EXPECT_TRUE(restore(blob));
    // The blob brings back program 6 and a bend of 0, the lowest, which is two semitones down.
    // Note 71 therefore sounds as 69, at 882 Hz.
    send({0x90, 71, 127});
    EXPECT_TRUE(sounds(882));
}

TEST_F(MidiOut, FollowsTheOutputRate) {
    settings.sample_rate = 44100;
    sound_rebuild_requested = true;
    pccore_reset();
    enter_uart_mode();
    send({0x90, 69, 127});
    EXPECT_NEAR(listen(*machine, 100).left.pitch(), 441, 0.5);
}

// The wave thread may be rendering the engine at that moment, so the message has to wait for it.
TEST_F(MidiOut, AnExclusiveWaitsForTheStreamLock) {
    send({0x90, 69, 127, 0xF0, 0x7E, 0x7F, 0x09, 0x01});
    std::atomic<bool> taken = false;
    // Declared outside the block so that it is joined after the lock is released; a join under the
    // lock would never return.
    std::thread guest;
    {
        const SoundLock wave_thread;
        guest = std::thread([&] {
            send({0xF7});
            taken = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(taken);
    }
    guest.join();
    EXPECT_FALSE(sounds(441));
}

TEST_F(MidiOut, RecoversFromAnyBytes) {
    std::mt19937 random(1);
    for (int i = 0; i < 100'000; ++i) {
        send({static_cast<uint8_t>(random())});
        if (i % 5000 == 0) pull_block();
    }
    // The 0xF7s close whatever message the random bytes left open, and the exclusive puts the
    // defaults back, so the note is heard with program 0.
    send({0xF7, 0xF7, 0xF7, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 69, 127});
    EXPECT_TRUE(sounds(441));
}

TEST_F(MidiOut, AGuestsSongIsHeardOnRealInstruments) {
    if (!std::filesystem::exists(freepats_config)) GTEST_SKIP() << "freepats is not installed";
    switch_on("source " + freepats_config);
    machine->load(guest_program("midi_song"));
    const Track heard = listen_to_guest(*machine, 2000).left;
    EXPECT_TRUE(machine->run_to_halt(0));

    const auto strength = [&](double ms, double hertz) { return heard.between(ms, ms + 50).amplitude_at(hertz); };
    constexpr double a4 = 440, e5 = 659.3;
    EXPECT_GT(strength(440, a4), 200 + 10 * strength(440, e5));
    EXPECT_GT(strength(650, e5), 200);
    EXPECT_GT(strength(1440, e5), 200 + 10 * strength(1440, a4));
    EXPECT_LT(strength(1900, e5), strength(1440, e5) / 4);
}

}  // namespace
}  // namespace ovx
