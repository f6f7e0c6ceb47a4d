// What the recordings of a real chip leave out.
#include <tuple>

#include "cpu/cpu_fixture.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

using CpuInstructions = CpuFixture;

// Vector 6 is the invalid opcode and vector 0 the divide error. The pushed IP is the number of
// prefix bytes before the opcode, so 26 F3 67 gives 2. The row with eight prefixes differs: it
// faults with IP 1, whereas seven prefixes still run in the next test.
TEST_F(CpuInstructions, FaultsPointAtTheOpcodeBehindAnyPrefixes) {
    const struct {
        Bytes code;
        int vector;
        uint16_t return_ip;
    } cases[] = {
        {{0x63}, 6, 0},
        {{0x26, 0xF3, 0x67}, 6, 2},
        {{0x0F, 0x06}, 6, 0},
        {{0x0F, 0x00, 0xC0}, 6, 0},  // SLDT in real mode
        {{0x2E, 0x0F, 0x01, 0xD8}, 6, 1},
        {{0x8D, 0xC0}, 6, 0},
        {{0xC4, 0xC0}, 6, 0},
        {{0xC5, 0xC0}, 6, 0},
        {{0x62, 0xC0}, 6, 0},
        {{0xFF, 0xD8}, 6, 0},
        {{0xFF, 0xE8}, 6, 0},
        {{0x8E, 0xC8}, 6, 0},
        {{0x8E, 0x68, 0x01}, 6, 0},
        {{0x26, 0x26, 0x26, 0x26, 0xF2, 0x26, 0x26, 0x26, 0x40}, 6, 1},
        {{0xD4, 0x00}, 0, 0},
        {{0x3E, 0xF6, 0xF3}, 0, 1},
        {{0x3E, 0xF7, 0x77, 0x40}, 0, 1},
        {{0xF7, 0x3E, 0x40, 0x00}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.code));
        load(c.code);
        // ES gets a base of its own, so that an override left over from a 26h prefix would show in
        // data_operand_base after the fault.
        cpu.set_segment(ES, 0x5000);
        step();
        EXPECT_EQ(interrupt_taken(), c.vector);
        EXPECT_EQ(stack_word(0), c.return_ip);
        EXPECT_EQ(stack_word(1), segment);
        EXPECT_EQ(cpu.ax(), 0);
        EXPECT_EQ(cpu.prefix_count, 0);
        EXPECT_EQ(cpu.data_operand_base, base);
    }
}

TEST_F(CpuInstructions, PrefixesLastForOneInstruction) {
    poke(0x50000, {0x11, 0x22});
    load({0x2E, 0x36, 0x3E, 0x2E, 0x36, 0xF3, 0x26, 0xAC,  // seven prefixes: REP LODSB from ES
          0x8A, 0x27,                                      // MOV AH,[BX] from DS
          0xF3, 0xF0, 0xAC});                              // LOCK takes the REP away
    cpu.set_segment(ES, 0x5000);
    cpu.cx() = 2;
    // REP LODSB takes 5 clocks and 4 for each element, the MOV another 5. AL ends as 22h, the
    // second byte at ES:1, because the last segment prefix wins and F3h survives the prefix behind
    // it. AH is 2Eh, the program's own first byte at DS:0, so the override was gone by then.
    run_slice(5 + 2 * 4 + 5);
    EXPECT_EQ(cpu.ax(), 0x2E22);

    cpu.cx() = 9;
    run_slice(2 + 5);
    EXPECT_EQ(std::tuple(cpu.ip, cpu.cx(), cpu.si()), std::tuple(13, 9, 3));
}

TEST_F(CpuInstructions, AliasesOfOtherEncodings) {
    const std::pair<Bytes, uint16_t> cases[] = {
        {{0xFE, 0xF1}, 0x0001},        // /6 is INC
        {{0xFE, 0xD9}, 0x00FF},        // /3 is DEC
        {{0xC6, 0xF9, 0x05}, 0x0005},  // the reg field is ignored
        {{0x8C, 0xE9}, segment},       // segment register 5 is CS
        {{0xFF, 0xF9}, 0x1234},        // /7 is POP
        {{0x8F, 0xC9}, 0x1234},
    };
    // Both POP forms read this word, since load() leaves SP at FFFEh. Popping does not erase it,
    // so one poke serves the whole loop.
    poke_words(base + 0xFFFE, {0x1234});
    for (const auto& [code, cx] : cases) {
        load(code);
        step();
        EXPECT_EQ(cpu.cx(), cx) << testing::PrintToString(code);
    }
}

