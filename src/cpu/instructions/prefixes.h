// Segment and repeat prefixes. They cost no clocks.
#pragma once

#include "cpu/forms.h"
#include "cpu/segments.h"

namespace ovx::x86 {

[[gnu::noinline]] inline void too_many_prefixes(Code prefix, CpuAndMemory& state) {
    Core core(prefix + 1, 0, state);
    core.fault(vector::invalid_opcode, max_prefixes);
    core.proceed();
}

// Runs the rest of the instruction as a burst of its own. That way the prefix is undone here, and instructions without
// one pay nothing.
inline void run_prefixed(Code prefix, int32_t clocks, CpuAndMemory& state) {
    state.cpu.remaining_clocks += clocks;
    if (++state.cpu.prefix_count <= max_prefixes) [[likely]] {
        (*state.cpu.interpreter.prefixed_opcodes)[prefix[1]](prefix + 1, 0, state);
    } else {
        too_many_prefixes(prefix, state);
    }

    // After the call, as a handler does.
    InterpreterState& interpreter = cpu.interpreter;
    cpu.prefix_count = 0;
    interpreter.prefixed_opcodes = &plain_opcodes;
    reset_operand_bases(cpu);

    // Prefixes make code run further than its clocks tell, so this is checked like a jump.
    if (interpreter.code_window.index_of(interpreter.burst_end) < interpreter.code_window.size) {
        Core::borrowing(interpreter.burst_end, clocks, cpu_and_memory).proceed();
    }
}

template <Segment segment>
[[gnu::flatten]] void segment_prefix(Code prefix, int32_t clocks, CpuAndMemory& state) {
    CpuState& processor = state.cpu;
    processor.stack_operand_base = processor.data_operand_base = processor.base[segment];
    run_prefixed(prefix, clocks, state);
}

template <const CpuOpcodeTable* table>
[[gnu::flatten]] void repeat_prefix(Code prefix, int32_t clocks, CpuAndMemory& state) {
    state.cpu.interpreter.prefixed_opcodes = table;
    run_prefixed(prefix, clocks, state);
}

}  // namespace ovx::x86
