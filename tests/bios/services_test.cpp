// INT 19h, 1Ah, 1Ch and 1Fh.
#include <gtest/gtest.h>

#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "machine/devices/rs232c.h"
#include "support/disk_images.h"
#include "support/headless/booted_machine.h"

namespace ovx {
namespace {

constexpr uint32_t data = BootedMachine::data;

// The far end of the serial line.
Bytes incoming, outgoing;

// Hands over one byte per call, oldest first. False means that nothing is waiting and leaves byte
// unchanged.
bool read_line(PortDevice&, uint8_t& byte) {
    if (incoming.empty()) return false;
    byte = incoming.front();
    incoming.erase(incoming.begin());
    return true;
}

uint32_t write_line(PortDevice&, uint8_t byte) {
    outgoing.push_back(byte);
    return 1;
}

class SerialBios : public testing::Test {
protected:
    // The two buffers are globals and outlast a test, so they are emptied here. The line is
    // plugged in after the machine member has been built, so building it cannot replace the
    // device.
    SerialBios() {
        incoming = outgoing = {};
        line.read = read_line;
        line.write = write_line;
        rs232c_device = &line;
    }

    void open(uint8_t function, uint16_t size) {
        ASSERT_EQ(machine.call(0x19, {.ax = make_word(7, function), .cx = 0x37, .dx = size, .di = 0x100}).ah(), 0);
    }

    // Replaces what was waiting, then runs with interrupts on so that the BIOS handler can fetch
    // the bytes. The jump goes back to the hlt.
    void receive(const Bytes& bytes) {
        incoming = bytes;
        machine.load(Bytes{0xFB, 0xF4, 0xEB, 0xFD});  // sti; halt for ever
        machine.run_frames(3);
    }

    // Function 02h gives the number of characters in CX. Function 04h then takes them one at a
    // time and returns each in CH.
    Bytes take_all() {
        Bytes bytes(machine.call(0x19, {.ax = 0x0200}).cx);
        for (uint8_t& byte : bytes) byte = high_byte(machine.call(0x19, {.ax = 0x0400}).cx);
        return bytes;
    }