// The rows lie on both sides of the quotient's range: 03FFh / 4 is 255 remainder 3 and fits AL,
// 0400h / 4 is 256 and faults. Signed quotients may reach the lowest value: FEFFh is -257, and
// halved it gives -128 remainder -1, or FF80h. The quotient of the last row does not fit int32_t
// either, so a plain 32-bit signed division cannot compute it.
TEST_F(CpuInstructions, DivisionAtTheLimitsOfTheQuotient) {
    const Bytes div8 = {0xF6, 0xF3}, div16 = {0xF7, 0xF3}, idiv8 = {0xF6, 0xFB}, idiv16 = {0xF7, 0xFB};
    const struct {
        Bytes code;
        uint32_t dx_ax;
        uint16_t bx;
        std::optional<uint32_t> result;
    } cases[] = {
        {div8, 0x03FF, 4, 0x03FF},
        {div8, 0x0400, 4, {}},
        {div16, 0xFFFEFFFF, 0xFFFF, 0xFFFEFFFF},
        {div16, 0xFFFF0000, 0xFFFF, {}},
        {idiv8, 0xFF80, 1, 0x0080},
        {idiv8, 0xFEFF, 2, 0xFF80},
        {idiv8, 0x0080, 1, {}},
        {idiv8, 0xFF80, 0xFF, {}},
        {idiv8, 0x8000, 0xFF, {}},
        {idiv16, 0x00008000, 0xFFFF, 0x00008000},
        {idiv16, 0xC0000001, 0x8000, 0x80017FFF},
        {idiv16, 0xFFFF8000, 0xFFFF, {}},
        {idiv16, 0x80000000, 0xFFFF, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dx_ax << " / " << c.bx);
        load(c.code);
        cpu.regs = {static_cast<uint16_t>(c.dx_ax), 0, static_cast<uint16_t>(c.dx_ax >> 16), c.bx, 0x8000};
        step();
        EXPECT_EQ(interrupt_taken(), c.result ? no_interrupt : 0);
        // A division that faults leaves the dividend in DX and AX untouched.
        EXPECT_EQ(uint32_t{cpu.dx()} << 16 | cpu.ax(), c.result.value_or(c.dx_ax));
    }
}

// The chip shifts one bit at a time, and a shift by 1 is well recorded.
TEST_F(CpuInstructions, ShiftByACountEqualsThatManyShiftsByOne) {
    // OF and AF are masked out because they depend on the count: SHR AX,1 sets AF and SHR AX,2
    // clears it, as the test of undefined flags below shows.
    const auto shifted = [&](uint8_t opcode, uint8_t modrm, uint16_t value, uint16_t flags, uint8_t cl, int times) {
        load({opcode, modrm});
        cpu.regs = {value, cl};
        cpu.flags = flags;
        for (; times > 0; --times, cpu.ip = 0) step();
        return std::pair(cpu.ax(), cpu.flags & ~(flag::overflow | flag::auxiliary));
    };
    for (uint8_t form = 0; form < 16; ++form) {
        const uint8_t wide = form % 2, modrm = 0xC0 | form / 2 << 3;
        // Counts work modulo 32, so 33 has to equal one single shift. For 0 and 32 the reference
        // executes nothing, and the CL form must therefore leave both the value and the starting
        // flags alone.
        for (uint8_t count = 0; count < 40; ++count) {
            for (const auto& [value, flags] : {std::pair{0x8001, 0}, {0x4DB2, 1}, {0xB24D, 0xC5}}) {
                ASSERT_EQ(shifted(0xD2 + wide, modrm, value, flags, count, 1),
                          shifted(0xD0 + wide, modrm, value, flags, count, count % 32))
                    << "form " << +form << ", count " << +count;
            }
        }
    }
}

