// Finds the boot device and loads its first sectors to the end of the first 128 KB. Each step returns the segment that
// it loaded, or 0.
#include <algorithm>

#include "bios/disk.h"
#include "bios/services.h"
#include "disk/fdd.h"
#include "disk/sxsi.h"

namespace ovx {
namespace {

constexpr uint32_t load_end = 0x20000, short_load = 512, long_load = 1024;

// 1024 bytes give (0x20000 - 0x400) >> 4 = 0x1FC0, and 512 bytes give 0x1FE0. Neither is 0, which
// leaves 0 free to mean failure.
constexpr uint16_t segment_for(uint32_t size) { return static_cast<uint16_t>((load_end - size) >> 4); }

bool read_any_id(uint8_t recording) {
    fdc.mf = recording;
    fdc.read_id_index = 0;
    return fdd_read_id() == 0;
}

// Reads from cylinder 0, head 0, trying MFM first and then FM. The ID that answers supplies the
// sector size, but R is then set to 1, because that ID may belong to a later sector.
uint16_t bios_boot_fdd_read(uint8_t mode, bool is_144) {
    fdc.head = 0;
    if (bios_fdd_select(fdc.unit, mode, is_144) || bios_fdd_seek(0, false)) return 0;
    if (!read_any_id(fdc_recording::mfm) && !read_any_id(fdc_recording::fm)) return 0;

    const uint32_t size = fdc.id.n != 0 && fdc.mf == fdc_recording::mfm && !is_144 ? long_load : short_load;
    // A sector larger than the load is cut to it. With 256-byte MFM sectors the size is 1024, so
    // sectors 1 to 4 are read.
    const uint32_t step = std::min(size, sector_bytes(fdc.id.n));
    fdc.id.r = 1;
    for (uint32_t linear = load_end - size; linear < load_end; linear += step, ++fdc.id.r) {
        if (fdd_read_sector()) return 0;
        std::copy_n(fdc.buffer.begin(), step, &guest_memory[linear]);
    }
    return segment_for(size);
}

struct FloppyKind {
    uint8_t device, mode;
    bool is_144;
};

// The order counts twice: kinds are tried from the top, and the two spans below cut the table by
// position.
constexpr FloppyKind floppy_kinds[] = {
    {disk_device::floppy_1m, floppy_mode_1m, false},
    {disk_device::floppy_144, floppy_mode_1m, true},
    {disk_device::floppy_640k, floppy_mode_640k, false},
};
constexpr auto kinds_1m = std::span(floppy_kinds).first<2>();
constexpr auto kinds_640k = std::span(floppy_kinds).last<1>();

// The interface that a disk boots from stays selected.
uint16_t bios_boot_fdd(uint8_t unit, std::span<const FloppyKind> kinds) {
    if (!fdd_has_image(unit)) return 0;

    fdc.unit = unit;
    for (const FloppyKind& kind : kinds) {
        // bios_fdd_select refuses a mode whose interface differs from the one in fdc.mode, so the
        // interface has to be switched first.
        set_bits(fdc.mode, fdc_mode::interface_1m, kind.mode & fdc_mode::interface_1m);
        if (const uint16_t segment = bios_boot_fdd_read(kind.mode, kind.is_144)) {
            work::boot_device = kind.device | unit;
            // With true, the equipment word keeps only this interface's floppy drives beside the
            // hard disks.
            bios_set_fdd_mode_bits(kind.mode, true);
            return segment;
        }
    }
    fdc.mode |= fdc_mode::interface_1m;
    return 0;
}

// Loads 1024 bytes straight to 0x1FC00 in guest memory. A status below first_error still counts as
// success.
uint16_t bios_boot_hdd(uint8_t device) {
    if (sxsi_read(device, 0, guest_bytes(load_end - long_load, long_load)) >= disk_status::first_error) return 0;
    work::boot_device = device;
    return segment_for(long_load);
}

uint16_t boot_floppies(std::span<const FloppyKind> kinds) {
    uint16_t segment = 0;
    for (uint8_t unit = 0; unit < floppy_drives && !segment; ++unit) segment = bios_boot_fdd(unit, kinds);
    return segment;
}

uint16_t boot_hard_disks(uint8_t first, uint8_t count) {
    uint16_t segment = 0;
    for (uint8_t unit = 0; unit < count && !segment; ++unit) segment = bios_boot_hdd(first + unit);
    return segment;
}

}  // namespace

// A chosen device is only tried first. If hard disk 2 does not load, the floppies follow, then
// both SASI disks, the second one again, and at last the SCSI disks.
uint16_t bios_boot() {
    constexpr uint8_t sasi_disks = 2, scsi_disks = 4;
    uint16_t segment = 0;
    switch (boot_choice()) {
        case BootChoice::standard:
        case BootChoice::also_standard: break;
        case BootChoice::floppy_640k: segment = boot_floppies(kinds_640k); break;
        case BootChoice::floppy_1m: segment = boot_floppies(kinds_1m); break;
        case BootChoice::hard_disk1: segment = bios_boot_hdd(disk_device::hard_disk); break;
        case BootChoice::hard_disk2: segment = bios_boot_hdd(disk_device::hard_disk + 1); break;
        case BootChoice::scsi: segment = boot_hard_disks(disk_device::scsi, scsi_disks); break;
        default: return 0;  // the user wants ROM BASIC
    }
    if (!segment) segment = boot_floppies(floppy_kinds);
    if (!segment) segment = boot_hard_disks(disk_device::hard_disk, sasi_disks);
    if (!segment) segment = boot_hard_disks(disk_device::scsi, scsi_disks);
    return segment;
}

}  // namespace ovx
