/*
 * Tests the MIDI interface card as a guest sees it, through its command and data ports, with a
 * recording stub in place of the instrument. Commands are acknowledged in the input queue, and in
 * play mode the card asks for each track's next event with a request byte, which the guest answers
 * with a delay and a message. The fixture turns this into dialogues: time passes until the card
 * speaks, then the bytes sent to the stub, the interrupt and the request are checked and the
 * answer is written. Delays run on emulated time, so the tick counts are exact.
 */
#include "sound/midi/mpu98.h"

#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "machine/devices/pic.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

constexpr uint16_t data_port = 0xE0D0, command_port = 0xE0D2;
constexpr uint8_t ack = 0xFE;

// Keeps what it is sent, and takes every byte for a message of three.
struct Cable : PortDevice {
    Cable() : PortDevice(comport_null_device) {
        kind = PortDeviceKind::midi_out;
        read = [](PortDevice& self, uint8_t& byte) {
            // Hands out waiting, waiting - 1 and so on down to 1, so a reader can tell which bytes
            // it got.
            int& count = static_cast<Cable&>(self).waiting;
            if (count == 0) return false;
            byte = static_cast<uint8_t>(count--);
            return true;
        };
        write = [](PortDevice& self, uint8_t byte) {
            static_cast<Cable&>(self).sent.push_back(byte);
            return 3u;
        };
        message = [](PortDevice& self, PortMessage, PortDeviceBlob*) { return ++static_cast<Cable&>(self).resets > 0; };
    }

    Bytes sent;
    int resets = 0, waiting = 0;
};

class Mpu98 : public testing::Test {
protected:
    // The body runs after the machine is built, so the start of the machine cannot replace the
    // stub. The cable is declared first and outlives the machine.
    Mpu98() { mpu98_device = &cable; }

    static bool interrupts() { return pic.master.irr & 1 << 6; }
    static bool is_busy() { return ioport_in8(command_port) & 0x40; }

    static Bytes received() {
        Bytes bytes;
        while (!(ioport_in8(command_port) & 0x80)) bytes.push_back(ioport_in8(data_port));
        return bytes;
    }

    static void write(const Bytes& data) {
        for (const uint8_t byte : data) ioport_out8(data_port, byte);
    }

    // The answer is taken before the data is written, so what the data provokes stays in the queue
    // for the caller.
    static Bytes command(uint8_t code, const Bytes& data = {}) {
        ioport_out8(command_port, code);
        Bytes answer = received();
        write(data);
        return answer;
    }

    // The machine's time until the interface has something to say, in ticks of the default tempo: 5 ms.
    int ticks_to_speak() {
        // A step is 1/400 second, half a tick, and the result is rounded up. Something already
        // waiting gives 0, while 1000 is the limit and means that the card said nothing for five
        // seconds.
        int halves = 0;
        for (; (ioport_in8(command_port) & 0x80) && halves < 2000; ++halves) {
            machine.pass_clocks(config.cpu_clock / 400);
        }
        return (halves + 1) / 2;
    }

    // One turn of the dialogue: after so many ticks the interface has sent this and says that; the guest answers.
    struct Turn {
        int ticks;
        Bytes sent, said, answer;
    };

    void expect_dialogue(std::initializer_list<Turn> turns) {
        for (const Turn& turn : turns) {
            SCOPED_TRACE(&turn - turns.begin());
            EXPECT_EQ(ticks_to_speak(), turn.ticks);
            // What was sent answers the turn before, and the exchange empties the log for the next
            // one. The interrupt is checked before the bytes are read, since reading them lowers
            // it.
            EXPECT_EQ(std::exchange(cable.sent, {}), turn.sent);
            EXPECT_TRUE(interrupts());
            EXPECT_EQ(received(), turn.said);
            write(turn.answer);
        }
    }

    Cable cable;
    TestMachine machine;
};

TEST(Mpu98Card, IsAbsentWithoutInstruments) {
    const TestMachine machine;
    ioport_out8(command_port, 0xFF);
    EXPECT_EQ(ioport_in8(command_port), 0xFF);
    EXPECT_EQ(ioport_in8(data_port), 0xFF);
    EXPECT_FALSE(pic.master.irr & 1 << 6);
}

TEST(Mpu98Card, JumpersChooseItsPortsAndInterrupt) {
    Cable cable;
    EmulatorSettings chosen;
    chosen.mpu98_jumpers = 0xF3;
    const TestMachine machine(chosen);
    mpu98_device = &cable;
    EXPECT_EQ(ioport_in8(0xFCD2), 0x80);
    EXPECT_EQ(ioport_in8(0xFCD0), ack);
    ioport_out8(0xFCD2, 0xFF);
    // Jumpers 0xF3 move the interrupt from 6 to 12, which is bit 4 of the second controller.
    EXPECT_TRUE(pic.slave.irr & 1 << (12 - 8));
}

