// A machine whose CPU is driven by hand, one instruction or one slice at a time.
#pragma once

#include <algorithm>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "cpu/cpu.h"
#include "support/headless/test_machine.h"
#include "support/peek_poke.h"

namespace ovx {

// The processor and guest memory are global, which is why the helpers can be static. The machine
// member is built before the constructor's body runs, so the vectors are written into a machine
// that already exists.
class CpuFixture : public testing::Test {
protected:
    static constexpr uint16_t segment = TestMachine::code_segment;
    static constexpr uint32_t base = segment << 4;

    // Interrupt n leads to handlers:n.
    static constexpr uint16_t handlers = 0x2000;
    static constexpr int no_interrupt = -1;

    CpuFixture() {
        // Each four-byte vector holds its own number as the offset, so IP tells which interrupt
        // was taken, as long as the handler has not run yet.
        for (uint16_t vector = 0; vector < 256; ++vector) poke_words(4 * vector, {vector, handlers});
        // Without waits, elapsed clocks are those of the instructions alone.
        cpu.text_wait = cpu.vram_wait = cpu.grcg_wait = 0;
    }

    void load(const Bytes& code) {
        cpu.regs = {};
        cpu.msw = 0;
        machine.load(code);
    }

    // Both return the clocks that passed.
    static int32_t step() {
        // Large enough that a repeated string instruction isn't cut off by the end of the slice.
        cpu.slice_clocks = cpu.remaining_clocks = 1'000'000;
        cpu_step();
        return cpu.elapsed_clocks();
    }

    static int32_t run_slice(int32_t clocks) {
        cpu.slice_clocks = cpu.remaining_clocks = clocks;
        cpu_execute();
        return cpu.elapsed_clocks();
    }

    static void poke_words(uint32_t linear, std::initializer_list<uint16_t> words) {
        std::memcpy(&guest_memory[linear], words.begin(), 2 * words.size());
    }

    static uint16_t stack_word(int index) {
        // The offset wraps within 64 KB. Right after an interrupt, words 0, 1 and 2 are IP, CS and
        // the flags.
        return mem_read16(cpu.base[SS] + static_cast<uint16_t>(cpu.sp() + 2 * index));
    }
    static int interrupt_taken() { return cpu.cs() == handlers ? cpu.ip : no_interrupt; }

    TestMachine machine;
};

}  // namespace ovx
