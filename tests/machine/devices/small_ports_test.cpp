// The serial port, the system 8255, the emulator's own port and the board's lesser ports.
#include <string>

#include <gtest/gtest.h>

#include "machine/devices/pic.h"
#include "machine/devices/rs232c.h"
#include "machine/frame.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

void out(uint16_t port, const Bytes& bytes) {
    for (const uint8_t byte : bytes) ioport_out8(port, byte);
}

TEST(SmallPorts, ReadAsTheBoardIsBuilt) {
    // Some registers answer at two addresses and must agree: 0x35 with 0x3D, 0x42 with 0x4A, and
    // 0x31 with 0x851E.
    const struct {
        uint16_t port;
        uint8_t value;
    } cases[] = {
        {0x30, 0xFF},   {0x32, 0x05},   {0x31, 0x73},   {0x33, 0xF8},   {0x35, 0xF9},   {0x3D, 0xF9},
        {0x37, 0xFF},   {0x42, 0x94},   {0x4A, 0x94},   {0x46, 0xFF},   {0x51, 0x00},   {0x55, 0x00},
        {0x455, 0xFF},  {0x55, 0x00},   {0x53, 0xFF},   {0xF0, 0x00},   {0xF2, 0xFF},   {0xBE, 0x0B},
        {0x94, 0x40},   {0xCC, 0xFF},   {0x4BE, 0xFF},  {0x7FDB, 0x40}, {0x7FDD, 0xF8}, {0x841E, 0x3D},
        {0x851E, 0x73}, {0x861E, 0xFB}, {0x871E, 0x2C}, {0x8E1E, 0x80}, {0x801E, 0xFF}, {0xC03, 0xFF},
    };
    const TestMachine machine;
    for (const auto& c : cases) EXPECT_EQ(ioport_in8(c.port), c.value) << std::hex << c.port;
}

TEST(SmallPorts, SerialModeSetsTheCharacterTime) {
    // For the asynchronous modes the time is the data, parity and stop bits together, times the
    // clock factor. 0xFF has 8 + 1 + 2 = 11 bits at 64, which is 704, and 0x82 has 5 + 1.5 at 16,
    // which is 104.
    const struct {
        uint8_t mode;
        uint32_t periods;
    } cases[] = {{0x4E, 144}, {0x4D, 9}, {0x4C, 160}, {0xFF, 704}, {0x82, 104}, {0x01, 6}};
    const TestMachine machine;
    for (const auto& c : cases) {
        // The zeros bring the 8251 out of whatever state the last case left it in, and 0x40 resets
        // it. Only then is the next byte taken as a mode and the one behind it as a command.
        out(0x32, {0, 0, 0, 0x40, c.mode, 0x32});
        out(0x75, {100, 0});
        EXPECT_EQ(event_remaining(EventId::serial_clock), 100 * config.multiple * c.periods);
        EXPECT_EQ(ioport_in8(0x35), 0xFA);
        EXPECT_TRUE(is_valid(rs232c));
    }
}

TEST(SmallPorts, SerialTransmitterInterruptsOnceEnabled) {
    TestMachine machine;
    const auto take_interrupt = [] {
        const bool requested = pic.master.irr & irq_bit(Irq::serial);
        pic_lower_irq(Irq::serial);
        return requested;
    };
    out(0x75, {2, 0});
    ioport_out8(0x30, 'a');
    machine.pass_ms(1);
    EXPECT_FALSE(take_interrupt());

    // 0x05 sets bit 2 of the system port and 0x0E clears bit 7, which turns 0xF9 into 0x7D. 0x80
    // is no bit command and must leave the port as it is.
    out(0x37, {0x05, 0x0E, 0x80});
    EXPECT_EQ(ioport_in8(0x35), 0x7D);
    machine.pass_ms(1);
    EXPECT_TRUE(take_interrupt());
    machine.pass_ms(1);
    EXPECT_FALSE(take_interrupt());
    ioport_out8(0x30, 'b');
    // No time passes between the write and this check: with the transmitter idle, the interrupt
    // comes at once.
    EXPECT_TRUE(take_interrupt());
}

TEST(SmallPorts, SystemPortAnswersTheCommandThatItsLastBytesSpell) {
    const struct {
        // There is no separator between commands, so a match is sought at the end of the bytes so
        // far. Digits in front of "cpu" do no harm, and the "?" behind it does not disturb the
        // reply already waiting.
        const char *command, *reply;
    } cases[] = {{"x", ""},         {"OVX", "OVX"},    {"server", "C"}, {"0123456789cpu", "80286"},
                 {"clock", "5MHz"}, {"multiple", "2"}, {"credit", ""},  {"cpu?", "80286"}};
    const TestMachine machine;
    for (const auto& c : cases) {
        out(0x7EF, to_bytes(c.command));
        std::string reply;
        while (const uint8_t byte = ioport_in8(0x7EF)) reply += static_cast<char>(byte);
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(ioport_in8(0x7EF), 0);
    }
    EXPECT_FALSE(reset_requested || headless.quit_requested);
    // Two commands in one run of bytes must both be recognised.
    out(0x7EF, to_bytes("hardwareresetpoweroff"));
    EXPECT_TRUE(reset_requested && headless.quit_requested);
}

