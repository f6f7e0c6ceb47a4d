// The loop that cuts a slice into bursts, and the entry into an interrupt.
#include <algorithm>

#include "cpu/bus.h"
#include "cpu/core.h"
#include "cpu/cpu.h"
#include "cpu/fetch.h"
#include "cpu/instructions/stack.h"
#include "cpu/memory_map.h"
#include "cpu/segments.h"

namespace ovx {
namespace x86 {
namespace {

constexpr int32_t longest_burst = 1024;

// Without prefixes, no instruction has more bytes than this for each of its clocks.
constexpr uint32_t max_bytes_per_clock = 2;

// Enough for any sensible run of STI and loads of SS. A segment full of them must not keep the slice open for ever.
constexpr int32_t max_stretches = 64;

constexpr uint8_t hlt_opcode = 0xF4;
constexpr int32_t interrupt_entry_clocks = 20;

// With no clocks to spare, a handler stops after its own instruction.
void run_from(Code code, int32_t spare_clocks) {
    cpu.remaining_clocks -= spare_clocks;
    plain_opcodes[*code](code, spare_clocks, cpu_and_memory);
    cpu.ip = cpu.interpreter.code_window.ip_of(cpu.interpreter.burst_end);
}

[[gnu::noinline]] void run_fetched_instruction() {
    static InstructionBytes bytes;
    bytes = fetch_instruction();
    cpu.interpreter.code_window = {.first = bytes.data(), .size = 0, .first_ip = cpu.ip};
    run_from(bytes.data(), 0);
}

// Runs one instruction, and more while they take no more than `spare_clocks`.
void run_burst(uint32_t spare_clocks) {
    const PlainMemory memory = mem_plain_around(cpu.base[CS] + cpu.ip);
    const uint32_t behind = std::min<uint32_t>(memory.behind, cpu.ip);
    const uint32_t ahead = std::min<uint32_t>(memory.ahead, address::segment_size - cpu.ip);
    if (ahead <= longest_instruction) return run_fetched_instruction();

    // The window ends early by as much as the burst can run on from there. That takes at most half of what lies ahead.
    const uint32_t room = ahead - longest_instruction;
    spare_clocks = std::min(spare_clocks, room / 2 / max_bytes_per_clock);
    cpu.interpreter.code_window = {.first = memory.byte - behind,
                                   .size = behind + room - spare_clocks * max_bytes_per_clock,
                                   .first_ip = cpu.ip - behind};
    run_from(memory.byte, static_cast<int32_t>(spare_clocks));
}

void run_instruction_and_dma() {
    run_burst(0);
    dmac_transfer();
}

bool is_single_stepping() { return cpu.flags & flag::trap && cpu.flags & flag::interrupt; }

// For as long as it lives, the interpreter holds the status flags.
struct Running {
    Running() {
        cpu.interpreter.status.unpack(cpu.flags);
        reset_operand_bases(cpu);
        cpu.interpreter.stretches_left = max_stretches;
    }
    ~Running() { cpu.flags = read_flags(cpu); }
};

}  // namespace

// The vectors are at address 0 and in real-mode form, whatever the mode and IDTR.
void enter_interrupt(uint8_t number) {
    cpu.remaining_clocks -= interrupt_entry_clocks;
    for (const uint16_t word : {cpu.flags, cpu.cs(), cpu.ip}) mem_write16(grow_stack(cpu), word);
    cpu.flags &= ~(flag::trap | flag::interrupt);
    cpu.ip = load_aligned_le<uint16_t>(&guest_memory[4 * number]);
    cpu.set_segment(CS, load_aligned_le<uint16_t>(&guest_memory[4 * number + 2]));
}

}  // namespace x86

using namespace x86;

void cpu_execute() {
    if (is_single_stepping()) {
        cpu_step();
        if (is_single_stepping()) enter_interrupt(vector::single_step);
        return;
    }

    const Running running;
    if (dmac_is_working()) {
        while (cpu.remaining_clocks > 0) run_instruction_and_dma();
    }
    while (cpu.remaining_clocks > 0) run_burst(std::min(cpu.remaining_clocks, longest_burst) - 1);
}

void cpu_step() {
    const Running running;
    run_instruction_and_dma();
}

void cpu_enter_interrupt(uint8_t vector) {
    if (mem_read8(cpu.base[CS] + cpu.ip) == hlt_opcode) ++cpu.ip;
    enter_interrupt(vector);
}

}  // namespace ovx
