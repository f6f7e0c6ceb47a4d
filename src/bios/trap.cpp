// From the address of a NOP in the ROM to its service.
#include <algorithm>

#include "bios/lio/lio.h"
#include "bios/rom_image.h"
#include "bios/services.h"
#include "cpu/bus.h"

namespace ovx {
namespace {

constexpr int32_t call_clocks = 200, interrupt_clocks = 500, lio_clocks = 500, boot_clocks = 2000;

// The boot sector runs in place of the stub's return.
void boot_and_run() {
    const uint16_t segment = bios_boot();
    // Without a boot sector the stub simply goes on behind the trap.
    if (segment == 0) return;
    cpu.flags |= flag::interrupt;
    cpu.set_segment(CS, segment);
    cpu.ip = 0;
}

// Sets the interrupt flag first, since a service that waits through `bios_wait_at_trap` counts on
// interrupts being taken between its runs. As a template it yields a plain function that fits
// `Trap::service`.
template <void (*service)()>
void with_interrupts() {
    cpu.flags |= flag::interrupt;
    service();
}

struct Trap {
    uint32_t linear;
    int32_t clocks;
    void (*service)();
};

constexpr uint32_t entry = BiosRomImage::entry;

constexpr Trap traps[] = {
    {lio_wait_trap, 0, lio_await_drawing},
    {entry + 0x80, 0, bios_power_on},
    {entry + 0x84, 0, bios_reinitialise},
    {entry + 0x88, interrupt_clocks, bios_keyboard_interrupt},
    {entry + 0x8C, interrupt_clocks, bios_rs232c_interrupt},
    {entry + 0x90, interrupt_clocks, bios_fdc_640k_interrupt},
    {entry + 0x94, interrupt_clocks, bios_fdc_1m_interrupt},
    {entry + 0x98, call_clocks, bios_int18},
    {entry + 0x9C, call_clocks, bios_int19},
    {entry + 0xA0, call_clocks, bios_int1a_cassette},
    {entry + 0xA4, call_clocks, bios_int1a},
    {entry + 0xA8, call_clocks, with_interrupts<bios_int1b>},
    {entry + 0xAC, call_clocks, bios_int1c},
    {entry + 0xB0, call_clocks, bios_int1f},
    {BiosRomImage::disk_wait_trap, 0, with_interrupts<bios_disk_wait>},
    {BiosRomImage::boot_trap, boot_clocks, boot_and_run},
    {BiosRomImage::load_trap, boot_clocks, [] { bios_boot(); }},
};
// `bios_trap_dispatch` searches the table by halves, so a new trap has to go in at its place by
// address.
static_assert(std::ranges::is_sorted(traps, {}, &Trap::linear));

}  // namespace

void bios_trap_dispatch(uint32_t linear) {
    if (cpu.rom_bank) return;

    const Trap* trap = std::ranges::lower_bound(traps, linear, {}, &Trap::linear);
    // An address below the first LIO trap wraps round to a huge offset, so the one comparison with
    // the size of the range rejects both sides of it.
    const uint32_t lio_offset = linear - lio_first_trap;
    if (trap != std::end(traps) && trap->linear == linear) {
        // Charged before the call, because a service may set `remaining_clocks` itself, as
        // `bios_wait_at_trap` does, and a later subtraction would change that value.
        cpu.remaining_clocks -= trap->clocks;
        trap->service();
    } else if (lio_offset < lio_entries * lio_stub_size && lio_offset % lio_stub_size == 0) {
        cpu.remaining_clocks -= lio_clocks;
        lio_dispatch(lio_offset / lio_stub_size);
    }
}

}  // namespace ovx
