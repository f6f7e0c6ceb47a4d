/*
 * Checks the display controller, its palettes and the log of palette changes, through guest ports,
 * direct calls and the global state that they leave behind. Each test first builds a TestMachine,
 * then works on the shared cpu, gdc and settings. Time moves in one of two ways: run_frames lets
 * the machine run whole frames, while begin_display_period fixes the beam at the top of the
 * picture so that pass_clocks or a single cpu_step can move on from a known point.
 */
#include "machine/devices/gdc.h"

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "machine/devices/gdc_palette.h"
#include "machine/devices/pic.h"
#include "machine/devices/vram.h"
#include "machine/event.h"
#include "pccore/pccore.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

const Bytes halt = {0xF4};

// Stands at the start of a display period that the test then steps through by itself.
void begin_display_period() {
    // Without a partly used slice, the frame event lies exactly display_clocks ahead, and the
    // tests can work out the beam's place from the clocks they pass.
    cpu.remaining_clocks = cpu.slice_clocks = 0;
    event_set(EventId::frame, gdc.timing.display_clocks, pccore_vsync_start, From::now);
}

TEST(Gdc, QueuesParametersUntilItsStatusIsRead) {
    const TestMachine machine;
    // Masks out the beam bits of the status, which change with time and not with the FIFO.
    constexpr uint8_t fifo_bits = 0x07;
    EXPECT_EQ(ioport_in8(0x60) & fifo_bits, gdc_status::fifo_empty);

    // The FIFO is full after 32 bytes, so the command behind them is lost.
    ioport_out8(0x62, 0x49);
    for (int i = 0; i < 32; ++i) ioport_out8(0x60, 0x75 + i);
    ioport_out8(0x62, 0xE0);
    // 0xFF means that no answer is waiting, since the lost 0xE0 never asked for one.
    EXPECT_EQ(ioport_in8(0x62), 0xFF);
    for (int i = 0; i < 33; ++i) ioport_out8(0x60, 0);
    EXPECT_EQ(ioport_in8(0x60) & fifo_bits, gdc_status::fifo_full);

    // The status read above still reported a full FIFO but also drained it, so this time the
    // command finds room.
    ioport_out8(0x62, 0xE0);
    EXPECT_EQ(ioport_in8(0x60) & fifo_bits, gdc_status::fifo_empty | gdc_status::data_ready);
    Bytes cursor;
    for (int i = 0; i < 6; ++i) cursor.push_back(ioport_in8(0x62));
    // The first parameters of 0x49 come back, the third with only its low two bits: 0x77 & 0x03 =
    // 0x03. The answer has five bytes, and a sixth read finds nothing and gives 0xFF.
    EXPECT_EQ(cursor, (Bytes{0x75, 0x76, 0x03, 0, 0, 0xFF}));
}

TEST(Gdc, TimesTheFrameByTheMastersSync) {
    // The clocks of a line are cut to a whole number before the display period is formed, but
    // those of a frame are not. In the first case 440 * 197 would be 86680, while the frame takes
    // 2 * 43556 = 87112. Deriving one from the other would therefore drift.
    const struct {
        bool khz15;
        Bytes sync;
        uint32_t lines, line_hz;
        int32_t display_clocks, frame_clocks;
    } cases[] = {
        {false, {}, 440, 2631575 / 106, 400 * 197, 2 * 43556},
        {true, {}, 260, 1789772 / 112, 200 * 307, 2 * 39985},
        {false, {0x10, 0xFE, 0x07, 0x25, 0x07, 0x07, 0, 0}, 575, 2631575 / 112, 566 * 209, 2 * 60143},  // too large
        {false, {0, 0, 0, 0, 0, 0, 1, 0}, 400, 2631575 / 100, 200 * 186, 2 * 37356},                    // too small
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.dip_switches[0] |= c.khz15;
        TestMachine machine(chosen);
        machine.load(halt);
        text_gdc.send(0x0E, c.sync);
        // Lets the new sync parameters take hold before the measurement starts.
        machine.run_frames(2);

        const uint32_t start = cpu.clocks_before_slice;
        machine.run_frames(10);
        EXPECT_EQ(cpu.clocks_before_slice - start, 10U * c.frame_clocks);
        EXPECT_EQ(gdc.timing.display_clocks, c.display_clocks);
        EXPECT_EQ(std::pair(headless.lines, headless.line_hz), std::pair(c.lines, c.line_hz));
    }
}

