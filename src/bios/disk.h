// The disk BIOS, INT 1Bh. AL names a device and AH a command; the result comes back in AH, with the carry flag set
// for an error.
//
//   AL  xxxx---- device type    ------xx unit
//   AH  x------- multi-track    -x------ MFM    ---x---- seek first    ----xxxx command
#pragma once

#include <array>
#include <cstdint>

#include "bios/work_area.h"
#include "cpu/state.h"
#include "disk/disk_status.h"
#include "machine/devices/fdc.h"

namespace ovx {

namespace disk_device {
inline constexpr uint8_t type = 0xF0;
inline constexpr uint8_t unit = 0x03;
inline constexpr uint8_t hard_disk_by_sector = 0x00;
inline constexpr uint8_t floppy_2dd_in_1m = 0x10;
inline constexpr uint8_t floppy_144 = 0x30;
inline constexpr uint8_t floppy_320k = 0x50;
inline constexpr uint8_t floppy_640k = 0x70;
inline constexpr uint8_t hard_disk = 0x80;
inline constexpr uint8_t floppy_1m = 0x90;
inline constexpr uint8_t scsi = 0xA0;
inline constexpr uint8_t other_floppy_144 = 0xB0;
inline constexpr uint8_t other_floppy_640k = 0xF0;
}  // namespace disk_device

enum class DiskCommand : uint8_t {
    seek = 0x0,
    verify = 0x1,
    read_diagnostic = 0x2,
    initialise = 0x3,
    sense = 0x4,
    write = 0x5,
    read = 0x6,
    recalibrate = 0x7,
    read_id = 0xA,
    format = 0xD,
    set_mode = 0xE,
};

inline DiskCommand disk_command() { return static_cast<DiskCommand>(cpu.ah() & 0x0F); }

// Bits of `work::disk_equipment`, one for each drive.
namespace equipment {
inline constexpr uint32_t floppy_1m_shift = 0, hard_disk_shift = 8, floppy_640k_shift = 12;
inline constexpr uint16_t hard_disks = 0x0F00;
}  // namespace equipment

// The high nibble of memory switch 5.
enum class BootChoice : uint8_t {
    standard = 0x0,
    floppy_640k = 0x2,
    floppy_1m = 0x4,
    also_standard = 0x6,
    hard_disk1 = 0xA,
    hard_disk2 = 0xB,
    scsi = 0xC,
};

inline BootChoice boot_choice() { return static_cast<BootChoice>(memory_switch(5) >> 4); }

// ---- Hard disks

uint8_t bios_hdd_command();

// ---- Floppy disks

// A mode has the bits of `fdc_mode`.
inline constexpr uint8_t floppy_mode_640k = 0;
inline constexpr uint8_t floppy_mode_1m = fdc_mode::interface_1m | fdc_mode::high_density;

struct FloppyParameters {
    uint8_t sectors, gap;

    bool exist() const { return sectors != 0 || gap != 0; }
};

// By size code; then MFM transfer, MFM format, FM transfer, FM format.
using FloppyParameterTable = std::array<std::array<FloppyParameters, 4>, 4>;

uint8_t bios_fdd_command(uint8_t mode, bool is_144, bool double_step);

// Both return 0, or 1 on failure.
int bios_fdd_select(uint32_t unit, uint8_t mode, bool is_144);
int bios_fdd_seek(uint8_t cylinder, bool double_step);

// Enters the drives in the equipment word; with `clear`, as the only floppy drives.
void bios_set_fdd_mode_bits(uint8_t mode, bool clear);

// Copy protection expects a sector with a CRC error to read differently each time. Called after each such read, this
// spoils the data at ES:BP accordingly.
void bios_fdd_unstable_read();
void bios_fdd_unstable_reset();

// The work-area bit by which an interface's interrupt routine says that a unit has finished.
struct FloppyInterruptMark {
    uint8_t& flags;
    uint8_t bit;
};

inline FloppyInterruptMark floppy_interrupt_mark(bool interface_1m, uint32_t unit) {
    if (interface_1m) return {work::floppy_interrupts_1m, static_cast<uint8_t>(0x01 << unit)};
    return {work::floppy_interrupts_640k, static_cast<uint8_t>(0x10 << unit)};
}

}  // namespace ovx
