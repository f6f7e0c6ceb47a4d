/*
 * Tests the clock of the emulated machine, both through its ports and by direct calls.
 * read_clock_chip shifts the time out bit by bit as a guest would, and the tests compare it with a
 * time that was set or that passing frames have advanced. The test of carries needs no machine,
 * since it works on a LocalTime of its own.
 */
#include "machine/devices/calendar.h"

#include <gtest/gtest.h>

#include "support/headless/test_machine.h"

namespace ovx {
namespace {

// As a guest does it: time read, register shift, and then one bit for each clock pulse.
BcdTime read_clock_chip(bool serial_commands) {
    const uint8_t lines = serial_commands ? 7 : 1;
    for (const uint8_t command : {3, 1}) {
        for (int bit = 0; serial_commands && bit < 4; ++bit) {
            ioport_out8(0x20, 7 | (command >> bit & 1) << 5);
            ioport_out8(0x20, 0x17);
        }
        ioport_out8(0x20, serial_commands ? 7 : command);
        ioport_out8(0x20, 0x08);
    }
    BcdTime time{};
    for (int bit = 0; bit < 48; ++bit) {
        // Bits arrive lowest first, beginning with the seconds in time[5]: bit 10 becomes bit 2 of
        // the minutes in time[4]. The first bit is there before any pulse, so the read comes ahead
        // of the pulse.
        time[5 - bit / 8] |= (ioport_in8(0x33) & 1) << bit % 8;
        ioport_out8(0x20, lines);
        ioport_out8(0x20, lines | 0x10);
    }
    return time;
}

TEST(Calendar, ClockChipGivesTheTimeWhichAdvancesWithTheFrames) {
    TestMachine machine;
    machine.load(Bytes{0xF4});
    machine.run_frames(563);
    EXPECT_EQ(read_clock_chip(false), (BcdTime{0x01, 0x26, 0x03, 0x04, 0x05, 0x15}));
    machine.run_frames(1);
    EXPECT_EQ(calendar_read_bcd()[5], 0x16);
}

TEST(Calendar, ClockChipTakesSerialCommands) {
    const TestMachine machine;
    calendar_set_bcd({0x98, 0xC3, 0x23, 0x19, 0x47, 0x38});
    EXPECT_EQ(read_clock_chip(true), (BcdTime{0x98, 0xC3, 0x23, 0x19, 0x47, 0x38}));
}

TEST(Calendar, CarriesIntoTheNextDay) {
    // The hours, minutes and seconds missing from after are zero, which is midnight. Two-digit
    // years from 80 belong to the 1900s and 79 is 2079. A month of zero also carries, from day 30
    // into January.
    const struct {
        BcdTime before, after;
        uint16_t year;
    } cases[] = {
        {{0x79, 0x16, 0x31}, {0x79, 0x20, 0x01}, 2079}, {{0x24, 0x23, 0x28}, {0x24, 0x24, 0x29}, 2024},
        {{0x23, 0x22, 0x28}, {0x23, 0x33, 0x01}, 2023}, {{0x99, 0xC5, 0x31}, {0x00, 0x16, 0x01}, 2000},
        {{0x80, 0x00, 0x30}, {0x80, 0x11, 0x01}, 1980},
    };
    for (const auto& c : cases) {
        LocalTime time{};
        calendar_from_bcd(time, {c.before[0], c.before[1], c.before[2], 0x23, 0x59, 0x59});
        calendar_advance_second(time);
        EXPECT_EQ(calendar_to_bcd(time), c.after);
        EXPECT_EQ(time.year, c.year);
    }
}

TEST(Calendar, ReadsTheHostOnceAFrameWhenItFollowsIt) {
    const TestMachine machine;
    settings.calendar_follows_host = true;
    headless.local_time.second = 30;
    EXPECT_EQ(calendar_read_bcd()[5], 0x30);
    headless.local_time.second = 31;
    EXPECT_EQ(calendar_read_bcd()[5], 0x30);
    calendar_frame_tick();
    EXPECT_EQ(calendar_read_bcd()[5], 0x31);
}

}  // namespace
}  // namespace ovx
