// Sectors that never read the same twice. A disk image holds one reading of such a sector and a CRC error; each
// repeated read has one bit wrong, starting where the data stops changing, which is where a real drive loses its clock.
#include "bios/disk.h"
#include "cpu/memory.h"

namespace ovx {
namespace {

struct UnstableSector {
    bool active;
    uint16_t cx, dx;  // its ID, as the call gave it
    uint32_t next_bit;
};

UnstableSector unstable;

uint32_t first_weak_bit(uint32_t buffer, uint32_t size) {
    constexpr uint32_t longest_run = 5;
    uint32_t position = 0, run = 0;
    bool previous = false;
    for (; position < 8 * size && run < longest_run; ++position) {
        const bool bit = mem_read8(buffer + position / 8) & 0x80 >> position % 8;
        run = bit == previous ? run + 1 : 0;
        previous = bit;
    }
    return position;
}

}  // namespace

void bios_fdd_unstable_read() {
    if (!unstable.active || unstable.cx != cpu.cx() || unstable.dx != cpu.dx()) {
        unstable = {true, cpu.cx(), cpu.dx(), 0};
        return;
    }
    const uint32_t buffer = address::linear(cpu.es(), cpu.bp());
    if (unstable.next_bit == 0) unstable.next_bit = first_weak_bit(buffer, cpu.bx());
    if (unstable.next_bit / 8 >= cpu.bx()) return;

    const uint32_t linear = buffer + unstable.next_bit / 8;
    mem_write8(linear, low_byte(mem_read8(linear) ^ 1U << unstable.next_bit % 8));
    ++unstable.next_bit;
}

void bios_fdd_unstable_reset() { unstable = {}; }

}  // namespace ovx