TEST(SmallPorts, ArticCountsAt307200HzOnEveryClock) {
    for (const uint32_t base_clock : {base_clock_2mhz, base_clock_2_5mhz}) {
        for (const uint32_t multiple : {1, 32}) {
            EmulatorSettings chosen;
            chosen.base_clock = base_clock;
            chosen.clock_multiple = multiple;
            TestMachine machine(chosen);
            machine.load(Bytes{0xF4});

            // At the higher speed, that is long enough for the CPU's clock to wrap.
            uint64_t clocks = 0;
            for (int frame = 0; frame < 4000; ++frame) {
                const uint32_t before = cpu.clock();
                machine.run_frames(1);
                // The unsigned difference stays right when the 32-bit clock wraps within a frame,
                // and the sum is kept in 64 bits.
                clocks += cpu.clock() - before;
            }
            const uint32_t count = ioport_in16(0x5C) | ioport_in8(0x5F) << 16;
            // 4000 frames last about 70 seconds, in which the 24-bit counter itself passes
            // 0x1000000, hence the remainder. The tolerance covers the two separate port reads.
            EXPECT_NEAR(count, clocks * 307200 / config.cpu_clock % 0x1000000, 2);
        }
    }
}

TEST(SmallPorts, SoftwareDipSwitchesTakeOnlyOddParity) {
    const TestMachine machine;
    // 0x03 has two bits set and is refused. 0x3D has five and is accepted, but it is the value
    // already there, so nothing counts as changed.
    ioport_out8(0x851E, 0x03);
    ioport_out8(0x841E, 0x3D);
    EXPECT_EQ(settings_changed, 0);

    ioport_out8(0x841E, 0xC1);
    ioport_out8(0x851E, 0x07);
    ioport_out8(0x861E, 0x83);
    ioport_out8(0x871E, 0x04);
    ioport_out8(0x8E1E, 0x10);
    // The lowest two bits of the first switch differ between port and setting: 0xC1 is kept as
    // 0xC2.
    EXPECT_EQ(settings.dip_switches, (DipSwitches{0xC2, 0x07, 0x83}));
    EXPECT_EQ(settings.beep_volume, 1);
    EXPECT_EQ(settings_changed, changed::configuration);
}

TEST(SmallPorts, EmsWindowsReachOnlyMemoryThatExists) {
    const TestMachine machine;
    ioport_out8(0xF2, 0);
    mem_write8(0x1F4010, 0x5A);
    ioport_out8(0x8E9, 1);
    EXPECT_EQ(ioport_in8(0x8E9), 0);
    ioport_out8(0x8E3, 0xF7);
    EXPECT_EQ(mem_read8(0xC4010), 0x5A);

    ioport_out8(0x8E9, 2);
    // No board answers to 2, so the selection reads 0xFF, and the write to its window leaves the
    // earlier mapping in place.
    EXPECT_EQ(ioport_in8(0x8E9), 0xFF);
    ioport_out8(0x8E3, 0);
    EXPECT_EQ(mem_read8(0xC4010), 0x5A);

    ioport_out8(0x8E9, 0);
    ioport_out8(0x8E3, 0xF4);
    // With 0xF4 the window shows the memory that lies at its own address again.
    EXPECT_EQ(mem_read8(0xC4010), guest_memory[0xC4010]);
}

TEST(SmallPorts, EpsonModelCopiesItsRomIntoRamAndKnowsWhyItWasReset) {
    EmulatorSettings chosen;
    chosen.model = {"EPSON"};
    const TestMachine machine(chosen);
    // Each area gets a number of its own, so that the reads below tell which one answered: 1 and 2
    // for the ROM, 3 for the bank copy and 9 for the RAM at 0x1E8001.
    guest_memory[0xE8001] = 1;
    guest_memory[0xF8001] = 2;
    guest_memory[address::rom_bank_copy + 1] = 3;
    ioport_out8(0xC07, 0xA6);
    guest_memory[0x1E8001] = 9;
    ioport_out8(0xC07, 0x2A);

    ioport_out8(0x43D, 0x02);
    EXPECT_EQ(mem_read8(0xF8001), 2);
    // The same write to 0x43D gives another result after this one: 0xF8001 now shows the bank
    // copy, until 0x12 brings back the 2.
    ioport_out8(0x43F, 0x42);
    ioport_out8(0x43D, 0x02);
    EXPECT_EQ(mem_read8(0xE8001), 1);
    EXPECT_EQ(mem_read8(0xF8001), 3);
    ioport_out8(0x43D, 0x12);
    EXPECT_EQ(mem_read8(0xF8001), 2);

    ioport_out8(0xF2, 0);
    EXPECT_EQ(ioport_in8(0xF2), 0xFE);
    cpu.msw |= 1;
    ioport_out8(0xF0, 0);
    EXPECT_EQ(ioport_in8(0xC03), 0x50);
    EXPECT_EQ(ioport_in8(0xF2), 0xFF);
    EXPECT_TRUE(cpu.reset_request);
}

}  // namespace
}  // namespace ovx
