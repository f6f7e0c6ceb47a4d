// Slices, interrupts, and the ways in which code is reached.
#include <random>
#include <tuple>

#include "cpu/cpu_fixture.h"
#include "machine/devices/dmac.h"
#include "machine/devices/pic.h"
#include "machine/ioport.h"
#include "support/headless/workloads.h"

namespace ovx {
namespace {

using CpuExecute = CpuFixture;

constexpr uint8_t inc_ax = 0x40, sti = 0xFB, popf = 0x9D, iret = 0xCF, pop_ss = 0x17, hlt = 0xF4;

TEST_F(CpuExecute, SliceEndsWithTheFirstInstructionThatExhaustsIt) {
    for (const int32_t clocks : {1, 2, 3, 1023, 1024, 1025, 1026, 5001}) {
        load(Bytes(4000, inc_ax));
        // Rounded up, as INC takes 2 clocks and an instruction once begun is finished: a slice of
        // 3 runs two of them and lasts 4.
        const int32_t instructions = (clocks + 1) / 2;
        EXPECT_EQ(run_slice(clocks), 2 * instructions);
        EXPECT_EQ(cpu.ax(), instructions);
    }
}

// STI and POP SS let one more instruction run, even when the slice is used up: STI with a slice of
// 1 lasts 4. If STI has just enabled interrupts and a request or the trap flag is waiting, the
// slice ends after that instruction. POPF and IRET end it at once in the same situation. Without a
// reason to stop, the INCs fill the slice.
TEST_F(CpuExecute, SomeInstructionsMoveTheEndOfTheSlice) {
    const struct {
        uint8_t opcode;
        uint16_t flags, popped_flags;
        bool request;
        int32_t slice, instructions_after, elapsed;
    } cases[] = {
        {sti, 0, 0, true, 100, 1, 4},
        {sti, flag::trap, 0, false, 100, 1, 4},
        {sti, 0, 0, false, 10, 4, 10},
        {sti, flag::interrupt, 0, true, 10, 4, 10},
        {sti, flag::interrupt, 0, false, 1, 1, 4},
        {pop_ss, 0, 0, false, 5, 1, 7},
        {pop_ss, 0, 0, false, 9, 2, 9},
        {popf, 0, flag::interrupt, true, 100, 0, 5},
        {popf, 0, flag::interrupt | flag::trap, false, 100, 0, 5},
        {popf, 0, flag::interrupt, false, 9, 2, 9},
        {popf, 0, flag::trap, true, 9, 2, 9},
        {iret, 0, flag::interrupt, true, 5000, 0, 31},
        {iret, 0, 0, true, 35, 2, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        load(Bytes(100, inc_ax));
        poke(base, {c.opcode});
        cpu.sp() = c.opcode == iret ? 0x1000 : 0x1004;
        // IRET starts at the first word and pops IP = 1, CS and the flags. The others start two
        // words higher, at the flags.
        poke_words(base + 0x1000, {1, segment, c.popped_flags});
        cpu.flags = c.flags;
        pic.slave.imr = 0xFE;
        pic.slave.irr = c.request ? 0x01 : 0x02;
        EXPECT_EQ(run_slice(c.slice), c.elapsed);
        EXPECT_EQ(cpu.ax(), c.instructions_after);
    }
}

TEST_F(CpuExecute, ASegmentFullOfStiDoesNotKeepTheSliceOpen) {
    // Each STI grants one more instruction, so a chain of them could extend the slice without end.
    load(Bytes(0x10000, sti));
    EXPECT_LT(run_slice(100), 1000);
}

TEST_F(CpuExecute, HltSleepsUntilAnInterruptReturnsBehindIt) {
    load({inc_ax, hlt});
    cpu.flags = flag::interrupt;
    for (int slice = 0; slice < 2; ++slice) {
        // HLT uses up the slice and leaves -1 clocks, with IP still on itself, so the next slice
        // sleeps on.
        EXPECT_EQ(run_slice(5000), 5001);
        EXPECT_EQ(std::tuple(cpu.remaining_clocks, cpu.ip, cpu.ax()), std::tuple(-1, 1, 1));
    }
    cpu.flags = 0x0B01;
    cpu_enter_interrupt(0x13);
    EXPECT_EQ(interrupt_taken(), 0x13);
    // The return address is 2, behind HLT, or the program would fall asleep again. The pushed
    // flags are the old ones; the live ones lose trap and interrupt (0x0300). Entry takes 20
    // clocks, from -1 to -21.
    EXPECT_EQ(std::tuple(stack_word(0), stack_word(1), stack_word(2)), std::tuple(2, segment, 0x0B01));
    EXPECT_EQ(cpu.flags, 0x0801);
    EXPECT_EQ(cpu.remaining_clocks, -21);
}

// A taken trap ends the slice after 2 + 20 clocks. CLI turns interrupts off before the trap is
// due, so none is taken, but the slice still ends there.
TEST_F(CpuExecute, SingleStepTrapNeedsInterruptsEnabled) {
    const std::tuple<uint8_t, uint16_t, int, int32_t> cases[] = {
        {inc_ax, flag::trap | flag::interrupt, 1, 2 + 20},
        {inc_ax, flag::trap, no_interrupt, 50},
        {0xFA, flag::trap | flag::interrupt, no_interrupt, 2},  // CLI
    };
    for (const auto& [opcode, flags, vector, clocks] : cases) {
        load(Bytes(100, opcode));
        cpu.flags = flags;
        EXPECT_EQ(run_slice(50), clocks);
        EXPECT_EQ(interrupt_taken(), vector);
    }
}

TEST_F(CpuExecute, SingleStepTakesPrefixesWithTheirInstruction) {
    load({0x26, 0xF3, 0xA0, 0x00, 0x00, inc_ax});  // MOV AL,[ES:0] with a stray REP
    cpu.flags = flag::trap | flag::interrupt;
    EXPECT_EQ(run_slice(50), 5 + 20);
    EXPECT_EQ(interrupt_taken(), 1);
    // The pushed IP lies behind all five bytes, so the trap did not split the prefixes from their
    // instruction.
    EXPECT_EQ(std::tuple(stack_word(0), cpu.prefix_count), std::tuple(5, 0));
}

TEST_F(CpuExecute, AWorkingDmaChannelMovesAByteAfterEachInstruction) {
    load(Bytes(100, inc_ax));
    dmac.channels[0].address = 0x50000;
    dmac.channels[0].count = 1000;
    dmac.working = 1;
    run_slice(50);
    // 50 clocks are 25 INCs, and so 25 bytes.
    EXPECT_EQ(cpu.ax(), 25);
    EXPECT_EQ(dmac.channels[0].count, 1000 - 25);
}

// A move costs 5 + 4 per element and a store 4 + 3, with 6 more per element in video memory. The
// byte store stops when the slice is exactly used up, at 4 + 3 * 32 = 100. The other forms go on
// until it is exceeded, so the word store takes a 33rd element and lasts 103.
TEST_F(CpuExecute, RepeatedMovesAndStoresGiveWayAndStartAgain) {
    const struct {
        uint8_t opcode;
        uint16_t destination;
        int32_t slice, elements, elapsed;
    } cases[] = {
        {0xA4, 0x5000, 100, 24, 101},    {0xA4, 0x5000, 101, 25, 105}, {0xA5, 0x5000, 1, 1, 9},
        {0xAA, 0x5000, 100, 32, 100},    {0xAB, 0x5000, 100, 33, 103}, {0xAB, 0x5000, 2000, 666, 2002},
        {0xA4, 0xA800, 2005, 201, 2015}, {0xAA, 0xA800, 94, 10, 94},   {0xAB, 0xA800, 94, 11, 103},
    };
    cpu.vram_wait = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        load({0x2E, 0xF3, c.opcode, hlt});
        cpu.set_segment(ES, c.destination);
        cpu.cx() = 1000;
        EXPECT_EQ(run_slice(c.slice), c.elapsed);
        // IP is back on the first prefix and CX holds what is left, so the next slice decodes the
        // whole instruction again and carries on.
        EXPECT_EQ(std::tuple(cpu.ip, cpu.cx()), std::tuple(0, 1000 - c.elements));
        run_slice(100'000);
        EXPECT_EQ(std::tuple(cpu.ip, cpu.cx(), cpu.di()), std::tuple(3, 0, c.opcode % 2 ? 2000 : 1000));
    }
}

// What shows of a trap without a service is that it reloads the segment bases.
TEST_F(CpuExecute, ANopIsATrapOnlyInTheTopOfTheRom) {
    // With the A20 line on, 0x100000 is a place of its own and doesn't fold back to 0.
    cpu.address_mask = a20_on_mask;
    for (const auto& [linear, traps] :
         {std::pair{0xF7FFF, false}, {0xF8000, true}, {0xFFFFF, true}, {0x100000, false}}) {
        load({});
        poke(linear, {0x90});
        cpu.set_segment(CS, 0xF700);
        cpu.ip = linear - 0xF7000;
        // A base that doesn't fit the selector; a trap puts the right one back.
        cpu.base[ES] = 1;
        EXPECT_EQ(step(), 3);
        EXPECT_EQ(cpu.base[ES], traps ? base : 1) << std::hex << linear;
    }
}

TEST_F(CpuExecute, CodeWrapsAtTheEndOfItsSegment) {
    // The jump at offset 2 goes to 4 - 128, which is 0xFF84. From there 0x7A + 1 INCs lead to the
    // MOV at 0xFFFF. Its operand must be the 0x12 at offset 0, not the 0x99 that lies behind the
    // segment in memory.
    load({0x12, hlt, 0xEB, 0x80});
    poke(base + 0xFF84, Bytes(0x7A, 0x43));        // INC BX, reached by jumping backwards through 0
    poke(base + 0xFFFE, {0x43, 0xB0, 0x99, hlt});  // MOV AL with its operand at offset 0
    cpu.ip = 2;
    run_slice(5000);
    EXPECT_EQ(std::tuple(cpu.ip, cpu.ax(), cpu.bx()), std::tuple(1, 0x12, 0x7B));
}

TEST_F(CpuExecute, CodeFollowsChangesToItselfAndToTheMap) {
    // The first instruction writes 0x40, an INC AX, over the HLT at offset 5. AX stays 0 if the
    // old byte is run.
    load({0xC6, 0x06, 0x05, 0x00, inc_ax, hlt, hlt});
    run_slice(5000);
    EXPECT_EQ(cpu.ax(), 1);

    ioport_attach_out(0xD4, [](uint16_t, uint8_t) { cpu.rom_bank = 1; });
    cpu.rom_bank = 0;
    // The OUT switches the bank under the running code, so the MOV after it must come from the
    // other bank and load 2.
    poke(0x0F9000, {0xE6, 0xD4, 0xB3, 1, hlt});
    poke(0x1F9000, {0x00, 0x00, 0xB3, 2, hlt});
    cpu.set_segment(CS, 0xF900);
    cpu.ip = 0;
    run_slice(5000);
    EXPECT_EQ(cpu.bx(), 2);
}

// Code in the 64 KB above 1 MB, as a DOS loaded high runs it.
TEST_F(CpuExecute, CodeAboveOneMegabyteFollowsTheA20Line) {
    ioport_attach_out(0xF2, [](uint16_t, uint8_t) { cpu.address_mask = a20_on_mask; });
    load({});
    cpu.address_mask = a20_off_mask;
    // FFFF:FFE0 is 0x10FFD0, or 0x0FFD0 with the line off. After the OUT, the 0x1E DECs from FFE2
    // to the end must run; code still read from the old place would count up instead.
    poke(0x0FFD0, {0xE6, 0xF2});         // OUT F2h,AL: the line goes on
    poke(0x0FFD2, Bytes(0x1E, inc_ax));  // what FFFF:FFE2 would be with the line still off
    poke(0x10FFD0, Bytes(0x20, 0x48));   // DEC AX up to FFFF:FFFF
    poke(0xFFFF0, {hlt});                // where IP goes on from 0
    cpu.set_segment(CS, 0xFFFF);
    cpu.ip = 0xFFE0;
    run_slice(5000);
    EXPECT_EQ(std::tuple(cpu.ip, cpu.ax()), std::tuple(0, 0x10000 - 0x1E));
}

TEST_F(CpuExecute, FetchingThroughTheMapDecodesLikeRunningInPlace) {
    ioport_create();  // without devices
    std::mt19937 random;
    for (int round = 0; round < 256 * 16; ++round) {
        Bytes code(14);
        // The later bytes can't become 0x2E, a CS prefix: their low six bits stay below it or have
        // bit 4 set. The first byte takes each value 16 times.
        for (uint8_t& byte : code) byte = random() % 0x2E | (random() & 0xC0) | (round & 0x100 ? 0x10 : 0);
        code[0] = low_byte(round);
        if (code[0] == 0x0F) code[1] %= 2;
        if (code[0] == 0x2E) continue;  // the data would differ too

        const auto outcome = [&](uint32_t place) {
            load({});
            std::ranges::fill(guest_bytes(base, 0x10002), 0x5A);
            poke(place, code);
            cpu.regs = {0x0123, 3, 0, 0x4567, 0x8000, 0x1111, 0x2222, 0x3333};
            // Only the base changes, not the selector, so both runs push and report the same CS.
            cpu.base[CS] = place;
            const int32_t clocks = step();
            return std::tuple(clocks, cpu.ip, cpu.flags, cpu.regs, cpu.selector, peek(base, 0x10000));
        };
        ASSERT_TRUE(outcome(0x50000) == outcome(0xA8000)) << testing::PrintToString(code);
    }
}

// Bursts must be invisible. Under the sanitizers this also shows that no code reaches outside guest memory.
TEST(CpuRandomCode, RunsTheSameInSlicesAsInSingleSteps) {
    // Each run makes its own machine and generator with the default seed, so both start from the
    // same bytes and draw the same states. The code under test must not draw from this generator.
    const auto trace = [](void (*run)()) {
        TestMachine machine;
        ioport_create();
        mem_set_extended_size(1 << 20);
        std::mt19937 random;
        for (uint8_t& byte : guest_memory) byte = random() % 5 ? random() : random() % 0x60;
        // Removes the NOPs that would act as traps, in both banks.
        std::ranges::replace(guest_bytes(address::rom_traps, 0x8000), 0x90, 0x91);
        std::ranges::replace(guest_bytes(address::second_bank + address::rom_traps, 0x8000), 0x90, 0x91);
        cpu.text_wait = cpu.vram_wait = 3;

        constexpr uint32_t edges[] = {0x10000, 0xA0000, 0xA4000, 0xC4000, 0x100000, 0x110000, 0x200000, 0xFFFFFF};
        std::vector<CpuRegisters> states;
        for (int slice = 0; slice < 5000; ++slice) {
            for (uint16_t& reg : cpu.regs) reg = random() % 2 ? random() : random() % 64 - 32;
            // Half of the slices start within the last 255 bytes of the segment or at 0, so code
            // often wraps.
            cpu.ip = random() % 2 ? random() : -(random() % 256);
            for (uint32_t& start : cpu.base) {
                // Three times in four, base plus IP lands 0 to 255 bytes below an edge. For the
                // edge 0xA0000, IP 0x1234 and a draw of 0x10, the base is 0x9EDBC and the code
                // starts at 0x9FFF0.
                start = edges[random() % 8] - (random() % 4 ? cpu.ip + random() % 256 : 0) % 0x10000;
            }
            // The mask leaves out trap and interrupt, so a slice begins with both clear.
            cpu.flags = random() & 0x0CFF;
            cpu.msw = slice % 4 == 0;
            cpu.address_mask = slice % 3 ? a20_on_mask : a20_off_mask;
            cpu.slice_clocks = cpu.remaining_clocks = 1 + random() % 1500;
            run();
            EXPECT_TRUE(is_valid(cpu));
            states.push_back(cpu);
        }
        return std::pair(states, Bytes(guest_memory.begin(), guest_memory.end()));
    };
    const auto [sliced, sliced_memory] = trace(cpu_execute);
    const auto [stepped, stepped_memory] = trace([] {
        while (cpu.remaining_clocks > 0) cpu_step();
    });
    for (size_t i = 0; i < sliced.size(); ++i) {
        // Stops at the first slice that differs, since later ones run on the memory it left
        // behind.
        ASSERT_TRUE(std::ranges::equal(bytes_of(sliced[i]), bytes_of(stepped[i]))) << "slice " << i;
    }
    EXPECT_TRUE(sliced_memory == stepped_memory);
}

TEST_F(CpuExecute, LongSlicesDoNotPileUpOnTheHostsStack) {
    // One round is an ADD, an INC and a JMP of 7 + 2 + 7 = 16 clocks, so the slice runs three
    // million instructions and ends exactly on its limit. A host stack frame kept for each would
    // pile up.
    load({0x26, 0x01, 0x47, 0x40, 0xF3, 0x41, 0xEB, 0xF8});
    EXPECT_EQ(run_slice(16'000'000), 16'000'000);
}

TEST(CpuWorkloads, GiveTheRightResultsAcrossFrames) {
    // AX keeps just the low 16 bits: the sum for far_pointers is 12,502,500, which leaves 50,660.
    const std::pair<Workload, uint16_t> cases[] = {
        {Workload::sieve, 1899},
        {Workload::crc, 0xC2E0},
        {Workload::sort, 198},
        {Workload::recursion, 6765},
        {Workload::multiply_divide, 0x1360},
        {Workload::strings, 200 * 40},
        {Workload::far_pointers, 5000 * 5001 / 2 % 0x10000},
        {Workload::graphics, 0xFFFF},
    };
    TestMachine machine;
    for (const auto& [workload, result] : cases) {
        load_workload(machine, workload, 1);
        ASSERT_TRUE(machine.run_to_halt());
        EXPECT_EQ(cpu.ax(), result) << static_cast<int>(workload);
    }
}

}  // namespace
}  // namespace ovx
