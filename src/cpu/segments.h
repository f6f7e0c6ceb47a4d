// Segment registers. Protected mode goes only as far as taking bases from descriptors: nothing is checked.
#pragma once

#include <cstdint>

#include "cpu/core.h"

namespace ovx::x86 {

// These read through the memory map.
uint32_t descriptor_base(uint16_t selector);
void load_table_register(DescriptorTable* table, uint16_t selector);

// Ends any segment override.
inline void reset_operand_bases(CpuState& processor) {
    processor.stack_operand_base = processor.base[SS];
    processor.data_operand_base = processor.base[DS];
}

template <Segment segment>
void load_segment(Core& core, uint16_t selector) {
    CpuState& processor = core.cpu();
    uint32_t base = address::linear(selector, 0);
    processor.selector[segment] = selector;
    if (processor.in_protected_mode()) [[unlikely]] {
        base = core.through_map<descriptor_base>(selector);
    }
    processor.base[segment] = base;
    if (segment == DS) processor.data_operand_base = base;
    if (segment == SS) {
        processor.stack_operand_base = base;
        core.stretch_slice();  // SP has yet to follow
    }
}

}  // namespace ovx::x86
