/*
 * Checks video memory as guest code would meet it: bus reads and writes go in, port writes choose
 * the mode, and the results come back over the bus, from the planes themselves or from
 * font_memory. The tests cover text attributes, graphics banks and planes, access waits, tile
 * writes, colour compare and the glyph window. Each machine is built before the first access,
 * because the memory, ports and settings in use here are global state. Ports keep their setting
 * until written again, so the order of the port writes within a test matters.
 */
#include <gtest/gtest.h>

#include "machine/devices/display.h"
#include "machine/font_memory.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

// Takes the bytes straight from the planes, lowest plane first, so the result does not depend on
// which bank or GRCG mode the ports have selected.
Bytes bytes_at(uint32_t bank, uint32_t offset) {
    Bytes bytes;
    for (uint32_t plane = 0; plane < 4; ++plane) bytes.push_back(vram_plane(bank, plane)[offset]);
    return bytes;
}

// The last port takes two things in one byte: the glyph line in the low bits, and 20h for the left
// half; without 20h it is the right half.
void select_character(uint8_t row, uint8_t second_byte, uint8_t line_and_half) {
    ioport_out8(0xA3, row);
    ioport_out8(0xA1, second_byte);
    ioport_out8(0xA5, line_and_half);
}

TEST(TextVram, KeepsOnlyEvenAttributeBytesAndGuardsTheMemorySwitches) {
    const TestMachine machine;
    mem_write16(0xA0010, 0x1234);
    // The word is stored low byte first: 78h lands on the even address and stays, while 56h falls
    // on an odd address, which reads as zero.
    mem_write16(0xA2010, 0x5678);
    EXPECT_EQ(mem_read16(0xA0010), 0x1234);
    EXPECT_EQ(mem_read16(0xA2010), 0x0078);

    mem_write8(0xA3FE4, 0x99);
    // The switches lie four bytes apart, with index 1 at A3FE6h. A3FE4h lies between two of them
    // and is an ordinary attribute byte, so it takes the write even while the switches are locked.
    mem_write8(0xA3FE6, 0x99);
    EXPECT_EQ(mem_read8(0xA3FE4), 0x99);
    EXPECT_EQ(mem_read8(0xA3FE6), settings.memory_switches[1]);
    // This value unlocks the switches, and the write that was ignored above now succeeds.
    ioport_out8(0x68, 0x0D);
    mem_write8(0xA3FE6, 0x99);
    EXPECT_EQ(mem_read8(0xA3FE6), 0x99);
}

