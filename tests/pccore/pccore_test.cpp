#include "pccore/pccore.h"

#include <gtest/gtest.h>

#include "machine/devices/gdc.h"
#include "machine/devices/pic.h"
#include "machine/frame.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

const Bytes halt = {0xF4};
const Bytes divide_for_ever = {0xB3, 0x01, 0x31, 0xC0, 0xF6, 0xF3, 0xEB, 0xFC};
const Bytes single_step_for_ever = {
    0x31, 0xC0, 0x8E, 0xD8, 0xC7, 0x06, 0x04, 0x00, 0x14, 0x00,  // point vector 1 at the IRET
    0x8C, 0x0E, 0x06, 0x00, 0x68, 0x00, 0x03, 0x9D, 0xEB, 0xFE,  // set TF and IF; JMP $
    0xCF};

TEST(FrameLoop, KeepsTheDisplaysRateWhateverTheGuestDoes) {
    for (const Bytes& code : {halt, divide_for_ever, single_step_for_ever}) {
        TestMachine machine;
        machine.load(code);
        machine.run_frames(564);

        // 24.83 kHz and 440 lines make 56.4 frames a second; and no overrun of a slice adds up.
        EXPECT_NEAR(cpu.clock(), 10.0 * config.cpu_clock, 0.01 * config.cpu_clock);
        EXPECT_NEAR(cpu.clock(), 564.0 * (gdc.timing.display_clocks + gdc.timing.blank_clocks), 40);
    }
}

TEST(FrameLoop, AVsyncInterruptThatIsNotTakenWaitsForTheNextBlanking) {
    TestMachine machine;
    machine.load(Bytes{0xF4, 0xEB, 0xFD});
    mem_write_block_linear(4 * 0x0A, Bytes{0x00, 0x00, 0x00, 0x20});
    mem_write8(0x20000, 0xF4);
    ioport_out8(pic_port::master_mask, 0xFB);
    ioport_out8(0x64, 0);
    machine.run_frames(2);
    EXPECT_EQ(pic.master.irr & irq_bit(Irq::vsync), 0);

    cpu.flags |= flag::interrupt;
    machine.run_frames(1);
    EXPECT_EQ(cpu.cs(), 0x2000);
}

TEST(Reset, OnTheGuestsRequestClearsMemoryButKeepsItsMemorySwitches) {
    TestMachine machine;
    machine.load(halt);
    guest_memory[address::memory_switch(5)] = 0x21;
    guest_memory[0x50000] = 1;
    settings_changed = changed::floppy;
    reset_requested = true;
    machine.run_frames(1);

    EXPECT_EQ(cpu.base[CS] + cpu.ip, 0xFFFF0U);
    EXPECT_EQ(guest_memory[0x50000], 0);
    EXPECT_EQ(guest_memory[0xA3FF2], 0x21);
    EXPECT_EQ(settings.memory_switches[4], 0x21);
    EXPECT_EQ(settings_changed, changed::configuration);
}

}  // namespace
}  // namespace ovx
