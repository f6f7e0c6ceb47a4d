/*
 * Runs whole frames on a headless machine and checks frame length, the vertical sync interrupt,
 * the switch of wait states at blanking, and what a reset builds and keeps. Small machine-code
 * programs act as the guest. The tests change global state such as cpu, gdc, pic and settings, so
 * each case constructs its own TestMachine, loads the code, and only then runs frames.
 */
#include "pccore/pccore.h"

#include <vector>

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "machine/devices/gdc.h"
#include "machine/devices/pic.h"
#include "machine/frame.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

const Bytes halt = {0xF4};
// Sets BL to 1 and AX to 0, then divides in a loop. The jump of -4 goes back to the division, and
// 0 / 1 never faults.
const Bytes divide_for_ever = {0xB3, 0x01, 0x31, 0xC0, 0xF6, 0xF3, 0xEB, 0xFC};
// Twenty bytes come before the IRET, hence the offset 14h in the vector. The IRET restores the
// trap flag from the stack, so each jump traps again.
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
        // The tolerance is 40 clocks for the whole run and not for each frame; a single clock lost
        // per frame would already give 564.
        EXPECT_NEAR(cpu.clock(), 564.0 * (gdc.timing.display_clocks + gdc.timing.blank_clocks), 40);
    }
}

TEST(FrameLoop, AVsyncInterruptThatIsNotTakenWaitsForTheNextBlanking) {
    TestMachine machine;
    machine.load(Bytes{0xF4, 0xEB, 0xFD});
    // Vector 0Ah points to 2000:0000, where a HLT keeps the processor, so CS tells later that the
    // interrupt was taken.
    mem_write_block_linear(4 * 0x0A, Bytes{0x00, 0x00, 0x00, 0x20});
    mem_write8(0x20000, 0xF4);
    // Leaves just IRQ 2 unmasked; the write to port 64h then asks for one vertical sync interrupt.
    ioport_out8(pic_port::master_mask, 0xFB);
    ioport_out8(0x64, 0);
    machine.run_frames(2);
    // Two blankings have passed with interrupts off, yet no request is left pending in the
    // controller. It is raised again at the blanking of the next frame, once the guest can take
    // it.
    EXPECT_EQ(pic.master.irr & irq_bit(Irq::vsync), 0);

    cpu.flags |= flag::interrupt;
    machine.run_frames(1);
    EXPECT_EQ(cpu.cs(), 0x2000);
}

TEST(FrameLoop, ChangesTheWaitsAndTheSyncStatusAtBlanking) {
    struct Seen {
        uint8_t text, graphics, grcg, vsync;
        bool operator==(const Seen&) const = default;
    };
    static std::vector<Seen> seen;
    seen.clear();
    const EventProc look = [](EventItem& item) {
        // The handler may also be called without the item having fired; such a call must not be
        // recorded.
        if (!item.fired()) return;
        seen.push_back({cpu.text_wait, cpu.vram_wait, cpu.grcg_wait, gdc.vsync});
        // Half a whole frame. Added to the middle of the display period it gives display + blank /
        // 2, the middle of blanking.
        const int32_t to_mid_blank = (gdc.timing.display_clocks + gdc.timing.blank_clocks) / 2;
        if (seen.size() == 1) event_set(EventId::sasi, to_mid_blank, item.proc, From::last_due);
    };

    EmulatorSettings chosen;
    chosen.vram_waits = {.text{1, 2}, .graphics{3, 4}, .grcg{5, 6}};
    TestMachine machine(chosen);
    machine.load(halt);
    // Ends at the start of a display period, so half of display_clocks from there is the middle of
    // the display.
    machine.run_frames(1);
    event_set(EventId::sasi, gdc.timing.display_clocks / 2, look, From::now);
    machine.run_frames(1);

    // Halfway through the display period, and halfway through blanking.
    EXPECT_EQ(seen, (std::vector<Seen>{{1, 3, 5, 0}, {2, 4, 6, gdc_status::vsync}}));
}

TEST(Reset, BuildsTheProcessorThatTheSwitchesAndTheModelChoose) {
    const struct {
        const char* model;
        uint8_t dip3;
        uint8_t type;
        uint16_t machine_word;
        uint32_t extended_bytes;
    } cases[] = {
        {"VX", 0x7B, cpu_type::i80286, 0x0000, 3 << 20},
        {"VM", 0xFB, cpu_type::v30, 0x0000, 0},  // switch 3-8 selects the V30, which has no memory above 1 MB
        {"EPSON", 0x7B, cpu_type::i80286, 0xFFFF, 3 << 20},
    };
    for (const auto& c : cases) {
        // The settings must be complete before the machine is constructed, since the processor is
        // chosen then. The two switch values differ in bit 7 alone.
        EmulatorSettings chosen;
        sjis_copy(chosen.model, c.model);
        chosen.dip_switches[2] = c.dip3;
        chosen.extended_memory_mb = 3;
        TestMachine machine(chosen);

        EXPECT_EQ(cpu.type, c.type) << c.model;
        EXPECT_EQ(cpu.machine_word, c.machine_word) << c.model;
        EXPECT_EQ(cpu.extended_size, c.extended_bytes) << c.model;
    }
}

TEST(Reset, OnTheGuestsRequestClearsMemoryButKeepsItsMemorySwitches) {
    TestMachine machine;
    machine.load(halt);
    // Switch 5 counts from one: it is index 4 in the settings and lies at A3FF2h. The other byte
    // is ordinary memory, which the reset clears.
    guest_memory[address::memory_switch(5)] = 0x21;
    guest_memory[0x50000] = 1;
    settings_changed = changed::floppy;
    reset_requested = true;
    machine.run_frames(1);

    // The sum is compared because processors may split the reset address differently between CS
    // and IP.
    EXPECT_EQ(cpu.base[CS] + cpu.ip, 0xFFFF0U);
    EXPECT_EQ(guest_memory[0x50000], 0);
    EXPECT_EQ(guest_memory[0xA3FF2], 0x21);
    EXPECT_EQ(settings.memory_switches[4], 0x21);
    EXPECT_EQ(settings_changed, changed::configuration);
}

}  // namespace
}  // namespace ovx