TEST_F(Mpu98, UartModePassesBytesAtTheirPace) {
    ioport_out8(command_port, 0x3F);
    EXPECT_TRUE(interrupts());
    EXPECT_EQ(received(), Bytes{ack});
    EXPECT_FALSE(interrupts());
    EXPECT_EQ(cable.resets, 1);
    machine.pass_ms(1);

    write({0xFF});
    EXPECT_EQ(cable.sent, Bytes{0xFF});
    // The stub calls each byte a message of three, and three bytes of ten bits at 31250 bits per
    // second take 0.96 ms. The card must be busy at 0.94 and free at 0.98.
    machine.pass_clocks(config.cpu_clock * 0.00094);
    EXPECT_TRUE(is_busy());
    machine.pass_clocks(config.cpu_clock * 0.00004);
    EXPECT_FALSE(is_busy());

    // In UART mode commands get no answer, except 0xFF, which leaves the mode and is acknowledged
    // without an interrupt.
    EXPECT_EQ(command(0xAC), Bytes{});
    ioport_out8(command_port, 0xFF);
    EXPECT_FALSE(interrupts());
    EXPECT_EQ(received(), Bytes{ack});
    EXPECT_EQ(command(0xAC), (Bytes{ack, 1}));
}

TEST_F(Mpu98, UartModeEndsTheSequencer) {
    command(0xEC, {1});
    command(0x95);
    command(0x0A);
    expect_dialogue({{1, {}, {0xF0}, {}}});
    command(0x3F);
    machine.pass_ms(2000);
    EXPECT_EQ(received(), Bytes{});
    EXPECT_EQ(cable.sent, Bytes{});
}

TEST_F(Mpu98, ReportsItsTempo) {
    const struct {
        uint8_t command;
        Bytes data;
        uint8_t tempo;
    } steps[] = {
        {0xE0, {120}, 120}, {0xE1, {32}, 60}, {0xE2, {0}, 60}, {0xB1, {}, 120},
        {0xE1, {255}, 250}, {0xE0, {0}, 5},   {0xFF, {}, 100},
    };
    // The steps build on one another. 0xE1 scales by 64ths, so 32 makes 120 into 60; 0xB1 undoes
    // the scale; 255 would give 478 and is held at 250, and a tempo of 0 is raised to 5.
    for (const auto& step : steps) {
        EXPECT_EQ(command(step.command, step.data), Bytes{ack});
        EXPECT_EQ(command(0xAF), (Bytes{ack, step.tempo}));
    }
}

TEST_F(Mpu98, SendsMessagesOnRequest) {
    // The message is cut after 512 bytes and closed with 0xF7, which makes 513.
    Bytes too_long(600, 0x11), its_start(513, 0x11);
    too_long.front() = its_start.front() = 0xF0;
    too_long.back() = its_start.back() = 0xF7;
    const struct {
        uint8_t command;
        Bytes data, sent;
    } steps[] = {
        {0xD0, {60, 1}, {0, 60}},  // there is no running status yet
        {0xD0, {0x90, 60, 1, 99}, {0x90, 60, 1}},
        {0xD7, {0xF6}, {0xF6}},
        {0xD0, {61, 2}, {0x90, 61, 2}},
        {0xD0, {0xC0, 5}, {0xC0, 5}},
        {0xDF, {0xF0, 1, 0xF7, 2}, {0xF0, 1, 0xF7}},
        {0xDF, {0xF2, 1, 2, 0xF7}, {}},
        {0xDF, too_long, its_start},
        {0xE3, {0x90, 60, 1}, {}},
    };
    for (const auto& step : steps) {
        command(step.command, step.data);
        EXPECT_EQ(std::exchange(cable.sent, {}), step.sent);
    }
}

TEST_F(Mpu98, ClocksTheHost) {
    command(0x95);
    expect_dialogue({{60, {}, {0xFD}, {}}});
    command(0xE7, {2});
    expect_dialogue({{64, {}, {0xFD}, {}}, {65, {}, {0xFD}, {}}, {64, {}, {0xFD}, {}}});
    command(0xC2);  // 48 ticks in a quarter note, from the tick after next
    command(0xE7, {12});
    expect_dialogue({{1 + 5, {}, {0xFD}, {}}});
    command(0x94);
    EXPECT_EQ(ticks_to_speak(), 1000);
}

