/*
 * Turns a selector into the address of its descriptor and reads the fields there through the
 * memory map. The table's limit is never compared, so a selector beyond the end reads whatever
 * lies there.
 */
#include "cpu/segments.h"

namespace ovx::x86 {
namespace {

namespace selector_field {
constexpr uint16_t local_table = 0x0004;
constexpr uint16_t table_offset = 0xFFF8;
}  // namespace selector_field

namespace descriptor_field {
constexpr uint32_t limit = 0;
constexpr uint32_t base_low = 2;
constexpr uint32_t base_high = 4;
}  // namespace descriptor_field

// Selector 001Ch has bit 2 set, so it goes to the LDT, at offset 18h. Masking the low three bits
// leaves the index already multiplied by 8, a descriptor's size.
uint32_t descriptor_address(uint16_t selector) {
    const DescriptorTable& table = selector & selector_field::local_table ? cpu.ldt : cpu.gdtr;
    return (low_byte(table.base_high) << 16 | table.base_low) + (selector & selector_field::table_offset);
}

}  // namespace

uint32_t descriptor_base(uint16_t selector) {
    const uint32_t descriptor = descriptor_address(selector);
    const uint32_t low = mem_read16(descriptor + descriptor_field::base_low);
    return mem_read8(descriptor + descriptor_field::base_high) << 16 | low;
}

void load_table_register(DescriptorTable* table, uint16_t selector) {
    // Worked out before `*table` changes, since `table` may be the very register the selector goes
    // through.
    const uint32_t descriptor = descriptor_address(selector);
    *table = {.limit = mem_read16(descriptor + descriptor_field::limit),
              .base_low = mem_read16(descriptor + descriptor_field::base_low),
              .base_high = mem_read8(descriptor + descriptor_field::base_high)};
}

}  // namespace ovx::x86
