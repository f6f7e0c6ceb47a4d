/*
 * Tests the floppy controller with a disk image of known contents in drive 0. Commands go in
 * through the ports, mostly by way of FloppyDriver, and the data moves by DMA to or from guest
 * memory or byte by byte through the data port. The tests compare the result bytes, the data, the
 * status register and the image file. DMA must be started before the command that uses it, and
 * time must pass before some seeks can be sensed.
 */
#include "machine/devices/fdc.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "disk/diskmedia.h"
#include "machine/devices/pic.h"
#include "support/disk_images.h"
#include "support/headless/floppy_driver.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

struct Fdc : testing::Test {
    // The members are built in the order of their declaration, so the contents and the machine
    // with its folder are ready when the image is written and opened.
    Fdc() { fdd_open(0, machine.folder().write("a.d88", d88_image(contents)).c_str(), FloppyType::d88, false); }

    Bytes sectors(uint32_t c, uint32_t h, uint32_t r, uint32_t count) const {
        // The sectors of a track follow one another in the contents, so a run of them is one
        // stretch of 1024 bytes each.
        const uint8_t* first = &contents[floppy_1250k.offset(c, h, r)];
        return {first, first + count * 1024};
    }

    const Bytes contents = disk_pattern(floppy_1250k.size());
    TestMachine machine;
    FloppyDriver driver;
};

Bytes memory(uint32_t linear, uint32_t size) { return {&guest_memory[linear], &guest_memory[linear + size]}; }

TEST_F(Fdc, GuestFormatsWritesAndReadsBack) {
    const Bytes saved_game = disk_pattern(2048, 7);
    std::ranges::copy(saved_game, &guest_memory[0x20000]);
    machine.load(guest_program("floppy_round_trip"));
    ASSERT_TRUE(machine.run_to_halt());

    // The guest formats with E5h and then writes its 2048 bytes over sectors 2 and 3, which begin
    // at byte 1024 of the track.
    Bytes track(8192, 0xE5);
    std::ranges::copy(saved_game, &track[1024]);
    EXPECT_EQ(memory(0x30000, 8192), track);
    // The results stand seven bytes apart. For the first only the three status bytes are compared,
    // and for the other two all seven.
    EXPECT_EQ(memory(0x40000, 3), (Bytes{4, 0, 0}));
    EXPECT_EQ(memory(0x40007, 14), (Bytes{4, 0, 0, 3, 1, 3, 3, /**/ 4, 0, 0, 3, 1, 9, 3}));

    Bytes disk = contents;
    std::ranges::copy(track, &disk[floppy_1250k.offset(3, 1, 1)]);
    fdd_eject(0);
    EXPECT_EQ(machine.folder().read("a.d88"), d88_image(disk));
}

TEST_F(Fdc, TransfersEndWithTheResultOfTheirCause) {
    const struct {
        const char* what;
        // A result of seven bytes is ST0, ST1, ST2, then cylinder, head, record and size code.
        // After 100 bytes of record 2 the record is 3, since a sector begun counts as done. A read
        // that passes the last record, given by the seventh command byte, ends with 40h and 80h,
        // and a multi-track read moves to the other head or the next cylinder.
        Bytes command;
        uint32_t dma_bytes;
        Bytes result;
    } cases[] = {
        {"terminal count inside a sector", {0x46, 0, 0, 0, 2, 3, 8, 0, 0}, 100, {0, 0, 0, 0, 0, 2, 3}},
        {"past EOT", {0x46, 0, 0, 0, 2, 3, 2, 0, 0}, 2048, {0x40, 0x80, 0, 0, 0, 3, 3}},
        {"multi-track, end of head 0", {0xC6, 0, 0, 0, 8, 3, 8, 0, 0}, 1024, {0, 0, 0, 0, 1, 1, 3}},
        {"multi-track, end of head 1", {0xC6, 4, 0, 1, 8, 3, 8, 0, 0}, 1024, {4, 0, 0, 1, 0, 1, 3}},
        {"no such record", {0x46, 0, 0, 0, 9, 3, 9, 0, 0}, 1024, {0x40, 0x04, 0, 0, 0, 9, 3}},
        {"FM on an MFM track", {0x06, 0, 0, 0, 1, 3, 8, 0, 0}, 1024, {0x40, 0x04, 0, 0, 0, 1, 3}},
        {"empty drive", {0x46, 1, 0, 0, 1, 3, 8, 0, 0}, 1024, {0x49, 0, 0, 0, 0, 1, 3}},
        {"READ ID", {0x4A, 4}, 1, {4, 0, 0, 0, 1, 1, 3}},
        {"READ ID in FM", {0x0A, 0}, 1, {0x40, 0x01, 0, 0, 0, 8, 3}},
        {"READ ID of an empty drive", {0x4A, 1}, 1, {0x49, 0, 0, 0, 0, 8, 3}},
        {"drive status", {0x04, 4}, 1, {0x3C}},
        {"drive status without a disk", {0x04, 1}, 1, {0x19}},
        {"drive status without a drive", {0x04, 2}, 1, {0x82}},
        {"scan", {0x11, 0, 0, 0, 0, 0, 0, 0, 0}, 1, {0x80}},
        {"invalid", {0x1F}, 1, {0x80}},
        {"specify", {0x03, 0xDF, 0x02}, 1, {}},
    };
    for (const auto& c : cases) {
        driver.start_dma_to_memory(c.dma_bytes);
        EXPECT_EQ(driver.command(c.command), c.result) << c.what;
        // 80h means ready for a new command, so no result byte is left over to disturb the next
        // case.
        EXPECT_EQ(ioport_in8(0x90), 0x80) << c.what;
    }
}

