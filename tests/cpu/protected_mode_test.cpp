/*
 * Checks how far the emulated processor follows 286 protected mode: segment bases from
 * descriptors, what a reset clears, and LOADALL. The fixture builds a global and a local table in
 * guest memory, executes LGDT and LMSW, and halts in front of the instructions under test. It
 * loads a new program each time, so a test sets its registers after that call.
 */
#include "cpu/cpu_fixture.h"

namespace ovx {
namespace {

class CpuProtectedMode : public CpuFixture {
protected:
    static constexpr uint32_t gdt = 0x30000, ldt = 0x40000;

    // Runs LGDT and LMSW, and stops before `code`.
    void enter_before(const Bytes& code) {
        // A descriptor holds the limit, the low 16 bits of the base, then the access byte above
        // base bits 16 to 23: 0100h and 9A05h make 050100h. The block at 200h holds the operand of
        // LGDT followed by the new MSW. The two instructions take 10 bytes, hence the place of
        // `code`.
        poke_words(gdt + 0x08, {0xFFFF, 0x0100, 0x9A05, 0});  // code at 50100h
        poke_words(gdt + 0x10, {0xFFFF, 0x0000, 0x9218, 0});  // data at 180000h
        poke_words(gdt + 0x18, {0x00FF, 0x0000, 0x8204, 0});  // the local table
        poke_words(ldt + 0x08, {0xFFFF, 0x5678, 0x9206, 0});
        poke_words(base + 0x200, {0x0027, 0x0000, 0x1203, 0x0001});
        load({0x0F, 0x01, 0x16, 0x00, 0x02, 0x0F, 0x01, 0x36, 0x06, 0x02});
        poke(base + 10, code);
        step();
        step();
    }
};

TEST_F(CpuProtectedMode, SegmentsTakeTheirBasesFromDescriptors) {
    mem_set_extended_size(1 << 20);
    // 13h is entry 2 of the global table with privilege bits set, which do not alter the base. In
    // 0Ch bit 2 selects the local table, so LLDT has to come before the POP ES.
    enter_before({0xB8, 0x13, 0x00, 0x8E, 0xD8, 0xA3, 0x02, 0x00,  // DS = 13h; MOV [2],AX
                  0xB0, 0x18, 0x0F, 0x00, 0xD0, 0x0F, 0x00, 0xD8,  // LLDT and LTR 18h
                  0x6A, 0x0C, 0x07,                                // ES = 0Ch
                  0x0F, 0x00, 0xC3, 0x0F, 0x00, 0xC9, 0xF4});      // SLDT BX; STR CX
    run_slice(1000);
    EXPECT_EQ(mem_read16(0x180002), 0x13);
    EXPECT_EQ(cpu.base[ES], 0x65678U);
    EXPECT_EQ(cpu.task.limit, 0xFF);
    EXPECT_EQ(cpu.bx(), 0x18);
    EXPECT_EQ(cpu.cx(), 0x18);
}

TEST_F(CpuProtectedMode, OnlyDirectTransfersAndRetfUseDescriptors) {
    const std::pair<Bytes, uint32_t> cases[] = {
        {{0xEA, 0, 0, 8, 0}, 0x50100}, {{0x9A, 0, 0, 8, 0}, 0x50100}, {{0xCB}, 0x50100},
        {{0xFF, 0x2C}, 0x80},          {{0xFF, 0x1C}, 0x80},          {{0xCF}, 0x80},
        {{0xCD, 0x21}, handlers << 4},
    };
    for (const auto& [code, code_base] : cases) {
        enter_before(code);
        // The same words serve as far pointer for [SI] and as return frame. Selector 8 gives
        // 50100h through its descriptor, and 80h when shifted left by four.
        cpu.sp() = cpu.si() = 0x300;
        poke_words(base + 0x300, {0, 8, 0});
        step();
        EXPECT_EQ(cpu.base[CS], code_base) << testing::PrintToString(code);
    }
}

TEST_F(CpuProtectedMode, OnlyAResetLeavesIt) {
    enter_before({0x0F, 0x01, 0xF0, 0x0F, 0x01, 0xE3, 0x0F, 0x01, 0x06, 0x00, 0x03, 0xF4});  // LMSW 0; SMSW BX; SGDT
    run_slice(1000);
    EXPECT_EQ(cpu.bx(), 1);
    EXPECT_EQ(peek(base + 0x300, 6), (Bytes{0x27, 0x00, 0x00, 0x00, 0x03, 0xFF}));

    cpu.rom_bank = 1;
    cpu.address_mask = a20_on_mask;
    const uint32_t clock = cpu.clock();
    // The A20 mask goes back to off, but the ROM bank and the clock belong to the machine and
    // carry on.
    cpu_shutdown_reset();
    EXPECT_EQ(cpu.msw | cpu.gdtr.limit | cpu.bx(), 0);
    EXPECT_EQ(cpu.base[CS] + cpu.ip, 0xFFFF0U);
    EXPECT_EQ(cpu.address_mask, a20_off_mask);
    EXPECT_EQ(cpu.rom_bank, 1);
    EXPECT_EQ(cpu.clock(), clock);
}

TEST_F(CpuProtectedMode, LoadallLoadsEverythingAndEndsTheSlice) {
    enter_before({0x0F, 0x05});
    poke_words(0x804, {0xFFF0});
    poke_words(0x816, {0x20, 0xF893, 0x1234, 0x28, 4, 3, 2, 1, 17, 16, 15, 14, 13, 12, 11, 10});
    poke_words(0x836, {0x0000, 0x9310, 0, 0x0001, 0x9306, 0, 0x0002, 0x9307, 0, 0x0003, 0x93FF, 0});
    poke_words(0x84E, {21, 22, 23, 31, 32, 33, 41, 42, 43, 51, 52, 53});
    poke(0x60001 + 0x1234, {0x26, 0xA2, 0x00, 0x00});  // MOV [ES:0],AL
    cpu.address_mask = a20_on_mask;

    // The slice ends after the 195 clocks of LOADALL, with most of its budget unused. The bases
    // come from the block itself and have nothing to do with the selectors 1 to 4.
    EXPECT_EQ(run_slice(10'000), 195);
    EXPECT_EQ(cpu.regs, (std::array<uint16_t, 8>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(cpu.selector, (std::array<uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(cpu.base, (std::array<uint32_t, 4>{0x100000, 0x60001, 0x70002, 0xFF0003}));
    EXPECT_EQ((std::vector<int>{cpu.msw, cpu.flags, cpu.task_selector, cpu.ldt_selector, cpu.gdtr.base_low,
                                cpu.gdtr.limit, cpu.ldt.base_high, cpu.idtr.limit, cpu.task.base_low}),
              (std::vector<int>{0xFFF0, 0x0893, 0x20, 0x28, 21, 23, 32, 43, 51}));
    step();
    EXPECT_EQ(guest_memory[0x100000], 10);
}

}  // namespace
}  // namespace ovx