TEST(Gdc, StatusFollowsTheBeam) {
    TestMachine machine;
    begin_display_period();
    const auto beam = [] { return ioport_in8(0xA0) & (gdc_status::vsync | gdc_status::hblank); };

    // A line has 197 clocks, and the bit is set for the last 148 of them.
    machine.pass_clocks(20);
    // Clock 20 lies in the first 197 - 148 = 49 clocks of the line, where the bit is clear. About
    // clock 120 is past them, and 400 more lines lead beyond the display period.
    EXPECT_EQ(beam(), 0);
    machine.pass_clocks(100);
    EXPECT_EQ(beam(), gdc_status::hblank);
    machine.pass_clocks(400 * 197);
    EXPECT_TRUE(beam() & gdc_status::vsync);
}

TEST(Gdc, SkipsLoopsThatWaitForTheVerticalSync) {
    // The bytes follow "in al, 60h", and a loop counts only if its jump leads back to that
    // instruction. In the first case the code is 6 bytes long and 0xFA is -6, so it does. In the
    // fifth it is 8 bytes long, and the same -6 lands on offset 2.
    const struct {
        Bytes after_in;
        bool in_vsync, skipped;
    } cases[] = {
        {{0xA8, 0x20, 0x74, 0xFA}, false, true},
        {{0x24, 0x20, 0x75, 0xFA}, true, true},
        {{0xEB, 0x00, 0xE6, 0x5F, 0xA8, 0x20, 0x74, 0xF6}, false, true},
        {{0xA8, 0x20, 0x74, 0xFA}, true, false},               // the wait is over
        {{0xEB, 0x00, 0xA8, 0x20, 0x74, 0xFA}, false, false},  // jumps elsewhere
        {{0xA8, 0x04, 0x74, 0xFA}, false, false},              // waits for the FIFO
    };
    for (const auto& c : cases) {
        TestMachine machine;
        Bytes code = {0xE4, 0x60};
        code.insert(code.end(), c.after_in.begin(), c.after_in.end());
        machine.load(code);
        // Leaves the frame event, set next, as the only one pending.
        event_clear();
        begin_display_period();
        gdc.vsync = c.in_vsync ? gdc_status::vsync : 0;
        cpu_step();
        EXPECT_EQ(cpu.remaining_clocks < 0, c.skipped);
        // A skipped wait must look finished to the guest: AL holds the status from after the
        // change, so the vsync bit is the opposite of the one at the start.
        EXPECT_EQ((cpu.al() & gdc_status::vsync) != 0, c.in_vsync != c.skipped);
    }
}

TEST(Gdc, InterruptsOnceAtTheFirstVerticalSyncThatTheGuestCanTake) {
    TestMachine machine;
    // clang-format off
    machine.load(Bytes{0xF4, 0xEB, 0xFD,                      // hlt; jmp back
                       0x43, 0xB0, 0x20, 0xE6, 0x00, 0xCF});  // inc bx; end of interrupt; iret
    // clang-format on
    mem_write16(4 * 0x0A, 3);
    // Vector 0x0A points to offset 3 of the loaded code, just behind the jump, where the handler
    // counts in BX.
    mem_write16(4 * 0x0A + 2, TestMachine::code_segment);
    ioport_out8(pic_port::master_mask, static_cast<uint8_t>(~irq_bit(Irq::vsync)));
    cpu.bx() = 0;

    // Arms one interrupt. With interrupts disabled, the frames that pass must not leave a request
    // in the PIC.
    ioport_out8(0x64, 0);
    machine.run_frames(2);
    EXPECT_FALSE(pic.master.irr & irq_bit(Irq::vsync));

    // While the last one is in service, the next waits too.
    cpu.flags |= flag::interrupt;
    pic.master.isr = irq_bit(Irq::vsync);
    machine.run_frames(1);
    EXPECT_EQ(cpu.bx(), 0);

    pic.master.isr = 0;
    machine.run_frames(3);
    // Three frames give one interrupt, as the handler does not write port 0x64 to arm another.
    EXPECT_EQ(cpu.bx(), 1);
}

