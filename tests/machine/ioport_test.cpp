/*
 * Checks how port numbers are decoded, how word accesses are split into bytes, and what an access
 * costs in clocks. The fixture builds a machine and then a fresh port table, so that just the
 * handlers attached by the test can answer. Reads come from handlers that return a constant, and
 * writes are recorded in a global list in the order in which they arrive.
 */
#include "machine/ioport.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/headless/test_machine.h"

namespace ovx {
namespace {

using Writes = std::vector<std::pair<int, int>>;
Writes writes;

void record(uint16_t port, uint8_t value) { writes.emplace_back(port, value); }

// The value is a template argument so that each one yields a plain function of its own, as the
// attach calls take functions and no extra data.
template <uint8_t value>
uint8_t answer(uint16_t) {
    return value;
}

// A machine from which every device has been unplugged.
class Ports : public testing::Test {
    void SetUp() override {
        // Makes one wait 8 clocks long, which the last test counts on.
        config.multiple = 8;
        ioport_create();
        writes.clear();
    }

    TestMachine machine_;
};

TEST_F(Ports, DecodeAsTheyWereAttached) {
    ioport_attach_in(0x0043, answer<9>);
    ioport_attach_in_mirrors(0x0188, answer<8>);
    // Mask F1h leaves bits 1 to 3 free, so this covers the odd ports 01h to 0Fh. Four handlers are
    // dealt over eight ports: 09h gets the first again and 0Fh the fourth. A null entry leaves its
    // ports unanswered, reading FFh.
    ioport_attach_in_sys(0x01, 0xF1, {answer<0>, answer<1>, nullptr, answer<3>});
    ioport_attach_in_all(0x99, 0xFF, {answer<7>});

    const std::pair<uint16_t, int> cases[] = {
        {0x0001, 0}, {0x0003, 1},    {0x0005, 0xFF}, {0x0007, 3}, {0x0009, 0}, {0x000F, 3},  // dealt in turn
        {0x0103, 1}, {0xF303, 1},    {0x0403, 0xFF},                                         // system ports only
        {0x0043, 9}, {0x0143, 0xFF}, {0x1043, 0xFF},                                         // one port
        {0x0188, 8}, {0xA188, 8},    {0x0088, 0xFF},                                         // mirrors
        {0x0099, 7}, {0x0C99, 7},
    };
    for (const auto& [port, value] : cases) EXPECT_EQ(ioport_in8(port), value) << std::hex << port;
}

TEST_F(Ports, SplitWordsByTheirClass) {
    ioport_attach_in_all(0x00, 0x01, {answer<0x11>});
    ioport_attach_in_all(0x01, 0x01, {answer<0x22>});
    ioport_attach_out_all(0x00, 0x00, {record});
    cpu.ax() = 0x5600;

    // Port 0041h splits: its own 22h is the low byte and 0042h's 11h the high one, and at FFFFh
    // the second byte wraps to port 0. The ports that do not split pass on just the low byte CDh;
    // their high byte on reading is fixed, or for 00D0h is the 56h from AH. 00F2h reaches no
    // handler, while 08F2h splits as usual.
    const struct {
        uint16_t port, read;
        Writes written;
    } cases[] = {
        {0x00F2, 0x2588, {}},
        {0x00D0, 0x5611, {{0xD0, 0xCD}}},
        {0x0030, 0xFF11, {{0x30, 0xCD}}},
        {0x0160, 0x0011, {{0x160, 0xCD}}},
        {0x0020, 0x0811, {{0x20, 0xCD}}},
        {0x0041, 0x1122, {{0x41, 0xCD}, {0x42, 0xAB}}},
        {0x08F2, 0x2211, {{0x8F2, 0xCD}, {0x8F3, 0xAB}}},
        {0xFFFF, 0x1122, {{0xFFFF, 0xCD}, {0, 0xAB}}},
    };
    for (const auto& c : cases) {
        writes.clear();
        ioport_out16(c.port, 0xABCD);
        EXPECT_EQ(writes, c.written) << std::hex << c.port;
        EXPECT_EQ(ioport_in16(c.port), c.read) << std::hex << c.port;
    }
}

TEST_F(Ports, ChargeOneWaitForEachBusCycle) {
    cpu.remaining_clocks = 100;
    ioport_out8(0x0800, 0);
    EXPECT_EQ(cpu.remaining_clocks, 92);
    // A word at an even port costs the same single wait as a byte: 92 - 8 = 84. The 32-bit read
    // below costs 24 clocks, three waits.
    ioport_in16(0x0800);
    EXPECT_EQ(cpu.remaining_clocks, 84);
    EXPECT_EQ(ioport_in32(0x0800), 0xFFFFFFFF);
    EXPECT_EQ(cpu.remaining_clocks, 60);
}

}  // namespace
}  // namespace ovx