// The value 2Ah in `before` stands for the unused bits 1, 3 and 5: ADD, AND and SHR clear them,
// ROL and MUL keep them. RCL AL,9 brings the nine bits of CF and AL back to where they were, but
// its last step turns 40h into 80h and so sets OF. DAA takes OF from its own addition, 7Ah + 06h =
// 80h.
TEST_F(CpuInstructions, FlagsThatTheManualLeavesUndefined) {
    const struct {
        Bytes code;
        uint16_t ax, before, after;
    } cases[] = {
        {{0xD1, 0xE8}, 0x8000, 0x002A, 0x0814},        // SHR AX,1 sets AF
        {{0xC1, 0xE8, 0x02}, 0x8000, 0x0810, 0x0004},  // SHR AX,2 clears AF and OF
        {{0xC0, 0xE0, 0x02}, 0x0020, 0x0000, 0x0890},  // SHL AL,2 has an OF
        {{0xC1, 0xC0, 0x10}, 0x0001, 0x082A, 0x082B},  // ROL AX,16 keeps OF
        {{0xC0, 0xD0, 0x09}, 0x0080, 0x0000, 0x0800},  // RCL AL,9
        {{0x20, 0xC0}, 0x0001, 0x083B, 0x0000},        // AND
        {{0x04, 0x01}, 0x007F, 0x002A, 0x0890},        // ADD clears the unused bits
        {{0xF6, 0xE0}, 0x0010, 0x00FE, 0x08FF},        // MUL changes only CF and OF
        {{0x27}, 0x007A, 0x0000, 0x0890},              // DAA
        {{0xD4, 0x0A}, 0x0014, 0x0811, 0x0855},        // AAM: ZF is AL's
        {{0xD4, 0x01}, 0x0080, 0x0000, 0x0044},        // AAM: so is SF, though AH = 80h
    };
    for (const auto& c : cases) {
        load(c.code);
        cpu.ax() = c.ax;
        cpu.flags = c.before;
        step();
        EXPECT_EQ(cpu.flags, c.after) << testing::PrintToString(c.code);
    }
}

// The index has nine bits: the byte result, and the carry out of it as bit 8.
TEST(CpuFlagTable, GivesCarryParityZeroAndSignOfAByteResult) {
    const struct {
        uint32_t result;
        uint8_t flags;
    } cases[] = {
        {0x100, 0x45},  // a carry out and a low byte of 0: CF, PF and ZF
        {0x080, 0x80},  // SF, and an odd count of ones
        {0x003, 0x04},  // PF alone
    };
    for (const auto& c : cases) EXPECT_EQ(CpuFlagTable[c.result], c.flags) << std::hex << c.result;
}

TEST_F(CpuInstructions, PopfAndPushfCarryEveryCombinationOfFlags) {
    // The counter is wider than 16 bits, as a uint16_t would wrap from FFFFh to 0 and never end
    // the loop. The top four bits are set in each value popped and must come back clear.
    for (uint32_t flags = 0xF000; flags <= 0xFFFF; ++flags) {
        load({0x9D, 0x9C});
        poke_words(base + 0xFFFE, {static_cast<uint16_t>(flags)});
        step();
        step();
        ASSERT_EQ(stack_word(0), flags & 0x0FFF);
    }
}

TEST_F(CpuInstructions, BoundIsSignedAndReturnsBehindItself) {
    // The lower limit, -5, fills the last word of the segment. The upper one comes from offset 0,
    // where the bytes 62 07 read as 0762h.
    poke_words(base + 0xFFFE, {0xFFFB});
    for (const auto& [index, fails] : {std::pair{-6, true}, {-5, false}, {0x0762, false}, {0x0763, true}}) {
        load({0x62, 0x07});  // the upper limit wraps round to these two bytes
        // With SP left at 0, the first push of an interrupt would land on FFFEh and overwrite the
        // lower limit for the indices that follow.
        cpu.regs = {static_cast<uint16_t>(index), 0, 0, 0xFFFE, 0x8000};
        step();
        EXPECT_EQ(interrupt_taken(), fails ? 5 : no_interrupt) << index;
        EXPECT_EQ(fails ? stack_word(0) : cpu.ip, 2);
    }
}

TEST_F(CpuInstructions, EnterCopiesTheOuterFramePointers) {
    // These are the words above the 8 bytes of locals, lowest first. At level 3 ENTER pushes the
    // old BP, 9000h, copies AAAAh from 8FFEh and BBBBh from 8FFCh, and pushes the new frame
    // pointer, 7FFEh. Level 0 pushes the old BP alone.
    const std::vector<uint16_t> stacks[] = {
        {0x9000}, {0x7FFE, 0x9000}, {0x7FFE, 0xAAAA, 0x9000}, {0x7FFE, 0xBBBB, 0xAAAA, 0x9000}};
    poke_words(base + 0x8FFC, {0xBBBB, 0xAAAA});
    for (uint8_t level = 0; level < 4; ++level) {
        load({0xC8, 8, 0, level, 0xC9});
        cpu.sp() = 0x8000;
        cpu.bp() = 0x9000;
        step();
        EXPECT_EQ(cpu.bp(), 0x7FFE);
        EXPECT_EQ(cpu.sp(), 0x7FFE - 2 * level - 8);
        for (int i = 0; i <= level; ++i) EXPECT_EQ(stack_word(4 + i), stacks[level][i]) << +level;
        step();
        EXPECT_EQ(std::pair(+cpu.sp(), +cpu.bp()), std::pair(0x8000, 0x9000));
    }
}

