// INT 1Bh: from the device type to whoever serves it.
#include "bios/disk.h"
#include "bios/services.h"

namespace ovx {
namespace {

// The ROM finds the caller's registers in a frame at BP, and returns to the caller itself.
void enter_expansion_rom(uint16_t segment) {
    constexpr uint16_t disk_entry = 0x0018;
    // AX is pushed last and so lies lowest: the frame has AX at BP + 0, BX at BP + 2, and so on up
    // to DS at BP + 16.
    for (const uint16_t word :
         {cpu.ds(), cpu.si(), cpu.di(), cpu.es(), cpu.bp(), cpu.dx(), cpu.cx(), cpu.bx(), cpu.ax()}) {
        cpu.sp() -= 2;
        mem_write16_seg(cpu.ss(), cpu.sp(), word);
    }
    // Must follow the pushes, as must the loads of BX and AX, or the frame would hold these values
    // instead of the caller's.
    cpu.bp() = cpu.sp();
    cpu.bx() = work::disk_roms;
    cpu.ax() = segment;
    cpu.set_segment(DS, 0);
    cpu.set_segment(CS, segment);
    cpu.ip = disk_entry;
}

uint8_t run_command() {
    using namespace disk_device;
    switch (cpu.al() & type) {
        case hard_disk_by_sector:
        case hard_disk: return bios_hdd_command();
        case floppy_2dd_in_1m: return bios_fdd_command(fdc_mode::interface_1m, false, false);
        case floppy_144:
        case other_floppy_144: return bios_fdd_command(floppy_mode_1m, true, false);
        case floppy_320k: return bios_fdd_command(floppy_mode_640k, false, true);
        case floppy_640k:
        case other_floppy_640k: return bios_fdd_command(floppy_mode_640k, false, false);
        case floppy_1m: return bios_fdd_command(floppy_mode_1m, false, false);
        default: return disk_status::equipment_check;
    }
}

}  // namespace

void bios_int1b() {
    // The upper four bits of AL pick one of 16 bytes. A nonzero byte is the high half of a ROM's
    // segment, so D8h leads to D800h.
    if (const uint8_t rom = guest_memory[work::disk_roms + (cpu.al() >> 4)]) {
        enter_expansion_rom(make_word(0, rom));
        // No status is set on this path, since the ROM has yet to run.
        return;
    }
    const uint8_t status = run_command();
    cpu.ah() = status;
    // A status below first_error still reaches AH, but with carry clear.
    bios_return_carry(status >= disk_status::first_error);
}

}  // namespace ovx
