/*
 * Checks the interval timer's counters through their ports and through the timer interrupts they
 * raise. A test programs a counter with a control word and a count, passes an exact number of CPU
 * clocks, then looks at the PIC's request bit or reads the count back. At the default speed two
 * clocks make one count, and a port access takes two clocks as well, which the exact cases allow
 * for.
 */
#include "machine/devices/pit.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "machine/devices/pic.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

void program(uint8_t control, uint16_t count_port, uint16_t count) {
    ioport_out8(pit_port::control, control);
    ioport_out8(count_port, low_byte(count));
    ioport_out8(count_port, high_byte(count));
}

// The low byte is read in a statement of its own, because C++ leaves the order of evaluating
// arguments open and the port gives the low byte first.
uint16_t read_word(uint16_t port) {
    const uint8_t low = ioport_in8(port);
    return make_word(low, ioport_in8(port));
}

TEST(IntervalTimer, InterruptsAsItsModeAndCountSay) {
    // The counter runs at 2457600 counts a second: 24576 gives 100 interrupts, and 65536 gives
    // 37.5, of which 37 are complete. A count of 8 is treated like 65536.
    const struct {
        uint8_t control;
        uint16_t count;
        int interrupts_in_a_second;
    } cases[] = {
        {0x36, 24576, 100},  // square wave
        {0x34, 12288, 200},  // rate generator
        {0x36, 0, 37},       // 65536 counts
        {0x36, 8, 37},       // too short to be meant
        {0x30, 24576, 1},    // one shot
    };
    for (const auto& c : cases) {
        TestMachine machine;
        ioport_out8(pic_port::master_mask, 0);
        program(c.control, pit_port::count0, c.count);

        int interrupts = 0;
        for (int i = 0; i < 2400; ++i) {
            // A slice is 2048 clocks or 1024 counts, well below the shortest period of 12288, so
            // two interrupts never fall into one sample.
            machine.pass_clocks(config.cpu_clock / 2400);
            interrupts += pic.master.irr & irq_bit(Irq::timer);
            pic_lower_irq(Irq::timer);
        }
        EXPECT_EQ(interrupts, c.interrupts_in_a_second) << int{c.control} << " " << c.count;
    }
}

TEST(IntervalTimer, ALatchHoldsTheCountForOneReading) {
    TestMachine machine;  // two clocks to a count, and two to each port access
    program(0x34, 0x3FD9, 0x5000);
    machine.pass_clocks(2 * 0x100 - 2);
    ioport_out8(pit_port::control, 0x00);
    machine.pass_clocks(2 * 0x1000);

    // The latch command itself takes the last two clocks, so 0x100 counts have gone from 0x5000.
    // The 0x1000 after it do not show. The three count ports used here all reach the same counter.
    EXPECT_EQ(read_word(0x79), 0x4F00);
    // The second reading is live: 0x4F00 - 0x1000 = 0x3F00, less the few counts that the port
    // accesses take.
    EXPECT_EQ(high_byte(read_word(pit_port::count0)), 0x3E);
}

TEST(IntervalTimer, StartsOnlyWhenTheCountIsComplete) {
    TestMachine machine;
    ioport_out8(pit_port::control, 0x30);
    ioport_out8(pit_port::count0, 100);
    machine.pass_clocks(1000);
    EXPECT_EQ(pic.master.irr, 0);

    ioport_out8(pit_port::count0, 0);
    machine.pass_clocks(200);
    EXPECT_EQ(pic.master.irr, 1);
}

// A mode written without its count leaves the counter waiting, in every mode: the old period interrupts no more.
TEST(IntervalTimer, AControlWordStopsTheSystemTimerUntilItsCount) {
    for (const uint8_t control : {0x30, 0x34, 0x36}) {
        TestMachine machine;
        ioport_out8(pic_port::master_mask, 0);
        program(control, pit_port::count0, 1000);
        // Stops halfway through the second period, when a further interrupt would be due after 500
        // counts.
        machine.pass_clocks(config.multiple * 1500);
        pic_lower_irq(Irq::timer);

        ioport_out8(pit_port::control, control);
        int interrupts = 0;
        for (int i = 0; i < 100; ++i) {
            machine.pass_clocks(config.multiple * 1000);
            interrupts += pic.master.irr & irq_bit(Irq::timer);
            pic_lower_irq(Irq::timer);
        }
        EXPECT_EQ(interrupts, 0) << int{control};

        ioport_out8(pit_port::count0, low_byte(1000));
        ioport_out8(pit_port::count0, high_byte(1000));
        machine.pass_clocks(config.multiple * 1001);
        EXPECT_EQ(pic.master.irr & irq_bit(Irq::timer), 1) << int{control};
    }
}

TEST(IntervalTimer, TheBeeperCountKeepsCyclingThroughItsPeriod) {
    TestMachine machine;
    program(0x76, pit_port::count1, 1000);
    // 5000 whole periods and 300 counts, less the two clocks of the latch command, leave 1000 -
    // 300 = 700.
    machine.pass_clocks(2 * (5000 * 1000 + 300) - 2);
    ioport_out8(pit_port::control, 0x40);

    EXPECT_EQ(read_word(pit_port::count1), 700);
}

}  // namespace
}  // namespace ovx