// Repeats take a short cut where they can; single instructions never do.
TEST_F(CpuInstructions, RepeatedMovesAndStoresEqualSingleOnes) {
    // Runs `code` from one fixed state and returns the indices and the memory from 8F800h to
    // A07FFh, which includes the start of text VRAM. The fill makes neighbouring 256-byte blocks
    // differ, so a copy from the wrong one shows.
    const auto outcome = [&](const Bytes& code, int steps, uint16_t data, uint16_t si, uint16_t di, uint16_t flags) {
        load(code);
        for (uint32_t i = 0; i < 0x11000; ++i) guest_memory[0x8F800 + i] = low_byte(i ^ i >> 8);
        for (const Segment s : {DS, ES}) cpu.set_segment(s, data);
        cpu.regs = {0x1234, 20, 0, 0, 0, 0, si, di};
        cpu.flags = flags;
        for (; steps > 0; --steps, cpu.ip = 0) step();
        return std::tuple(cpu.si(), cpu.di(), peek(0x8F800, 0x11000));
    };
    // Overlaps make the order of the elements visible: moving bytes forward from 100h to 101h
    // spreads the first over the whole target, unlike memmove. A distance of 26h is 38 bytes, just
    // short of 20 words. FFF0h and 0012h cross the end of the segment, and 9F00:0FF1 starts 15
    // bytes before text VRAM.
    const struct {
        uint16_t segment, si, di;
    } cases[] = {
        {0x8F80, 0x100, 0x200}, {0x8F80, 0x100, 0x101},   {0x8F80, 0x101, 0x100},   {0x8F80, 0x100, 0x126},
        {0x8F80, 0x126, 0x100}, {0x8F80, 0xFFF0, 0x0012}, {0x8F80, 0x0012, 0xFFF0}, {0x9F00, 0x100, 0xFF1},
    };
    for (const uint8_t opcode : {0xA4, 0xA5, 0xAA, 0xAB}) {
        for (const uint16_t flags : {uint16_t{0}, flag::direction}) {
            for (const auto& c : cases) {
                const auto repeated = outcome({0xF3, opcode}, 1, c.segment, c.si, c.di, flags);
                // CX is checked before the next call of outcome(), which sets it to 20 again.
                EXPECT_EQ(cpu.cx(), 0);
                EXPECT_TRUE(repeated == outcome({opcode}, 20, c.segment, c.si, c.di, flags))
                    << std::hex << +opcode << ' ' << flags << ' ' << c.si << ' ' << c.di;
            }
        }
    }
}

// Main memory ends where text VRAM begins, and a word operand may lie across the border, with the text wait.
TEST_F(CpuInstructions, WordOperandsAtTheEndOfMainMemory) {
    cpu.text_wait = 1;
    for (const uint32_t linear : {0x7FFFF, 0x9EFFF, 0x9F000, 0x9FFFE, 0x9FFFF}) {
        load({0x01, 0x07});  // ADD [BX],AX
        poke(linear, {0x34, 0x12});
        cpu.set_segment(DS, static_cast<uint16_t>(linear >> 4));
        cpu.bx() = linear & 0x0F;
        cpu.ax() = 0x0101;
        // Only at 9FFFFh does the high byte lie in text VRAM. ADD reads and writes it but pays one
        // wait, because the read is free there, as the table of waits in memory_test.cpp also has
        // it.
        EXPECT_EQ(step(), linear == 0x9FFFF ? 8 : 7) << std::hex << linear;
        EXPECT_EQ(peek(linear, 2), (Bytes{0x35, 0x13})) << std::hex << linear;
    }
}

TEST_F(CpuInstructions, ScansFollowTheStringRoundItsSegmentAndOutOfMainMemory) {
    const struct {
        uint16_t segment, di, flags, match;
    } cases[] = {{0x5000, 0x0100, 0, 0x0114},
                 {0x5000, 0xFFF0, 0, 0x0004},
                 {0x5000, 0x0004, flag::direction, 0xFFF0},
                 {0x9F00, 0x0FF0, 0, 0x1004}};
    for (const auto& c : cases) {
        // A match left from the case before could end the scan early: the second case puts its
        // word at 5000:0004, where the third one starts.
        std::ranges::fill(guest_bytes(0x50000, 0x51000), 0);
        poke_words(c.segment * 16 + c.match, {0x1234});
        load({0xF2, 0xAF});
        cpu.set_segment(ES, c.segment);
        cpu.regs = {0x1234, 0xFFFF, 0, 0, 0, 0, 0, c.di};
        cpu.flags = c.flags;
        // Each match lies 20 bytes from DI and is thus the eleventh word compared, at 8 clocks a
        // word.
        EXPECT_EQ(step(), 5 + 11 * 8) << &c - cases;
        EXPECT_EQ(std::pair(cpu.cx() + 11, cpu.flags & flag::zero), std::pair(0xFFFF, +flag::zero));
    }
}