// A program reads or writes a whole cylinder with one command.
TEST_F(Fdc, MultiTrackTransferGoesOnWithTheSecondSide) {
    driver.start_dma_to_memory(4 * 1024);
    // Four sectors from record 7 are 7 and 8 of head 0, then 1 and 2 of head 1, so the result
    // names record 3 of head 1.
    EXPECT_EQ(driver.command({0xC6, 0, 0, 0, 7, 3, 8, 0x1B, 0xFF}), (Bytes{4, 0, 0, 0, 1, 3, 3}));
    Bytes expected = sectors(0, 0, 7, 2);
    std::ranges::copy(sectors(0, 1, 1, 2), std::back_inserter(expected));
    EXPECT_EQ(FloppyDriver::received(4 * 1024), expected);

    driver.start_dma_to_memory(3 * 1024);
    // Head 1 is the last side. After record 8 nothing follows, and the request for three sectors
    // ends in an error after one.
    EXPECT_EQ(driver.command({0xC6, 4, 0, 1, 8, 3, 8, 0x1B, 0xFF}), (Bytes{0x44, 0x80, 0, 0, 1, 9, 3}));

    const Bytes data = disk_pattern(2 * 1024, 5);
    driver.start_dma_from_memory(data);
    // A write names the last sector it wrote, record 1 of head 1, where the read above named the
    // one after its last.
    EXPECT_EQ(driver.command({0xC5, 0, 0, 0, 8, 3, 8, 0x1B, 0xFF}), (Bytes{4, 0, 0, 0, 1, 1, 3}));
    EXPECT_EQ(driver.read_at({0, 0, 8, 3}, 1024), Bytes(data.begin(), data.begin() + 1024));
    EXPECT_EQ(driver.read_at({0, 1, 1, 3}, 1024), Bytes(data.begin() + 1024, data.end()));
}

TEST_F(Fdc, SeeksReportThroughTheInterruptOfTheActiveInterface) {
    EXPECT_EQ(driver.command({0x08}), Bytes{0x80});
    EXPECT_EQ(driver.seek(7), (Bytes{0x20, 7}));
    EXPECT_EQ(pic.slave.irr, irq_bit(Irq::floppy_1m));
    EXPECT_EQ(driver.command({0x08}), Bytes{0x80});

    // The request of the first interface is taken back, so that the next comparison sees the other
    // interface's alone.
    pic_lower_irq(Irq::floppy_1m);
    const FloppyDriver empty_drive(1, false);
    // 69h is an abnormal end (40h) of a seek (20h) with drive 1 not ready (08h and 01h).
    EXPECT_EQ(empty_drive.seek(7), (Bytes{0x69, 0}));
    EXPECT_EQ(pic.slave.irr, irq_bit(Irq::floppy_640k));
    empty_drive.command({0x07, 1});
    machine.pass_ms(1);
    EXPECT_EQ(empty_drive.command({0x08}), (Bytes{0x29, 0}));

    // The other interface is active now, so this byte must be lost. Had it arrived as a command,
    // the controller would be waiting for a parameter and its status would not be 80h.
    ioport_out8(0x92, 0x04);
    EXPECT_EQ(ioport_in8(0x90), 0xFF);
    EXPECT_EQ(ioport_in8(0xC8), 0x80);
}

