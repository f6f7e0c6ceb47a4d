/*
 * Tests the DMA controller by programming it through its ports and then moving bytes with
 * dmac_transfer, with a running machine or with dmac_read_block. Most of the tests use channel 2,
 * which start_channel_2 sets up for the floppy controller. The results are read from guest memory
 * and from the address, count and status registers.
 */
#include "machine/devices/dmac.h"

#include <gtest/gtest.h>

#include "support/headless/test_machine.h"

namespace ovx {
namespace {

void out_word(uint16_t port, uint16_t value) {
    ioport_out8(port, low_byte(value));
    ioport_out8(port, high_byte(value));
}

uint16_t in_word(uint16_t port) {
    // The low byte is read in a statement of its own, because two reads among the arguments of one
    // call would have no fixed order.
    const uint8_t low = ioport_in8(port);
    return make_word(low, ioport_in8(port));
}

// The idle floppy controller is always ready, and gives zeros.
void start_channel_2(uint8_t mode, uint32_t address, uint16_t count) {
    ioport_out8(0x17, mode | 2);
    out_word(0x09, static_cast<uint16_t>(address));
    ioport_out8(0x23, low_byte(address >> 16));
    out_word(0x0B, count);
    // No floppy command runs here, so the request that a device would raise is set by hand.
    dmac.channels[2].device_request = 1;
    ioport_out8(0x15, 2);
}

TEST(Dmac, MovesOneByteMoreThanItsCountAndCarriesIntoTheBank) {
    const struct {
        uint8_t mode;
        uint16_t count;
        Bytes memory;
        uint16_t end_address;
    } cases[] = {
        {0x04, 0, {1, 1, 0, 1, 1, 1}, 0x0000},
        {0x04, 2, {1, 1, 0, 0, 0, 1}, 0x0002},
        {0x24, 1, {1, 0, 0, 1, 1, 1}, 0xFFFD},
        {0x00, 2, {1, 1, 1, 1, 1, 1}, 0x0002},
    };
    for (const auto& c : cases) {
        const TestMachine machine;
        std::ranges::fill(guest_bytes(0x2FFFD, 6), 1);
        start_channel_2(c.mode, 0x2FFFF, c.count);
        EXPECT_EQ(ioport_in8(0x11), 0);
        for (int i = 0; i < 10; ++i) dmac_transfer();

        EXPECT_TRUE(std::ranges::equal(guest_bytes(0x2FFFD, 6), c.memory)) << &c - cases;
        EXPECT_EQ(in_word(0x09), c.end_address);
        EXPECT_EQ(in_word(0x0B), 0xFFFF);
        // The end of the transfer must show in both reads, so reading the status does not clear
        // it.
        EXPECT_EQ(ioport_in8(0x11) & ioport_in8(0x11), 0x04);
    }
}

// A program often waits with HLT for the interrupt that ends a transfer.
TEST(Dmac, MovesBytesWhileTheProcessorIsHalted) {
    TestMachine machine;
    machine.load(Bytes{0xF4, 0xEB, 0xFD});
    std::ranges::fill(guest_bytes(0x20000, 0x401), 1);
    start_channel_2(0x04, 0x20000, 0x3FF);
    machine.run_frames(1);
    EXPECT_EQ(ioport_in8(0x11), 0x04);
    EXPECT_EQ(std::ranges::count(guest_bytes(0x20000, 0x401), 0), 0x400);
    EXPECT_EQ(guest_memory[0x20400], 1);
}

TEST(Dmac, WorksOnlyWhileUnmaskedAndAttached) {
    const TestMachine machine;
    start_channel_2(0x00, 0, 100);
    EXPECT_TRUE(dmac_is_working());
    ioport_out8(0x1F, 0x04);
    EXPECT_FALSE(dmac_is_working());

    // Moving the floppy controller to channel 0 leaves channel 2 without a device, so its pending
    // request counts for nothing even when unmasked.
    dmac_attach(DmaDevice::floppy_1m, 0);
    ioport_out8(0x1F, 0x00);
    EXPECT_FALSE(dmac_is_working());

    // The last device attached to a channel is served, and the one before it again when that leaves.
    dmac_attach(DmaDevice::cs4231, 0);
    EXPECT_EQ(dmac.channels[0].procs.control, DmaProc::cs4231_control);
    dmac_detach(DmaDevice::cs4231);
    EXPECT_EQ(dmac.channels[0].procs.control, DmaProc::fdc_control);
}

TEST(Dmac, BlockReadStopsAtTheCount) {
    const TestMachine machine;
    std::ranges::copy(Bytes{1, 2, 3, 4, 5, 6}, &guest_memory[0x51000]);
    out_word(0x01, 0x1000);
    ioport_out8(0x27, 0xF5);
    // Here a count of 5 gives five bytes, not six as in a transfer byte by byte: three, then two,
    // then none. The 3 at the end of the block is left from the first call.
    out_word(0x03, 5);
    Bytes block(3);
    EXPECT_EQ(dmac_read_block(0, block), 3);
    EXPECT_EQ(dmac_read_block(0, block), 2);
    EXPECT_EQ(block, (Bytes{4, 5, 3}));
    EXPECT_EQ(dmac_read_block(0, block), 0);
}

}  // namespace
}  // namespace ovx