TEST(GraphicsVram, HasTwoBanksAndAFourthPlaneOnlyWith16Colours) {
    const TestMachine machine;
    // Before 16 colours are selected nothing answers at the fourth plane's address: the write is
    // lost and the read gives all ones.
    mem_write16(0xE0000, 0x1111);
    EXPECT_EQ(mem_read16(0xE0000), 0xFFFF);

    select_16_colours();
    // Later processor accesses go to bank 1. Bank 0 must still be zero at the end, which also
    // shows that the write above left no trace.
    ioport_out8(0xA6, 1);
    mem_write16(0xE0000, 0x2222);
    mem_write8(0xB0000, 0x33);
    EXPECT_EQ(mem_read16(0xE0000), 0x2222);
    EXPECT_EQ(bytes_at(0, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(bytes_at(1, 0), (Bytes{0, 0x33, 0, 0x22}));
}

TEST(VideoMemory, ChargesOneWaitForEachAccess) {
    const TestMachine machine(settings_with_egc());
    // Three different values, so that a measured cost tells which kind of wait was charged.
    cpu.text_wait = 3, cpu.vram_wait = 5, cpu.grcg_wait = 7;
    // remaining_clocks counts down, so the earlier value minus the later one is the cost. The pair
    // holds the cost of the read, then that of the write.
    const auto waits = [](uint32_t linear) {
        const int32_t before = cpu.remaining_clocks;
        mem_read16(linear);
        const int32_t between = cpu.remaining_clocks;
        mem_write16(linear, 0);
        return std::pair(before - between, between - cpu.remaining_clocks);
    };
    // The address is odd, so the word straddles two even-aligned words; it must still cost one
    // wait and not two.
    EXPECT_EQ(waits(0xA4001), std::pair(3, 3));
    EXPECT_EQ(waits(0xA8001), std::pair(5, 5));
    ioport_out8(0x7C, 0x80);
    EXPECT_EQ(waits(0xA8001), std::pair(7, 7));
    // In this mode only writes pass through the charger: the read costs the plain 5, the write 7.
    ioport_out8(0x7C, 0xC0);
    EXPECT_EQ(waits(0xA8001), std::pair(5, 7));
    egc_on();
    EXPECT_EQ(waits(0xA8001), std::pair(7, 7));
}

TEST(Grcg, WritesItsTiles) {
    // With 80h the tiles replace the old bytes whatever the value is. With C0h the value is a bit
    // mask: for 0Fh, tile 12h over AAh gives A2h, the low half from the tile and the high half
    // kept. A set bit among the low four of the mode shields a plane, so 85h leaves planes 0 and 2
    // alone. Without the chip, the byte goes plainly to plane 1, whose address is used.
    const struct {
        GraphicCharger chip;
        uint8_t mode, value;
        Bytes expected;
    } cases[] = {
        {GraphicCharger::grcg, 0x80, 0x00, {0x12, 0x34, 0x56, 0x78}},
        {GraphicCharger::grcg, 0x85, 0x00, {0xAA, 0x34, 0xAA, 0x78}},
        {GraphicCharger::grcg, 0xC0, 0x0F, {0xA2, 0xA4, 0xA6, 0xA8}},
        {GraphicCharger::grcg, 0xC8, 0xFF, {0x12, 0x34, 0x56, 0xAA}},
        {GraphicCharger::grcg, 0xC0, 0x00, {0xAA, 0xAA, 0xAA, 0xAA}},
        {GraphicCharger::none, 0xC0, 0x0F, {0xAA, 0x0F, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.graphic_charger = c.chip;
        const TestMachine machine(chosen);
        for (uint32_t plane = 0; plane < 4; ++plane) std::fill_n(vram_plane(1, plane), 4, 0xAA);
        ioport_out8(0xA6, 1);
        grcg_on(c.mode, {0x12, 0x34, 0x56, 0x78});
        mem_write8(0xB0000, c.value);
        // A word at an odd address, which covers offsets 1 and 2. Offset 3 was filled too and must
        // keep its AAh, to show that nothing is written past the end.
        mem_write16(0xB0001, make_word(c.value, c.value));
        for (const uint32_t offset : {0, 1, 2}) EXPECT_EQ(bytes_at(1, offset), c.expected) << int{c.mode};
        EXPECT_EQ(bytes_at(1, 3), (Bytes{0xAA, 0xAA, 0xAA, 0xAA}));
    }
}

TEST(Grcg, ReadsThePixelsThatHaveItsColour) {
    const TestMachine machine;
    // Plane 0 gets FF0Fh and plane 1 gets 0133h. The tiles ask for pixels set in plane 0 and clear
    // in the others, so the first read is FF0Fh and not 0133h, which is FE0Ch.
    mem_write16(0xA8000, 0xFF0F);
    mem_write16(0xB0000, 0x0133);
    grcg_on(0x80, {0xFF, 0x00, 0x00, 0x00});
    EXPECT_EQ(mem_read16(0xB8000), 0xFE0C);
    // Plane 1 no longer takes part, so the low byte is just plane 0's 0Fh. With 8Fh below, no
    // plane is compared and every pixel matches.
    ioport_out8(0x7C, 0x82);
    EXPECT_EQ(mem_read8(0xB8000), 0x0F);
    ioport_out8(0x7C, 0x8F);
    EXPECT_EQ(mem_read8(0xB8000), 0xFF);
}

TEST(CgWindow, ShowsTheSelectedGlyph) {
    // Where both halves show, the even address gives the left byte and the odd one the right,
    // whichever half is selected. In the other rows the selected half appears at the odd address
    // and the even one reads zero. The port gives the selected half.
    constexpr uint8_t left = 0x20, right = 0x00, line = 5;
    const struct {
        uint8_t row, second_byte, half;
        uint16_t window;  // the odd address in the high byte
        uint8_t port;
    } cases[] = {
        {0x10, 0x21, left, 0x2211, 0x11},  {0x10, 0x21, right, 0x2211, 0x22}, {0x0A, 0x21, left, 0x1100, 0x11},
        {0x0A, 0x21, right, 0x0000, 0x00}, {0x0C, 0x21, right, 0x2200, 0x22}, {0x56, 0x21, left, 0x1100, 0x11},
        {0x41, 0x00, left, 0x3300, 0x33},
    };
    const TestMachine machine;
    font_memory[0x80415] = 0x33;
    for (const auto& c : cases) {
        font_memory[0x21000 + 16 * c.row + line] = 0x11;
        font_memory[0x21800 + 16 * c.row + line] = 0x22;
        select_character(c.row, c.second_byte, c.half | line);
        EXPECT_EQ(mem_read16(0xA4FE0 + 2 * line), c.window) << int{c.row};
        EXPECT_EQ(ioport_in8(0xA9), c.port) << int{c.row};
    }
    select_character(0x41, 0x00, 16 + line);
    EXPECT_EQ(ioport_in8(0xA9), 0);
}

TEST(CgWindow, WritesOnlyUserDefinedCharacters) {
    for (const GraphicCharger chip : {GraphicCharger::grcg, GraphicCharger::grcg_plus}) {
        EmulatorSettings chosen;
        chosen.graphic_charger = chip;
        const TestMachine machine(chosen);
        for (const uint8_t row : {0x57, 0x58}) {
            select_character(row, 0x21, 0x01);
            ioport_out8(0xA9, 0x11);
            mem_write16(0xA4004, 0x2233);
        }
        const uint8_t through_window = chip == GraphicCharger::grcg_plus ? 0x22 : 0;
        EXPECT_EQ(Bytes(&font_memory[0x21D70], &font_memory[0x21D74]), (Bytes{0, 0x11, through_window, 0}));
        EXPECT_EQ(Bytes(&font_memory[0x21D80], &font_memory[0x21D84]), (Bytes{0, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace ovx
