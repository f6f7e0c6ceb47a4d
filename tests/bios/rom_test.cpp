// The ROM area and its traps.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "disk/fdd.h"
#include "machine/devices/fdc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/pic.h"
#include "support/disk_images.h"
#include "support/headless/booted_machine.h"

namespace ovx {
namespace {

// Sums the bytes at even and at odd offsets separately, each sum wrapping at 256, so an error in
// one half cannot be cancelled by one in the other.
bool sums_to_zero(uint32_t linear, uint32_t size) {
    uint8_t sums[2] = {};
    for (uint32_t i = 0; i < size; ++i) sums[i % 2] += guest_memory[linear + i];
    return sums[0] == 0 && sums[1] == 0;
}

TEST(BiosRom, HasItsFixedPlacesOnEveryModel) {
    const struct {
        const char* model;
        uint8_t itf_entry;
    } cases[] = {{"VX", 0}, {"EPSON", 4}, {"VM", 8}};
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        sjis_copy(chosen.model, c.model);
        TestMachine machine(chosen);
        EXPECT_TRUE(sums_to_zero(0xE8000, 0x10000));
        EXPECT_TRUE(sums_to_zero(0xF8000, 0x8000));
        // Decodes as nop; retf at FFFE8h and again at FFFECh, then at FFFF0h, where the processor
        // starts, a far jump to FD80:0000.
        EXPECT_EQ(peek(0xFFFE8, 13), (Bytes{0x90, 0xCB, 0, 0, 0x90, 0xCB, 0, 0, 0xEA, 0, 0, 0x80, 0xFD}));
        // The second bank's far jump goes to F800h with a model-dependent offset: 0 for VX, 4 for
        // EPSON, 8 for VM.
        EXPECT_EQ(peek(0x1FFFF0, 5), (Bytes{0xEA, c.itf_entry, 0, 0x00, 0xF8}));
        EXPECT_EQ(peek(0x1C0000, 0x8000), peek(0x1F8000, 0x8000));
        EXPECT_EQ(peek(0x1E8000, 0x10000), peek(0xE8000, 0x10000));
        // Bytes(37) is 37 zeros, so these two ranges must be blank on an EPSON and must hold
        // something on the other models.
        EXPECT_EQ(peek(0xE8DD8, 37) == Bytes(37), config.is_epson());
        EXPECT_EQ(peek(0xF538E, 39) == Bytes(39), config.is_epson());
    }
}

TEST(BiosRom, HasTheTablesThatGuestsRead) {
    TestMachine machine;
    EXPECT_EQ(peek(0xFD840, 64), words({0x166, 0x166, 0x1C4, 0x166, 0x166, 0x166, 0x166, 0x166, 0x1FC, 0x22B, 0x161,
                                        0x161, 0x08C, 0x161, 0x161, 0x161, 0x161, 0x161, 0x090, 0x275, 0x161, 0x161,
                                        0x161, 0x161, 0x096, 0x09C, 0x2FD, 0x0A8, 0x0AC, 0x166, 0x000, 0x0B0}));
    // The second argument of words() adds plain bytes after the words: 4 words and 16 bytes make
    // the 24 compared.
    EXPECT_EQ(peek(0xFF2AF, 24),
              words({0x1AB7, 0x1AB7, 0x1AB7, 0x1AB7},
                    {0x00, 0x00, 0x00, 0x00, 0x1A, 0x07, 0x1A, 0x1B, 0x1A, 0x0E, 0x1A, 0x36, 0x0F, 0x0E, 0x0F, 0x2A}));
    EXPECT_EQ(peek(0xFF2DD, 2), words({0x1ADF}));
    EXPECT_EQ(peek(0xFF2EF, 12), (Bytes{0x09, 0x2A, 0x09, 0x50, 0x05, 0x1B, 0x05, 0x3A, 0x05, 0x35, 0x05, 0x74}));
    EXPECT_EQ(peek(0xFFB67, 2), words({0x1980}));
    EXPECT_EQ(peek(0xFF190, 8), (Bytes{0x12, 0x1B, 0x12, 0x54, 0, 0, 0, 0}));
    EXPECT_EQ(peek(0xF9934, 20), words({0xAC, 0x80, 0xAD, 0x4C0, 0xAE, 0x88, 0xAF, 0x8C, 0xCE, 0x90}));
}

TEST(BiosRom, TakesAUsersImageOnlyWhenItIsWhole) {
    // E8000h to FFFFFh is 18000h = 98304 bytes. One byte less is refused, while a longer file is
    // taken.
    for (const uint32_t size : {98303, 98304, 100000}) {
        Bytes image(size, 0x11);
        // Offset 0 of the image belongs at E8000h. The marks stand at one address off a 16-byte
        // boundary and at two on it.
        for (const uint32_t linear : {0xF0008, 0xF0020, 0xF0040}) std::copy_n("$PnP", 4, &image[linear - 0xE8000]);
        const TempFolder folder;
        folder.write("bios.rom", image);
        TestMachine machine({}, &folder);

        const bool taken = size >= 98304;
        EXPECT_EQ(config.rom_flags, taken);
        EXPECT_EQ(peek(0xE8000, 0x8000) == Bytes(0x8000, 0x11), taken);
        EXPECT_EQ(peek(0xF9900, 1219) == Bytes(1219, 0x11), taken);
        EXPECT_EQ(peek(0xF0008, 4), to_bytes("$PnP"));
        // Of the three marks only this one changes, and only in an image that is taken: F0008h is
        // not on a 16-byte boundary, and F0040h comes after a mark already found.
        EXPECT_EQ(peek(0xF0020, 4), to_bytes(taken ? "nP$P" : "$PnP"));
        EXPECT_EQ(peek(0xF0040, 4), to_bytes("$PnP"));
        // These bytes, sti; clc; nop; iret, must be there in place of the image's 11h. The nop at
        // FD898h is a trap address.
        EXPECT_EQ(peek(0xFD896, 4), (Bytes{0xFB, 0xF8, 0x90, 0xCF}));
        // A plain fill of 11h sums to zero by itself, since 4000h * 11h = 44000h. The code laid
        // over it upsets that, so the sum has to be evened out afterwards.
        EXPECT_TRUE(sums_to_zero(0xF8000, 0x8000));
    }
}

TEST(BiosRom, TrapsChargeTheirClocks) {
    const struct {
        uint32_t linear;
        bool second_bank;
        int32_t clocks;
    } cases[] = {{0xFD898, false, 200}, {0xFD888, false, 500}, {0xFFFEC, false, 2000}, {0xF9990, false, 500},
                 {0xF9994, false, 0},   {0xF9951, false, 0},   {0xFD899, false, 0},    {0xFD898, true, 0}};
    BootedMachine machine;
    for (const auto& c : cases) {
        // A service may change the registers and uses up clocks, so each case starts from the same
        // values.
        cpu.ax() = 0x0280;
        cpu.rom_bank = c.second_bank;
        cpu.remaining_clocks = 10000;
        bios_trap_dispatch(c.linear);
        // The charge is whatever the dispatch took from the 10000. FD898h costs 200 in the first
        // bank and nothing in the second, where the same address is no trap.
        EXPECT_EQ(10000 - cpu.remaining_clocks, c.clocks) << std::hex << c.linear;
    }
}

TEST(BiosRom, EndsAnInterruptThatNobodyHandles) {
    BootedMachine machine;
    for (const uint8_t irq : {3, 9}) {
        ioport_out8(0x02, 0x77);
        // The interrupt ends the first hlt. The cli then makes the second one final, which is the
        // halt that the run waits for.
        machine.load(Bytes{0xFB, 0xF4, 0xFA, 0xF4});  // sti; hlt; cli; hlt
        pic_raise_irq(static_cast<Irq>(irq));
        ASSERT_TRUE(machine.run_to_halt(2));
        EXPECT_EQ(pic.master.isr | pic.slave.isr, 0);
    }
}

TEST(BiosRom, SwitchesToProtectedModeForAProgramThatInstallsIt) {
    BootedMachine machine;
    // The entries at 08h and 10h describe the descriptor table itself (limit 3Fh, eight entries)
    // and the interrupt table (limit 3FFh).
    Bytes gdt = words({0, 0, 0, 0, 0x3F, 0x0000, 0x0003, 0, 0x3FF, 0, 0, 0});
    // Fills selectors 18h, 20h, 28h and 30h. The value is bits 16 to 23 of the base, so 12h gives
    // 120000h.
    for (const int base : {0x12, 0x13, 0x01, 0x01}) {
        for (const uint8_t byte : words({0xFFFF, 0, 0x9300 | base, 0})) gdt.push_back(byte);
    }
    poke(BootedMachine::data, gdt);
    // A vector holds the offset first, so 1Fh now leads to FD80:031C, linear FDB1Ch.
    poke(0x1F * 4, words({0x031C, 0xFD80}));

    machine.call(0x1F, {.ax = 0x9100, .dx = 0x2028});
    EXPECT_EQ(cpu.msw & 1, 1);
    // The order is ES, CS, SS, DS: ES takes selector 20h and so base 130000h from the second entry
    // of the loop above.
    EXPECT_EQ(cpu.selector, (std::array<uint16_t, 4>{0x20, 0x30, 0x28, 0x18}));
    EXPECT_EQ(cpu.base, (std::array<uint32_t, 4>{0x130000, 0x10000, 0x10000, 0x120000}));
    EXPECT_EQ(cpu.sp(), 0xFFFE);
    // DH is the master's first vector and DL the slave's: 20h and 28h.
    EXPECT_EQ(make_word(pic.slave.icw[1], pic.master.icw[1]), 0x2028);
    // Bases such as 130000h have address bit 20 set and would fold to 030000h with the line
    // masked.
    EXPECT_EQ(cpu.address_mask, a20_on_mask);
}

TEST(BiosRom, ProbesTheProcessorByAResetWhenAsked) {
    BootedMachine machine;
    guest_memory[0x480] |= 0x02;
    // A value that cannot pass for the result, so the zero read below must have been written by
    // the probe.
    poke(0x486, words({0x1234}));
    // A far jump to FD80:00B9, in the ROM.
    machine.load(Bytes{0xEA, 0xB9, 0x00, 0x80, 0xFD});
    ASSERT_TRUE(machine.run_until([] { return cpu.cs() == 0xE800; }, 5));
    EXPECT_EQ(peek16(0x486), 0);
    EXPECT_EQ(ioport_in8(0x35) & 0x80, 0x80);
}

// Small and extreme values are the ones that get past a service's first checks.
uint8_t awkward_byte(std::mt19937& random) {
    constexpr uint8_t favourites[] = {0, 0, 0, 0, 1, 2, 3, 0x7F, 0x80, 0x90, 0xFF, 0xFF};
    // Two draws in three come from the list, where four of twelve entries are 0. The rest are
    // uniform, so every byte value can occur.
    return random() % 3 ? favourites[random() % std::size(favourites)] : low_byte(random());
}

TEST(BiosRom, ServicesSurviveAnyRegistersAndAnyWorkArea) {
    // Declared before the machine and so destroyed after it: the disk images stay in place while
    // the machine may use them.
    const TempFolder folder;
    EmulatorSettings chosen;
    sjis_copy(chosen.hdd_image[0], folder.write("a.hdi", hdi_image({})).c_str());
    chosen.floppy_144 = true;
    BootedMachine machine(chosen);
    fdd_open(0, folder.write("a.d88", d88_image({})).c_str(), FloppyType::by_extension, false);
    fdd_open(1, folder.write("b.fdi", fdi_image({})).c_str(), FloppyType::by_extension, false);

    // The seed is fixed, so a failing round number leads to the same registers and memory on the
    // next run.
    std::mt19937 random(1);
    const auto scramble = [&](std::span<uint8_t> bytes) {
        std::ranges::generate(bytes, [&] { return awkward_byte(random); });
    };
    for (int round = 0; round < 10000; ++round) {
        // The registers come first, because two of the blocks filled below lie at addresses made
        // from DS and BX.
        scramble(bytes_of(cpu.regs));
        scramble(bytes_of(cpu.selector));
        scramble(guest_bytes(0x4C0, 0x140));
        scramble(guest_bytes(address::linear(cpu.ds(), 0x620), 24));
        scramble(guest_bytes(address::linear(cpu.ds(), cpu.bx()), 42));
        if (round % 2) cpu.ah() = low_byte(random() % 0x50);
        ioport_out8(0xBE, random() % 8 ? 3 : 0);
        cpu.remaining_clocks = cpu.slice_clocks;

        // Three rounds in four use the twelve addresses from FD888h, the rest the eighteen from
        // F9950h. AH is narrowed only on odd rounds, so never for the second group.
        bios_trap_dispatch(round % 4 ? 0xFD888 + 4 * (random() % 12) : 0xF9950 + 4 * (random() % 18));
        ASSERT_TRUE(is_valid(fdc) && is_valid(gdc) && is_valid(display)) << round;
    }
}

}  // namespace
}  // namespace ovx