TEST_F(Fdc, MovesDataWithoutDmaAndGivesUpWhenTheModeChanges) {
    ioport_out8(0x94, 0x00);
    // The command stays in its execution phase here: F0h in the status says that a byte is waiting
    // to be read.
    driver.command({0x46, 0, 0, 0, 7, 3, 8, 0, 0});
    Bytes data;
    while (ioport_in8(0x90) == 0xF0) data.push_back(ioport_in8(0x92));
    EXPECT_EQ(data, sectors(0, 0, 7, 2));
    // Without DMA nothing signals the end of the transfer, so it runs past record 8 and ends with
    // the error for that, though both sectors arrived.
    EXPECT_EQ(driver.command({}), (Bytes{0x40, 0x80, 0, 0, 0, 9, 3}));

    // The last three bytes are already data. B0h says that the controller wants more, and the
    // change of mode drops the command before anything reaches the disk.
    driver.command({0x45, 0, 0, 0, 1, 3, 8, 0, 0, 1, 2, 3});
    EXPECT_EQ(ioport_in8(0x90), 0xB0);
    ioport_out8(0x94, 0x10);
    EXPECT_EQ(ioport_in8(0x90), 0x80);
    EXPECT_EQ(driver.read_at({0, 0, 1, 3}, 1024), sectors(0, 0, 1, 1));
}

TEST_F(Fdc, ShortWriteIsCompletedWithZerosAndNotWithTheLastSectorRead) {
    // This read leaves nonzero data behind, which would show up in the short write if the rest of
    // the sector were not cleared.
    driver.read_at({1, 0, 1, 3}, 1024);
    Bytes data(100, 0x5A);
    ASSERT_EQ(driver.write({1, 0, 2, 3}, data), FloppyDriver::ok);
    data.resize(1024);
    EXPECT_EQ(driver.read_at({1, 0, 2, 3}, 1024), data);
}

TEST_F(Fdc, FormatCutShortKeepsTheSectorsGiven) {
    // The command asks for 26 sectors, but DMA ends after the headers of two. Size code 1 means
    // 256 bytes, so the 512 bytes read back are both sectors.
    driver.start_dma_from_memory({0, 0, 1, 1, /**/ 0, 0, 2, 1});
    EXPECT_EQ(driver.command({0x4D, 0, 1, 26, 0, 0x40})[0], 0);
    EXPECT_EQ(driver.read_at({0, 0, 1, 1}, 512), Bytes(512, 0x40));
    EXPECT_EQ(parse_d88(machine.folder().read("a.d88"))[0].size(), 2);
}

TEST_F(Fdc, TrackFormattedInFmIsReadInFm) {
    driver.start_dma_from_memory({0, 0, 1, 0});
    // Command 0Dh is the format command without the MFM bit. With size code 0 the sector has 128
    // bytes, as the last byte of the read command, 80h, also says.
    driver.command({0x0D, 0, 0, 1, 0, 0x40});
    driver.start_dma_to_memory(128);
    EXPECT_EQ(driver.command({0x06, 0, 0, 0, 1, 0, 1, 0, 0x80})[0], 0);
    EXPECT_EQ(driver.received(128), Bytes(128, 0x40));
    EXPECT_EQ(driver.read_at({0, 0, 1, 0}, 128), Bytes());
}

