// INT 1Fh: copying to and from extended memory.
#include <algorithm>
#include <array>

#include "bios/guest_record.h"
#include "bios/services.h"

namespace ovx {
namespace {

struct Descriptor {
    uint16_t limit;
    uint16_t base_low;
    uint8_t base_high;
    uint8_t access;
    uint16_t reserved;

    uint32_t base() const { return base_low | uint32_t{base_high} << 16; }
    uint32_t bytes_from(uint16_t offset) const { return offset <= limit ? limit - offset + 1U : 0; }
};

// Entries 2 and 3 of the caller's GDT.
struct MoveDescriptors {
    static constexpr uint32_t offset = 0x10;
    Descriptor source, target;
};

// Moves CX bytes from SI to DI, or as many as the limits allow. Returns 0 when that was all of them.
int bios_block_move() {
    const auto [source, target] = bios_read_record<MoveDescriptors>(cpu.es(), cpu.bx() + MoveDescriptors::offset);
    const uint32_t wanted = cpu.cx() ? cpu.cx() : 0x10000;
    const uint32_t total = std::min({wanted, source.bytes_from(cpu.si()), target.bytes_from(cpu.di())});
    if (total == 0) return 1;

    std::array<uint8_t, 256> buffer;
    cpu.address_mask = a20_on_mask;
    for (uint32_t done = 0; done < total; done += buffer.size()) {
        const auto part = std::span(buffer).first(std::min<size_t>(buffer.size(), total - done));
        mem_read_block_linear(source.base() + cpu.si() + done, part);
        mem_write_block_linear(target.base() + cpu.di() + done, part);
    }
    cpu.address_mask = a20_off_mask;
    return total != wanted;
}

}  // namespace

void bios_int1f() {
    // Functions with bit 7 set and bit 4 clear are reserved, and succeed.
    constexpr uint8_t move_block = 0x90, group_bits = 0x90, reserved_group = 0x80;
    if (cpu.ah() == move_block) {
        bios_return_carry(bios_block_move() != 0);
    } else if ((cpu.ah() & group_bits) == reserved_group) {
        bios_return_carry(false);
    }
}

}  // namespace ovx
