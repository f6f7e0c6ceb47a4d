/*
 * Tests how requests are chosen, held back and delivered by the pair of interrupt controllers. The
 * fixture fills the vector table so that the offset reached after a dispatch is the vector's own
 * number, which take() returns. No handler ever runs, so a level stays in service until the test
 * itself sends an end of interrupt.
 */
#include "machine/devices/pic.h"

#include <gtest/gtest.h>

#include "machine/devices/gdc.h"
#include "machine/devices/pit.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

constexpr int nothing = -1;

// Every vector leads to an offset that is its own number.
class InterruptController : public testing::Test {
protected:
    void SetUp() override {
        machine.load(Bytes{0x90});
        for (uint16_t vector = 0; vector < 256; ++vector) {
            mem_write16(vector * 4, vector);
            mem_write16(vector * 4 + 2, 0x2000);
        }
    }

    static void open_all() {
        ioport_out8(pic_port::master_mask, 0);
        ioport_out8(pic_port::slave_mask, 0);
    }

    // Entering an interrupt changes CS and clears the interrupt flag, so both are set afresh. That
    // lets each call take a request and tell a new delivery from the one before.
    static int take() {
        cpu.set_segment(CS, TestMachine::code_segment);
        cpu.flags = flag::interrupt;
        pic_dispatch();
        return cpu.cs() == 0x2000 ? cpu.ip : nothing;
    }

    // 0x0B makes the next read of the command port return the levels in service.
    static uint8_t in_service(uint16_t port) {
        ioport_out8(port, 0x0B);
        return ioport_in8(port);
    }

    TestMachine machine;
};

TEST_F(InterruptController, DeliversByPriorityAndWaitsForTheEndOfInterrupt) {
    pic_raise_irq(Irq::timer);
    EXPECT_EQ(take(), nothing);  // masked after reset

    open_all();
    pic_raise_irq(Irq::floppy_640k);
    pic_raise_irq(Irq::keyboard);
    EXPECT_EQ(take(), 0x08);
    // The keyboard is less urgent than the timer, which is still in service.
    EXPECT_EQ(take(), nothing);
    ioport_out8(pic_port::master_command, 0x20);
    EXPECT_EQ(take(), 0x09);
    ioport_out8(pic_port::master_command, 0x61);  // specific
    EXPECT_EQ(take(), 0x12);
    // The slave hangs on level 7 of the master, so its level 2 puts 0x80 in service there and 0x04
    // in the slave.
    EXPECT_EQ(in_service(pic_port::master_command), 0x80);
    EXPECT_EQ(in_service(pic_port::slave_command), 0x04);

    pic_raise_irq(Irq::keyboard);  // a more urgent level nests
    EXPECT_EQ(take(), 0x09);
}

TEST_F(InterruptController, RotatesPrioritiesAndHonoursTheSpecialMask) {
    open_all();
    ioport_out8(pic_port::master_command, 0xC1);  // level 1 becomes the least urgent
    pic_raise_irq(Irq::keyboard);
    pic_raise_irq(Irq::serial);
    // With level 1 last, the order begins at level 2, and serial at level 4 goes before the
    // keyboard.
    EXPECT_EQ(take(), 0x0C);

    ioport_out8(pic_port::master_command, 0x68);  // not taken without the register choice
    EXPECT_EQ(take(), nothing);
    ioport_out8(pic_port::master_command, 0x6A);
    // In special mask mode a level in service holds back only itself, so even the least urgent
    // keyboard gets through while serial is unfinished.
    EXPECT_EQ(take(), 0x09);
}

TEST_F(InterruptController, AVsyncDuringTheServiceOfTheLastOneIsKeptForTheNextBlanking) {
    open_all();
    pic_raise_irq(Irq::vsync);
    EXPECT_EQ(take(), 0x0A);

    gdc.vsync_irq_armed = 0;
    pic_raise_irq(Irq::vsync);
    ioport_out8(pic_port::master_command, pic_end_of_interrupt);
    EXPECT_EQ(take(), nothing);
    // The second request is not left in the controller but handed back as an armed interrupt,
    // which the display controller raises at its next blanking.
    EXPECT_EQ(gdc.vsync_irq_armed, 1);
}

TEST_F(InterruptController, TakesNewVectorsFromItsInitialisationWords) {
    ioport_out8(pic_port::master_command, 0x11);
    // The words are the vector base, the slave's level, the mode and then an ordinary mask. The
    // low three bits of the base are ignored, so 0x47 gives 0x40, and the keyboard at level 1
    // arrives at 0x41.
    for (const uint8_t word : {0x47, 0x80, 0x1D, 0xFD}) ioport_out8(pic_port::master_mask, word);
    pic_raise_irq(Irq::keyboard);

    EXPECT_EQ(ioport_in8(pic_port::master_mask), 0xFD);
    EXPECT_EQ(take(), 0x41);
}

TEST_F(InterruptController, UnmaskingARequestEndsTheSliceOnlyWithInterruptsEnabled) {
    pic_raise_irq(Irq::serial);
    // The disabled case must come first, as the enabled one leaves remaining_clocks at 0.
    for (const bool enabled : {false, true}) {
        ioport_out8(pic_port::master_mask, 0xFF);
        cpu.flags = enabled ? flag::interrupt : 0;
        ioport_out8(pic_port::master_mask, 0);
        EXPECT_EQ(cpu.remaining_clocks == 0, enabled);
    }
}

TEST_F(InterruptController, WithdrawsAMaskedTimerRequestAfterAQuarterPeriod) {
    ioport_out8(pit_port::control, 0x34);
    ioport_out8(pit_port::count0, 1000 & 0xFF);
    ioport_out8(pit_port::count0, 1000 >> 8);

    // A count takes two clocks, so the request comes after 2000 clocks and its quarter period is
    // 500 more.
    machine.pass_clocks(2000 + 499);
    EXPECT_EQ(pic.master.irr & 1, 1);
    machine.pass_clocks(1);
    EXPECT_EQ(pic.master.irr & 1, 0);
}

}  // namespace
}  // namespace ovx