TEST_F(Fdc, StaysSafeUnderAnyOrderOfAccesses) {
    fdd_open(0, machine.folder().path("a.d88").c_str(), FloppyType::d88, true);
    fdd_open(1, machine.folder().write("b.hdm", headerless_image(contents)).c_str(), FloppyType::headerless, false);
    // Three values in four come from this list of commands and small parameters, since purely
    // random bytes would seldom form a whole command. The generator has its default seed, so a
    // failure at step i can be repeated.
    const uint8_t likely[] = {0, 0, 0, 1, 1, 3, 3, 9, 0x45, 0x46, 0x4D, 0x4A, 0x0F, 0x08, 0xC6};
    std::minstd_rand random;
    for (int i = 0; i < 100000; ++i) {
        const auto value = static_cast<uint8_t>(random() % 4 ? likely[random() % sizeof likely] : random());
        switch (random() % 64) {
            case 0: ioport_out8(0x94, value & 0x10); break;
            case 1: driver.start_dma_to_memory(random() % 0x1000 + 1); break;
            case 2: driver.start_dma_from_memory(Bytes(random() % 0x1000 + 1, value)); break;
            case 3: fdd_read_sector(); break;  // as the BIOS would, at any time
            case 4:
            case 5: driver.command({}); break;
            case 6: ioport_in8(0x92); break;
            // 57 of the 64 choices end here, so commands mostly get their bytes in a row, with the
            // other events scattered between them.
            default: ioport_out8(0x92, value); break;
        }
        ASSERT_TRUE(is_valid(fdc) && is_valid(dmac)) << i;
    }
    // Sectors may have been rewritten, but the image without headers must keep its size.
    EXPECT_EQ(machine.folder().read("b.hdm").size(), contents.size());
}

// The selected unit is reported first, then the others from the lowest, and the track 0 line follows the head.
TEST_F(Fdc, SenseInterruptReportsEachUnitThatMoved) {
    const FloppyDriver b(1, true);
    driver.command({0x0F, 0, 5});
    b.command({0x0F, 1, 9});
    machine.pass_ms(1);
    EXPECT_EQ(driver.command({0x08}), (Bytes{0x69, 0}));
    EXPECT_EQ(driver.command({0x08}), (Bytes{0x20, 5}));
    EXPECT_EQ(driver.command({0x08}), (Bytes{0x80}));
    // The drive status is 20h for ready and 08h for two sides. Track 0 adds 10h, and write
    // protection adds 40h.
    EXPECT_EQ(driver.command({0x04, 0}), (Bytes{0x28}));
    driver.command({0x07, 0});
    machine.pass_ms(1);
    EXPECT_EQ(driver.command({0x08}), (Bytes{0x20, 0}));
    EXPECT_EQ(driver.command({0x04, 0}), (Bytes{0x38}));

    fdd_open(0, machine.folder().path("a.d88").c_str(), FloppyType::d88, true);
    EXPECT_EQ(driver.command({0x04, 0}), (Bytes{0x78}));
    EXPECT_EQ(driver.write({0, 0, 1, 3}, Bytes(1024, 1)), FloppyDriver::not_writable);
}
// A channel left unmasked by an earlier transfer must not take the bytes that the program reads itself.
TEST_F(Fdc, ReadsWithoutDmaAfterATransferWithIt) {
    driver.start_dma_to_memory(1024);
    EXPECT_EQ(driver.command({0x46, 0, 0, 0, 1, 3, 8, 0, 0}), (Bytes{0, 0, 0, 0, 0, 2, 3}));
    // The area where the first transfer went is filled with a marker, so a byte taken by the
    // channel would show.
    std::fill_n(&guest_memory[0x30000], 0x10000, 0xAA);

    ioport_out8(0x94, 0x00);
    for (const uint8_t byte : {0x46, 0, 0, 0, 7, 3, 8, 0, 0}) ioport_out8(0x92, byte);
    while (dmac_is_working()) dmac_transfer();
    Bytes data;
    while (ioport_in8(0x90) == 0xF0) data.push_back(ioport_in8(0x92));
    EXPECT_EQ(data, sectors(0, 0, 7, 2));
    EXPECT_EQ(memory(0x30000, 0x10000), Bytes(0x10000, 0xAA));
}

// Without DMA the program writes each byte as the status asks for it, sector after sector.
TEST_F(Fdc, WritesSectorsWithoutDma) {
    ioport_out8(0x94, 0x00);
    const Bytes data = disk_pattern(2048, 9);
    for (uint8_t b : {0x45, 0, 0, 0, 7, 3, 8, 0, 0}) ioport_out8(0x92, b);
    // Counting the bytes proves that the controller asked for both sectors in full, and the bound
    // ends the loop should it ask for more.
    size_t i = 0;
    while (ioport_in8(0x90) == 0xB0 && i < data.size()) ioport_out8(0x92, data[i++]);
    EXPECT_EQ(i, 2048u);
    EXPECT_EQ(driver.command({}), (Bytes{0x40, 0x80, 0, 0, 0, 9, 3}));
    ioport_out8(0x94, 0x10);
    EXPECT_EQ(driver.read_at({0, 0, 7, 3}, 2048), data);
}

}  // namespace
}  // namespace ovx
