/*
 * Drives the mouse by host keys and reads its motion, buttons and interrupts through the guest's
 * ports. The fixture puts the keys into mouse mode, pass_frames turns held keys into motion, and
 * read_count fetches a counter in two halves. The order of reads matters, because raising the
 * latch line takes over the motion so far and starts the count again from zero.
 */
#include "machine/devices/mouse.h"

#include <gtest/gtest.h>

#include "machine/devices/keystat.h"
#include "machine/devices/pic.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

constexpr uint16_t port_a = 0x7FD9, port_c = 0x7FDD;
constexpr uint8_t latch = 0x80, y_axis = 0x40;

// Bit 0x20 chooses the high half of the count. The cast drops the button bits that the shift moves
// past bit 7 and restores the sign: halves of 0xF and 0xF give 0xFF, which is -1.
int read_count(uint8_t lines) {
    ioport_out8(port_c, lines | 0x10);
    const int low = ioport_in8(port_a) & 0x0F;
    ioport_out8(port_c, lines | 0x30);
    return static_cast<int8_t>(ioport_in8(port_a) << 4 | low);
}

struct Mouse : testing::Test {
    Mouse() {
        settings.key_mode = KeyMode::mouse;
        ioport_out8(port_c, 0x10);
    }

    // A little longer than a frame, so that all of its motion arrives.
    void pass_frames(int count) {
        for (int i = 0; i < count; ++i) {
            mouse_frame_update();
            machine.pass_ms(19);
        }
    }

    // Members are built before the constructor's body runs, so the key mode and the port write
    // there reach a finished machine.
    TestMachine machine;
};

TEST_F(Mouse, KeysMoveItFasterTheLongerTheyAreHeld) {
    keystat_host_key(0x3B);
    for (const int step : {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4}) {
        pass_frames(1);
        EXPECT_EQ(read_count(latch), -step);
        // Lowers the latch line, so that the next read with it raises it anew. The running count
        // is 0, as latching cleared it.
        EXPECT_EQ(read_count(0), 0);
    }

    // A frame's motion arrives as its clocks pass.
    mouse_frame_update();
    machine.pass_ms(9);
    // The step is 4 by now, and 9 ms is about half a frame.
    EXPECT_EQ(read_count(0), -2);

    keystat_host_key(0x3D);
    pass_frames(60);
    // The counters stop at the ends of their range and do not wrap, however long the keys are
    // held.
    EXPECT_EQ(read_count(latch), -128);
    EXPECT_EQ(read_count(latch | y_axis), 127);
}

// A key let go while the mouse was not driven by keys starts slowly again when it next moves the mouse.
TEST_F(Mouse, KeysStartSlowlyAfterAChangeOfKeyMode) {
    keystat_host_key(0x3B);
    pass_frames(20);
    read_count(latch);
    read_count(0);
    settings.key_mode = KeyMode::keyboard;
    keystat_release_mode_keys();
    keystat_host_key(0xBB);
    settings.key_mode = KeyMode::mouse;
    keystat_release_mode_keys();

    keystat_host_key(0x3B);
    pass_frames(1);
    // Had the speed been kept, this step would be 4, as it is after 20 frames in the test above.
    EXPECT_EQ(read_count(latch), -1);
}

TEST_F(Mouse, ButtonsAreActiveLowAndCanFireRapidly) {
    pass_frames(1);
    EXPECT_EQ(ioport_in8(port_a), 0xE0);
    keystat_host_key(0x1C);
    pass_frames(1);
    EXPECT_EQ(ioport_in8(port_a), 0x60);

    settings.mouse_rapid = true;
    const uint8_t before = ioport_in8(port_a);
    pass_frames(1);
    EXPECT_EQ(ioport_in8(port_a) ^ before, 0x80);
}

TEST_F(Mouse, InterruptsAtItsRateWhileEnabled) {
    const auto interrupts_in_a_second = [&] {
        int count = 0;
        // Samples far more often than the fastest rate of 120 a second and lowers the request each
        // time, so each interrupt counts once.
        for (int ms = 0; ms < 998; ++ms) {
            count += (pic.slave.irr & irq_bit(Irq::mouse)) != 0;
            pic_lower_irq(Irq::mouse);
            machine.pass_ms(1);
        }
        return count;
    };
    for (uint8_t rate = 0; rate < 4; ++rate) {
        ioport_out8(0xBFDB, rate);
        // As commands to an 8255, 0x08 clears bit 4 of port C and 0x09 sets it. That is the 0x10
        // which the fixture and read_count keep set.
        ioport_out8(0x7FDF, 0x08);
        EXPECT_EQ(interrupts_in_a_second(), 120 >> rate);
        ioport_out8(0x7FDF, 0x09);
        EXPECT_EQ(interrupts_in_a_second(), 0);
    }
}

}  // namespace
}  // namespace ovx