struct PortAccess {
    uint16_t port;
    int value;  // -1 for a read
    // What cpu.in_address held during the access: the address behind the instruction for IN AL
    // with an immediate port, and 0 for the other forms tested.
    uint32_t in_address;
    bool operator==(const PortAccess&) const = default;
};
std::vector<PortAccess> port_log;

class CpuPorts : public CpuFixture {
protected:
    static constexpr int32_t wait = 2;  // the clock multiple

    CpuPorts() {
        for (const uint16_t port : {0x00C8, 0x00C9, 0x1CC8, 0x1CC9}) {
            ioport_attach_out(port, [](uint16_t at, uint8_t value) {
                port_log.push_back({at, value, cpu.in_address});
            });
            // The access is logged before the value is made, so the first read after a clear gives
            // A1h and the second A2h. A word read of A2A1h thus proves that the lower port came
            // first.
            ioport_attach_in(port, [](uint16_t at) {
                port_log.push_back({at, -1, cpu.in_address});
                return low_byte(0xA0 + port_log.size());
            });
        }
    }
};

TEST_F(CpuPorts, EveryFormReachesItsPort) {
    const struct {
        Bytes code;
        int32_t clocks;
        uint16_t ax;
        std::vector<PortAccess> log;
        Bytes buffer = {1, 2, 3};
    } cases[] = {
        {{0xE4, 0xC8}, 5 + wait, 0x12A1, {{0xC8, -1, base + 2}}},
        {{0xE5, 0xC8}, 5 + wait, 0xA2A1, {{0xC8, -1, 0}, {0xC9, -1, 0}}},
        {{0xEC}, 5 + wait, 0x12A1, {{0x1CC8, -1, 0}}},
        {{0xE6, 0xC8}, 3 + wait, 0x1234, {{0xC8, 0x34, 0}}},
        {{0xEF}, 3 + wait, 0x1234, {{0x1CC8, 0x34, 0}, {0x1CC9, 0x12, 0}}},
        {{0x6D}, 5 + wait, 0x1234, {{0x1CC8, -1, 0}, {0x1CC9, -1, 0}}, {0xA1, 0xA2, 3}},
        {{0x6E}, 3 + wait, 0x1234, {{0x1CC8, 1, 0}}},
        {{0xF3, 0x6C}, 5 + 2 * (4 + wait), 0x1234, {{0x1CC8, -1, 0}, {0x1CC8, -1, 0}}, {0xA1, 0xA2, 3}},
        {{0xF3, 0x6E}, 5 + 2 * (4 + wait), 0x1234, {{0x1CC8, 1, 0}, {0x1CC8, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.code));
        port_log.clear();
        load(c.code);
        poke(base + 0x100, {1, 2, 3});
        cpu.regs = {0x1234, 2, 0x1CC8, 0, 0, 0, 0x100, 0x100};
        EXPECT_EQ(run_slice(1), c.clocks);  // even a repeat runs to its end
        EXPECT_EQ(cpu.ax(), c.ax);
        EXPECT_EQ(port_log, c.log);
        EXPECT_EQ(peek(base + 0x100, 3), c.buffer);
        EXPECT_EQ(cpu.in_address, 0U);
    }
}

// The handler stores what it sees in registers: CF from STC, IP 3 behind the OUT, and 2 + 3 + 2 =
// 7 clocks, with the OUT already charged. Its own changes must count as well: IP 6 skips the three
// INC SI, and LAHF picks up the new SF as AH = 80h. Copies of IP or flags held across a port
// access would break this.
TEST_F(CpuPorts, ADeviceSeesAndMayChangeTheProcessor) {
    ioport_attach_out(0xC8, [](uint16_t, uint8_t) {
        cpu.regs[BX] = cpu.flags;
        cpu.regs[CX] = cpu.ip;
        cpu.regs[DX] = cpu.elapsed_clocks();
        cpu.flags = flag::sign;
        cpu.ip = 6;
    });
    load({0xF9, 0xE6, 0xC8, 0x46, 0x46, 0x46, 0x9F, 0xF4});  // STC, OUT, INC SI three times, LAHF
    run_slice(5000);
    EXPECT_EQ(cpu.regs, (std::array<uint16_t, 8>{0x8000, 3, 2 + 3 + wait, flag::carry, 0xFFFE}));
}

}  // namespace
}  // namespace ovx
