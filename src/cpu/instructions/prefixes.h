// Segment and repeat prefixes. They cost no clocks.
#pragma once

#include "cpu/forms.h"
#include "cpu/segments.h"

namespace ovx::x86 {

inline const CpuOpcodeTable*& prefixed_opcodes = cpu.interpreter.prefixed_opcodes;

inline void too_many_prefixes(Core& core) { core.fault(vector::invalid_opcode, max_prefixes); }

// Runs the rest of the instruction as a burst of its own. That way the prefix is undone here, and instructions without
// one pay nothing.
inline void run_prefixed(Code prefix, int32_t clocks) {
    cpu.remaining_clocks += clocks;
    if (++cpu.prefix_count <= max_prefixes) [[likely]] {
        (*prefixed_opcodes)[prefix[1]](prefix + 1, 0);
    } else {
        out_of_line<plain<too_many_prefixes, 0>>(prefix, 0);
    }
    cpu.prefix_count = 0;
    prefixed_opcodes = &plain_opcodes;
    reset_operand_bases();

    // Prefixes make code run further than its clocks tell, so this is checked like a jump.
    if (code_window.index_of(burst_end) < code_window.size) Core::borrowing(burst_end, clocks).proceed();
}

template <Segment segment>
[[gnu::flatten]] void segment_prefix(Code prefix, int32_t clocks) {
    cpu.stack_operand_base = cpu.data_operand_base = cpu.base[segment];
    run_prefixed(prefix, clocks);
}

template <const CpuOpcodeTable* table>
[[gnu::flatten]] void repeat_prefix(Code prefix, int32_t clocks) {
    prefixed_opcodes = table;
    run_prefixed(prefix, clocks);
}

}  // namespace ovx::x86