TEST(Gdc, SwitchesTheEgcOnlyWhileItIsUnlockedAndFitted) {
    // 0x07 unlocks and 0x06 locks, while 0x05 and 0x04 switch on and off. A write made while
    // locked has no effect but is remembered, and only a change switches. So in the second case
    // the later 0x05 repeats the earlier one and does nothing, and in the third the 0x04 between
    // them makes it count.
    const struct {
        GraphicCharger chip;
        Bytes writes;
        bool on;
    } cases[] = {
        {GraphicCharger::egc, {0x07, 0x05, 0x06, 0x04}, true},
        {GraphicCharger::egc, {0x05, 0x07, 0x05}, false},
        {GraphicCharger::egc, {0x05, 0x07, 0x04, 0x05}, true},
        {GraphicCharger::grcg_plus, {0x07, 0x05}, false},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.graphic_charger = c.chip;
        const TestMachine machine(chosen);
        for (const uint8_t value : c.writes) ioport_out8(0x6A, value);
        EXPECT_EQ((vram_access_mode.bits & vram_mode::egc) != 0, c.on);
    }
}

TEST(PaletteLog, RecordsChangesOfTheDisplayPeriodUntilItIsFull) {
    TestMachine machine;
    settings.raster_palette = frame_draw = true;
    select_16_colours();
    begin_display_period();
    palette_begin_frame();

    machine.pass_clocks(1000);
    gdc_set_analog_palette(1, component::blue, 0x17);  // the same level as before
    gdc_set_analog_palette(2, component::red, 0x03);
    ASSERT_EQ(palette_log.count, 1);
    EXPECT_EQ(palette_log.events[0].clocks_left, gdc.timing.display_clocks - 1000);
    // Each colour has four slots and red is the slot at 2, so colour 2 gives 2 * 4 + 2 = 10.
    EXPECT_EQ(palette_log.events[0].index, 10);

    // The alternating level makes nearly every call a change, more than the log can hold. The
    // palette itself must go on following: the last i is 1099, which leaves 1.
    for (int i = 0; i < 1100; ++i) gdc_set_analog_palette(0, component::green, i % 2);
    EXPECT_EQ(palette_log.count, 1024);
    EXPECT_EQ(gdc.analog_palette[0][component::green], 1);
}

TEST(Palette, TakesDefaultsAndSingleDigitalColours) {
    const TestMachine machine;
    gdc_default_palettes();
    gdc_set_digital_palette_nibble(1, 6);
    gdc_set_digital_palette_nibble(6, 0);
    // Byte n & 3 holds colours n and n + 4, the lower one in its high nibble. Colour 1 set to 6
    // turns byte 1 into 0x65, and colour 6 set to 0 turns byte 2 into 0x20.
    EXPECT_EQ(gdc.digital_palette, (DigitalPalette{0x04, 0x65, 0x20, 0x37}));

    using Entry = AnalogPalette::value_type;
    EXPECT_EQ(gdc.analog_palette[2], (Entry{0, 0, 15, 0}));
    EXPECT_EQ(gdc.analog_palette[8], (Entry{7, 7, 7, 0}));
    EXPECT_EQ(gdc.analog_palette[13], (Entry{10, 10, 0, 0}));
}

}  // namespace
}  // namespace ovx
