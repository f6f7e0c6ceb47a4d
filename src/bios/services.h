// What the traps of the ROM call. A service takes its arguments from the guest's registers and leaves its results
// there; `cpu.ip` is already past the trap.
#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "cpu/memory.h"
#include "cpu/state.h"

namespace ovx {

// ---- Start-up

// Leaves the carry flag clear when the initial test program is to run.
void bios_power_on();
void bios_reinitialise();

// Loads the boot sector and returns its segment, or 0.
uint16_t bios_boot();

// ---- Hardware interrupts

void bios_keyboard_interrupt();
void bios_rs232c_interrupt();
void bios_fdc_640k_interrupt();
void bios_fdc_1m_interrupt();

// ---- Calls

void bios_int18();  // keyboard and display
void bios_int19();  // RS-232C
void bios_int1a();  // printer
void bios_int1a_cassette();
void bios_int1b();  // disks
void bios_disk_wait();
void bios_int1c();  // calendar and timer
void bios_int1f();  // extended memory

// ---- For the services

// Runs the trap again once the machine has moved on to its next event, and has taken its interrupts.
inline void bios_wait_at_trap() {
    --cpu.ip;
    cpu.remaining_clocks = -1;
}

// The carry flag that the stub's IRET will give to the caller.
inline void bios_return_carry(bool carry) {
    const auto frame_flags = static_cast<uint16_t>(cpu.sp() + 4);
    uint16_t flags = mem_read16_seg(cpu.ss(), frame_flags);
    set_bits(flags, flag::carry, carry);
    mem_write16_seg(cpu.ss(), frame_flags, flags);
}

}  // namespace ovx
