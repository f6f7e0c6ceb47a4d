/*
 * Pins down the clocks charged for instructions, with and without waits for video memory. Each
 * case loads a few bytes of code, sets up registers and operands, runs one instruction through
 * step() and compares the elapsed clocks. Sums such as 13 + 20 keep the instruction's own cost
 * apart from a following interrupt, repetition or wait.
 */
#include "cpu/cpu_fixture.h"

namespace ovx {
namespace {

// Sets up the same state before each case, since costs depend on operands: CX = 2 is the repeat
// count, and DX = 0 with a divisor of 3 keeps divisions from overflowing into an interrupt.
class CpuClocks : public CpuFixture {
protected:
    // With all flags clear, AX = 1, CX = 2, and operands of 3 in BX, BL and at [BX].
    int32_t clocks_of(const Bytes& code, uint16_t msw = 0) {
        // Comes first because it clears the registers and msw, which are set below.
        load(code);
        cpu.msw = msw;
        cpu.set_segment(DS, 0x3000);
        cpu.set_segment(ES, 0x4000);
        cpu.regs = {1, 2, 0, 3, 0x8000, 0x8000, 0x100, 0x100};
        // Written anew for each case, because earlier instructions may have changed them: DS:BX is
        // 0x30003, and ES:DI is 0x40100, where the string stores write.
        poke_words(0x30003, {3, 3});
        poke_words(0x40100, {0, 0});
        return step();
    }
};

TEST_F(CpuClocks, InstructionsWithARegisterAndAMemoryForm) {
    const struct {
        Bytes opcodes, reg_fields;
        int32_t on_register, on_memory;
    } cases[] = {
        {{0x00, 0x01, 0x02, 0x03, 0x08, 0x11, 0x1A, 0x23, 0x29, 0x33}, {0}, 2, 7},  // ALU
        {{0x38, 0x39, 0x3A, 0x3B, 0x84, 0x85}, {0}, 2, 6},                          // CMP, TEST
        {{0x80, 0x81, 0x82, 0x83}, {0, 1, 2, 3, 4, 5, 6, 7}, 3, 7},
        {{0xF6, 0xF7}, {0, 1}, 2, 6},
        {{0xF6, 0xF7}, {2, 3}, 2, 7},
        {{0xFE, 0xFF}, {0, 1}, 2, 7},
        {{0x86, 0x87, 0x88, 0x89}, {0}, 3, 5},
        {{0x8A, 0x8B, 0x8E}, {0, 2, 3}, 2, 5},
        {{0x8C, 0xC6, 0xC7}, {0}, 2, 3},
        {{0x8F, 0xFF}, {7}, 5, 5},
        {{0xFF}, {6}, 3, 5},
        {{0xFF}, {2, 4}, 7, 11},
        {{0x69, 0x6B, 0xF7}, {4, 5}, 21, 24},
        {{0xF6}, {4, 5}, 13, 16},
        {{0xF6}, {6}, 14, 17},
        {{0xF7}, {6}, 22, 25},
        {{0xF6}, {7}, 17, 20},
        {{0xF7}, {7}, 25, 28},
        {{0xD0, 0xD1, 0xD2, 0xC0}, {0, 3, 4, 7}, 2, 7},
        {{0xD3, 0xC1}, {0, 3, 4, 7}, 5 + 2, 8 + 2},
        {{0xD8, 0xDF}, {0}, 2, 2},
    };
    for (const auto& c : cases) {
        for (const uint8_t opcode : c.opcodes) {
            for (const uint8_t reg : c.reg_fields) {
                SCOPED_TRACE(testing::Message() << std::hex << +opcode << " /" << +reg);
                // The second byte picks the operand: 0xC3 is BX and 0x07 is [BX], with the reg
                // field in bits 3 to 5. For reg 4 they become 0xE3 and 0x27. The 0x22 behind it
                // serves as an immediate; as a shift count it is masked to 2, the same as CL,
                // hence the 5 + 2 for both 0xD3 and 0xC1.
                EXPECT_EQ(clocks_of({opcode, low_byte(0xC3 | reg << 3), 0x22, 0}), c.on_register);
                EXPECT_EQ(clocks_of({opcode, low_byte(0x07 | reg << 3), 0x22, 0}), c.on_memory);
            }
        }
    }
}

// With the flags clear, each conditional jump here has one known outcome: 0x74 is not taken and
// costs 3, 0x75 is taken and costs 7. CX = 2 lets 0xE2 loop for 8, while 0xE1 also wants the zero
// flag and falls through for 4.
TEST_F(CpuClocks, InstructionsWithOneForm) {
    const std::pair<int32_t, Bytes> cases[] = {
        {2, {0x40, 0x4F, 0xB0, 0xBF, 0x98, 0x99, 0x9B, 0x9E, 0x9F, 0xD6, 0xF0, 0xF1}},
        {2, {0xF5, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD}},
        {3, {0x04, 0x3D, 0xA8, 0xA9, 0x06, 0x0E, 0x50, 0x68, 0x6A, 0x9C, 0x90, 0x97, 0x8D, 0xC4, 0xC5}},
        {3, {0x27, 0x2F, 0x37, 0x3F, 0xAA, 0xAB, 0x70, 0x74, 0x7E}},
        {4, {0xE1, 0xE3, 0xCE}},
        {5, {0x07, 0x17, 0x1F, 0x58, 0x9D, 0xD7, 0xC9, 0xA0, 0xA3, 0xA4, 0xA5, 0xAC, 0xAD}},
        {7, {0x71, 0x75, 0x7F, 0xEB, 0xE9, 0xE8, 0xAE, 0xAF}},
        {8, {0xE0, 0xE2, 0xA6, 0xA7}},
        {11, {0xEA, 0xC2, 0xC3}},
        {13, {0x9A}},
        {14, {0xD5}},
        {15, {0xCA, 0xCB}},
        {16, {0xD4}},
        {17, {0x60}},
        {19, {0x61}},
        {20, {0x63}},
        {23, {0xCC, 0xCD}},
        {31, {0xCF}},
    };
    for (const auto& [clocks, opcodes] : cases) {
        for (const uint8_t opcode : opcodes) {
            EXPECT_EQ(clocks_of({opcode, 0x07, 0, 0, 0}), clocks) << std::hex << +opcode;
        }
    }
}

// BOUND finds BX = 3 within the limits 3 and 3, but AX = 1 below them, which adds 20 for the
// interrupt. AAM by zero pays the same 20. Counts are masked to five bits: a shift by 0x20 costs
// no more than the base 5, and an ENTER level of 0x23 counts as 3.
TEST_F(CpuClocks, LongerEncodings) {
    const std::pair<Bytes, int32_t> cases[] = {
        {{0x26, 0x2E, 0xF3, 0x40}, 2},  // prefixes are free
        {{0x62, 0x1F}, 13},
        {{0x62, 0x07}, 13 + 20},
        {{0xD4, 0x00}, 16 + 20},
        {{0xFF, 0x1F}, 16},
        {{0xFF, 0x2F}, 11},
        {{0xC1, 0xE3, 0x20}, 5},
        {{0xC8, 0, 0, 0}, 11},
        {{0xC8, 0, 0, 1}, 15},
        {{0xC8, 0, 0, 0x23}, 16 + 4 * 3},
        {{0xF3, 0xA5}, 5 + 2 * 4},
        {{0xF2, 0xAB}, 4 + 2 * 3},
        {{0xF3, 0xAC}, 5 + 2 * 4},
        {{0xF3, 0xA6}, 5 + 2 * 9},
        {{0xF2, 0xAE}, 5 + 2 * 8},
        {{0x0F, 0x00, 0xC3}, 2},
        {{0x0F, 0x00, 0x07}, 3},
        {{0x0F, 0x00, 0xCB}, 3},
        {{0x0F, 0x00, 0x0F}, 6},
        {{0x0F, 0x00, 0xD3}, 17},
        {{0x0F, 0x00, 0x1F}, 19},
        {{0x0F, 0x00, 0xE3}, 14},
        {{0x0F, 0x00, 0x3F}, 16},
        {{0x0F, 0x01, 0x07}, 11},
        {{0x0F, 0x01, 0x0F}, 12},
        {{0x0F, 0x01, 0x17}, 11},
        {{0x0F, 0x01, 0x1F}, 12},
        {{0x0F, 0x01, 0xE3}, 3},
        {{0x0F, 0x01, 0x37}, 6},
        {{0x0F, 0x05}, 195},
    };
    // Runs with msw = 1, as the 0x0F 0x00 group is valid only in protected mode.
    for (const auto& [code, clocks] : cases) EXPECT_EQ(clocks_of(code, 1), clocks) << testing::PrintToString(code);
}

TEST_F(CpuClocks, EveryAccessToVideoMemoryPaysItsWait) {
    cpu.vram_wait = 100;
    // BX is 0 after loading, so [BX] is the first word at 0xA8000. A word pays one wait, but the
    // one at 0xAFFFF runs on into 0xB0000 and pays for each byte.
    const std::pair<Bytes, int32_t> cases[] = {
        {{0x8B, 0x07}, 5 + 100},       {{0x01, 0x07}, 7 + 200},                     // a read and a write
        {{0x39, 0x07}, 6 + 100},       {{0xC4, 0x07}, 3 + 200}, {{0xD8, 0x07}, 2},  // ESC reads nothing
        {{0xA1, 0xFF, 0x7F}, 5 + 200},                                              // across two areas
    };
    for (const auto& [code, clocks] : cases) {
        load(code);
        cpu.set_segment(DS, 0xA800);
        EXPECT_EQ(step(), clocks) << testing::PrintToString(code);
    }
}

TEST_F(CpuClocks, CodeInVideoMemoryPaysForEachFetchAndNoMore) {
    cpu.vram_wait = 100;
    // A 16-bit operand is one fetch: prefix, opcode and immediate make three waits for four bytes.
    // 0xF7 0xD0 has no immediate and must not pay for one, unlike 0xF7 0xC0.
    const std::pair<Bytes, int32_t> cases[] = {
        {{0x40}, 2 + 100},
        {{0x26, 0xB8, 1, 2}, 2 + 300},
        {{0xC7, 0x87, 1, 2, 3, 4}, 3 + 400},
        {{0xF7, 0xC0, 1, 2}, 2 + 300},
        {{0xF7, 0xD0}, 2 + 200},
    };
    for (const auto& [code, clocks] : cases) {
        load({});
        poke(0xA8000, code);
        cpu.set_segment(CS, 0xA800);
        EXPECT_EQ(step(), clocks) << testing::PrintToString(code);
        EXPECT_EQ(cpu.ip, code.size());
    }
}

}  // namespace
}  // namespace ovx
