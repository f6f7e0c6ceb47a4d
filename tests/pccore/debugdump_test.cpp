/*
 * Puts known values into the registers, the interrupt controllers and memory, and compares the
 * dump files with them.
 */
#include "pccore/debugdump.h"

#include <gtest/gtest.h>

#include "machine/devices/pic.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

TEST(DebugDump, WritesRegistersSegmentsAndMemory) {
    TestMachine machine;
    machine.load(Bytes{0x12, 0x34});
    // The order is AX, CX, DX, BX, SP, BP, SI, DI, so the fourth value, 4, is printed as BX.
    cpu.regs = {1, 2, 3, 4, 5, 6, 7, 0xABCD};
    cpu.set_segment(ES, 0xFFFF);
    // Carry, zero and interrupt are set, printed as CY, ZR and EI; bit 1 is not a condition.
    cpu.flags = 0x0243;
    guest_memory[0] = 0x56;
    pic.master.imr = 0x7D;
    pic.slave.imr = 0x71;

    // The file number is one less than the result, padded to three digits: 1 gives 1000, and
    // without its first digit 000.
    const std::string number = std::to_string(999 + debugdump_write_registers()).substr(1);
    EXPECT_EQ(machine.folder().read_text("i286reg." + number),
              "AX=0001  BX=0004  CX=0002  DX=0003  SP=0005  BP=0006  SI=0007  DI=abcd\r\n"
              "DS=1000  ES=ffff  SS=1000  CS=1000  IP=0000   NV DN EI PL ZR NA PO CY\r\n"
              "\r\nPIC0=7d:00:00\r\nPIC1=71:00:00\r\n8255PORTC = f0 / system-port = f9");
    EXPECT_TRUE(std::ranges::equal(machine.folder().read("i286_cs." + number), guest_bytes(0x10000, 0x10000)));
    // FFFF0h + 10h is 100000h, which wraps to address 0.
    EXPECT_EQ(machine.folder().read("i286_es." + number).at(0x10), 0x56);  // A20 is off

    debugdump_write_memory();
    EXPECT_TRUE(std::ranges::equal(machine.folder().read("memory.bin"), guest_bytes(0, 0x110000)));
}

}  // namespace
}  // namespace ovx