TEST_F(Mpu98, PlaysTracks) {
    command(0xEC, {0b10000001});
    command(0x0A);
    // Tracks 0 and 7 ask with 0xF0 and 0xF7. At tick 4 track 7 answers 0xF8, which passes 240
    // ticks without an event, so it asks again at 244, 234 after track 0's event at 10. Track 0
    // ends at 10 + 239 = 249 and the whole song with it, leaving 100 - 5 = 95 ticks of track 7.
    expect_dialogue({
        {1, {}, {0xF0}, {0, 0xC0, 5}},
        {0, {0xC0, 5}, {0xF0}, {10, 6}},
        {0, {}, {0xF7}, {4, 0x97, 60, 1}},
        {4, {0x97, 60, 1}, {0xF7}, {0xF8}},
        {6, {0xC0, 6}, {0xF0}, {239, 0xFC}},
        {234, {}, {0xF7}, {100, 60, 0}},
        {5, {0xFC}, {0xFC}, {}},
    });
    EXPECT_EQ(command(0xA7), (Bytes{ack, 95}));
    command(0x05);
    EXPECT_EQ(ticks_to_speak(), 1000);
}

TEST_F(Mpu98, CatchesUpAfterALateAnswer) {
    command(0xEC, {1});
    command(0x0A);
    expect_dialogue({{1, {}, {0xF0}, {}}});
    machine.pass_ms(50);
    // The 50 ms were ten ticks. An event due at tick 4 is late and goes out at once, and the next,
    // due at 4 + 8 = 12, has two ticks left.
    write({4, 0x90, 60, 1});
    expect_dialogue({{0, {0x90, 60, 1}, {0xF0}, {8, 60, 0}}, {2, {0x90, 60, 0}, {0xF0}, {}}});

    // Starting again in mid-round owes no ticks.
    command(0x0A, {3, 61, 1});
    expect_dialogue({{3, {0x90, 61, 1}, {0xF0}, {}}});
}

// However long the guest keeps it waiting, a request is made once, and so is the end of the song.
TEST_F(Mpu98, NeitherAsksNorEndsTwice) {
    command(0xEC, {1});
    command(0x0A);
    expect_dialogue({{1, {}, {0xF0}, {}}});
    machine.pass_ms(2000);
    EXPECT_EQ(received(), Bytes{});
    write({0, 0xFC});
    EXPECT_EQ(std::exchange(cable.sent, {}), Bytes{0xFC});
    EXPECT_EQ(received(), Bytes{0xFC});
    machine.pass_ms(3000);
    EXPECT_EQ(received(), Bytes{});
    EXPECT_EQ(cable.sent, Bytes{});
}

TEST_F(Mpu98, TheConductorGivesCommandsBeforeTheTracksPlay) {
    command(0xEC, {1});
    command(0x8F);
    command(0x0A);
    // 0xF9 is the conductor's request and comes before a track's. Its 0xF8 given at tick 2 lasts
    // until 242, 237 after the note at 5. Tempo 50 then doubles the length of a tick: of the nine
    // asked for, one passes before the note ends and eight remain, hence 2 * 8.
    expect_dialogue({
        {1, {}, {0xF9}, {2, 0xD0, 0xB0, 7, 99}},
        {0, {0xB0, 7, 99}, {0xF0}, {5, 0x90, 60, 1}},
        {2, {}, {0xF9}, {0xF8}},
        {3, {0x90, 60, 1}, {0xF0}, {238, 60, 0}},
        {237, {}, {0xF9}, {0, 0xAF}},
        {0, {}, {100, 0xF9}, {9, 0xE0, 50}},
        {1, {0x90, 60, 0}, {0xF0}, {100, 61, 1}},
        {2 * 8, {}, {0xF9}, {9, 0xFC}},
        {0, {0xFC}, {0xFC}, {}},
    });
}

TEST_F(Mpu98, QueuesInputUpToItsCapacity) {
    cable.waiting = 130;
    mpu98_poll_input();
    EXPECT_TRUE(interrupts());
    const Bytes bytes = command(0xAC);
    // The queue holds 128 bytes, 130 down to 3. It is full when 0xAC arrives, so neither the
    // acknowledgement nor the version finds a place.
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes.front(), 130);
    EXPECT_EQ(bytes.back(), 3);
}

TEST_F(Mpu98, StaysValidUnderAnyTraffic) {
    std::mt19937 random(1);
    const Bytes telling = {0x0A, 0x0A, 0x8F, 0xEC, 0xD0, 0xDF, 0xF0, 0xB8, 0, 0, 0, 1, 0x90};
    for (int i = 0; i < 200'000; ++i) {
        const auto byte = static_cast<uint8_t>(random() % 2 ? random() : telling[random() % telling.size()]);
        switch (random() % 16) {
            // In UART mode just 0xFF is sent, the command that leaves it; otherwise the run would
            // soon stay there and miss the sequencer.
            case 0: ioport_out8(command_port, mpu98.uart_mode ? 0xFF : byte); break;
            case 1: ioport_in8(data_port); break;
            case 2: machine.pass_ms(random() % 64 ? 3 : 2000); break;
            default: ioport_out8(data_port, byte); break;
        }
        ASSERT_TRUE(is_valid(mpu98)) << i;
    }
}

}  // namespace
}  // namespace ovx