    // Starts as a copy of the null device, so callbacks that the constructor does not set keep its
    // behaviour. Declared before the machine, it also outlives it.
    PortDevice line = comport_null_device;
    BootedMachine machine;
};

TEST_F(SerialBios, OpensAndCloses) {
    EXPECT_EQ(machine.call(0x19, {.ax = 0x0400}).ah(), 1);
    machine.call(0x19, {.ax = 0x0109, .bx = 0x0007, .cx = 0x37, .dx = 64, .di = 0x100});
    EXPECT_EQ(pit[PitKind::serial_clock].count, 128);
    EXPECT_EQ(peek(0x556, 4), words({0x100, Registers::data_segment}));
    // The block is 20 bytes long, so the buffer starts at 100h + 14h = 114h and ends 64 bytes
    // later at 154h. A character takes two bytes, which makes 32 places; 8 and 24 are a quarter
    // and three quarters of them.
    EXPECT_EQ(peek(data + 0x100, 20), words({0, 0x3790, 0x0704, 8, 24, 0x114, 0x154, 0, 0x114, 0x114}));
    EXPECT_EQ(pic.master.imr & 0x10, 0);

    EXPECT_EQ(machine.call(0x19, {.ax = 0x0341}).ah(), 0);
    EXPECT_EQ(outgoing, to_bytes("A"));
    // With bit 5 set in this byte of the block, the next call answers 2.
    guest_memory[data + 0x102] |= 0x20;
    EXPECT_EQ(machine.call(0x19, {.ax = 0x0600}).ah(), 2);
    EXPECT_EQ(machine.call(0x19, {.ax = 0x0600}).cx, make_word(ioport_in8(0x33), ioport_in8(0x32)));

    EXPECT_EQ(machine.call(0x19, {.ax = 0x0540}).ah(), 0);
    EXPECT_EQ(pic.master.imr & 0x10, 0x10);
    EXPECT_EQ(machine.call(0x19, {.ax = 0x0200}).ah(), 1);
}

TEST_F(SerialBios, StopsTheSenderAndRecoversFromAFullBuffer) {
    // 16 bytes hold 8 characters, so the marks are 2 and 6. Five characters send nothing, the
    // sixth sends 13h to stop the sender, and i and j find no room. Draining the buffer sends 11h.
    open(1, 16);
    receive(to_bytes("abcde"));
    EXPECT_EQ(outgoing, Bytes{});
    receive(to_bytes("fghij"));
    EXPECT_EQ(outgoing, Bytes{0x13});
    EXPECT_EQ(take_all(), to_bytes("abcdefgh"));
    EXPECT_EQ(outgoing, (Bytes{0x13, 0x11}));
    receive(to_bytes("kl"));
    EXPECT_EQ(take_all(), to_bytes("kl"));
}

TEST_F(SerialBios, ShiftsToKanaAndFiltersDelete) {
    open(0, 64);
    guest_memory[0x55B] = 0x80;
    guest_memory[0x5C1] = 0x01;
    guest_memory[0xA3FEA] |= 0x80;
    // 0Eh and 0Fh switch the shift on and off and are not stored, so seven bytes give five. Bit 7
    // is flipped while it applies: 41h becomes C1h, and outside it C1h becomes 41h. 0Dh passes
    // unchanged and 7Fh becomes 0.
    receive({0xC1, 0x0E, 0x41, 0x0D, 0x7F, 0x0F, 0x41});
    EXPECT_EQ(take_all(), (Bytes{0x41, 0xC1, 0x0D, 0x00, 0x41}));
}

TEST(PrinterBios, AnswersEveryFunction) {
    BootedMachine machine;
    const std::pair<uint8_t, uint8_t> cases[] = {{0x10, 1}, {0x11, 1}, {0x12, 1}, {0x13, 0},
                                                 {0x30, 2}, {0x04, 2}, {0x01, 0}};
    for (const auto& [function, result] : cases) {
        // Whole register sets are compared, so AH is the only thing a call may change.
        EXPECT_EQ(machine.call(0x1A, {.ax = make_word(0x55, function)}), Registers{.ax = make_word(0x55, result)});
    }
    poke(data + 5, to_bytes("abc"));
    // Three characters from offset 5 leave BX at 8, CX at 0 and the last character in AL.
    EXPECT_EQ(machine.call(0x1A, {.ax = 0x3000, .bx = 5, .cx = 3}), (Registers{.ax = 'c', .bx = 8}));
}

TEST(TimerBios, SetsAndReadsTheCalendar) {
    BootedMachine machine;
    // Year 95, month 12 as the digit C with weekday 0 beside it, day 31, then 23:59:10. Apart from
    // the month, the digits are decimal.
    const Bytes time = {0x95, 0xC0, 0x31, 0x23, 0x59, 0x10};
    poke(data, time);
    machine.call(0x1C, {.ax = 0x0100});
    EXPECT_EQ(machine.call(0x1C, {.bx = 0x20}), Registers{.bx = 0x20});
    EXPECT_EQ(peek(data + 0x20, 6), time);
    EXPECT_EQ(guest_memory[0xA3FFE], 0x95);
}

TEST(TimerBios, TicksEveryTenMillisecondsOnEitherClockAndStops) {
    // A hundredth of each clock: 1996800 / 100 = 19968 = 4E00h, and 2457600 / 100 = 24576 = 6000h.
    for (const auto& [base_clock, count] : {std::pair(1996800U, 0x4E00), {2457600U, 0x6000}}) {
        EmulatorSettings chosen;
        chosen.base_clock = base_clock;
        BootedMachine machine(chosen);
        poke(data, {0x2E, 0xFE, 0x06, 0x10, 0x00, 0xCF});  // inc byte [cs:10h]; iret
        // CX counts ticks of 10 ms, so the routine at offset 0 is due after 30 ms.
        machine.call(0x1C, {.ax = 0x0200, .cx = 3});
        EXPECT_EQ(pit[PitKind::system_timer].count, count);

        machine.load(Bytes{0xFB, 0xF4, 0xEB, 0xFD});
        machine.run_frames(10);
        // Ten frames last far longer than three ticks. A count of 1 shows that the routine ran
        // once, and the mask bit that the timer was then shut off.
        EXPECT_EQ(guest_memory[data + 0x10], 1);
        EXPECT_EQ(pic.master.imr & 1, 1);
    }
}

TEST(BlockMove, CopiesWhatTheLimitsAllow) {
    const struct {
        uint16_t source_limit, target_limit, si, di, cx;
        uint32_t moved;
    } cases[] = {
        {0xFFFF, 0xFFFF, 0, 0, 0, 0x10000},       {0x00FF, 0xFFFF, 0, 0, 0x1000, 0x100},
        {0xFFFF, 0x0200, 3, 0x100, 0x101, 0x101}, {0xFFFF, 0x0200, 3, 0x100, 0x102, 0x101},
        {0x00FF, 0xFFFF, 0x100, 0, 1, 0},
    };
    const Bytes source = disk_pattern(0x10000);
    for (const auto& c : cases) {
        BootedMachine machine;
        poke(0x40000, source);
        poke(data + 0x10, words({c.source_limit, 0, 0x9304, 0, c.target_limit, 0, 0x9310, 0}));
        // CX = 0 asks for 10000h bytes. With a limit of 200h and DI = 100h there is room for 101h:
        // asking for 101h succeeds, while 102h moves 101h and fails.
        const bool fails = c.moved != (c.cx ? c.cx : 0x10000U);
        // Carry goes in as the opposite of what is expected, so a service that leaves it alone
        // fails the comparison.
        Registers registers{.ax = 0x9000, .cx = c.cx, .si = c.si, .di = c.di, .carry = !fails};
        const Registers out = machine.call(0x1F, registers);
        registers.carry = fails;
        EXPECT_EQ(out, registers);

        // Everything outside the moved range must still be zero, which also catches a byte written
        // past the limit.
        Bytes target(0x10000);
        std::copy_n(source.begin() + c.si, c.moved, target.begin() + c.di);
        EXPECT_EQ(peek(0x100000, 0x10000), target);
        EXPECT_EQ(cpu.address_mask, a20_off_mask);
    }
}

TEST(BlockMove, OtherFunctionsTouchOnlyTheCarry) {
    BootedMachine machine;
    // Carry goes in set, so 80h and EFh have to clear it. 91h, the switch to protected mode, does
    // nothing here and returns with it set.
    for (const auto& [ah, carry] : {std::pair<uint8_t, bool>(0x80, false), {0xEF, false}, {0x91, true}, {0x00, true}}) {
        const uint16_t ax = make_word(0, ah);
        EXPECT_EQ(machine.call(0x1F, {.ax = ax, .carry = true}), (Registers{.ax = ax, .carry = carry}));
    }
}

}  // namespace
}  // namespace ovx
