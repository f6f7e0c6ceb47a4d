// The hard-disk commands of INT 1Bh. They work on the image at once: there is no controller and no interrupt.
#include <algorithm>
#include <array>
#include <optional>

#include "bios/disk.h"
#include "disk/sxsi.h"
#include "machine/config.h"

namespace ovx {
namespace {

// Sizes the buffer in transfer. Larger sectors are refused with the address, so a piece always
// fits.
constexpr uint32_t largest_sector = 1024;

// The sector that CX and DX name: by cylinder, head and sector, or by number.
std::optional<uint32_t> bios_hdd_check_address(const SxsiGeometry& disk) {
    // A sector size of 0 has to be refused too, as the loop in transfer advances by it and would
    // never end.
    if (disk.sector_size == 0 || disk.sector_size > largest_sector) return std::nullopt;

    if ((cpu.al() & disk_device::type) == disk_device::hard_disk_by_sector) {
        // DL holds the bits above CX: DL = 1 and CX = 2 name sector 65538.
        const uint32_t sector = uint32_t{cpu.dl()} << 16 | cpu.cx();
        return sector < disk.total_sectors ? std::optional(sector) : std::nullopt;
    }
    // All three count from 0. With 8 surfaces and 33 sectors, cylinder 2, head 3, sector 4 is (2 *
    // 8 + 3) * 33 + 4 = 631.
    if (cpu.dl() >= disk.sectors || cpu.dh() >= disk.surfaces || cpu.cx() >= disk.cylinders) return std::nullopt;
    return (uint32_t{cpu.cx()} * disk.surfaces + cpu.dh()) * disk.sectors + cpu.dl();
}

// Calls `move(sector, linear, buffer)` for each sector of the BX bytes at ES:BP, until one fails.
template <class Move>
uint8_t transfer(const SxsiGeometry& disk, Move move) {
    std::optional<uint32_t> sector = bios_hdd_check_address(disk);
    if (!sector) return disk_status::bad_address;

    const uint32_t start = address::linear(cpu.es(), cpu.bp());
    // BX can't express 64 KB, so 0 stands for it.
    const uint32_t total = cpu.bx() ? cpu.bx() : 0x10000;
    std::array<uint8_t, largest_sector> buffer;
    uint8_t status = disk_status::ok;
    // A status below first_error lets the loop go on. After an error, the sectors already moved
    // stay moved.
    for (uint32_t done = 0; done < total && status < disk_status::first_error; done += disk.sector_size) {
        // The last piece may be short: 600 bytes in 256-byte sectors go as 256, 256 and 88.
        const uint32_t size = std::min<uint32_t>(disk.sector_size, total - done);
        status = move((*sector)++, start + done, std::span(buffer).first(size));
    }
    return status;
}

uint8_t bios_hdd_read(const SxsiDevice& device) {
    return transfer(device.geometry, [&](uint32_t sector, uint32_t linear, std::span<uint8_t> buffer) {
        const uint8_t status = sxsi_read(device.code, sector, buffer);
        // The guest's memory is left alone for a sector that could not be read.
        if (status < disk_status::first_error) mem_write_block_linear(linear, buffer);
        return status;
    });
}

uint8_t bios_hdd_write(const SxsiDevice& device) {
    return transfer(device.geometry, [&](uint32_t sector, uint32_t linear, std::span<uint8_t> buffer) {
        mem_read_block_linear(linear, buffer);
        return sxsi_write(device.code, sector, buffer);
    });
}

uint8_t bios_hdd_format(const SxsiDevice& device) {
    constexpr uint8_t whole_unit = 0x80;
    if (cpu.ah() & whole_unit) return disk_status::bad_address;
    // Formatting starts at the first sector of a track, so any other value in DL is refused before
    // the address is looked at.
    if (cpu.dl() != 0) return disk_status::end_of_cylinder;
    const std::optional<uint32_t> sector = bios_hdd_check_address(device.geometry);
    return sector ? sxsi_format(device.code, *sector) : disk_status::bad_address;
}

uint8_t bios_hdd_init(const SxsiDevice&) {
    // Both drives' bits are cleared and found anew, whichever unit the call named, so a drive
    // without a medium loses its bit.
    uint32_t drives = work::disk_equipment.get() & ~equipment::hard_disks;
    for (const uint8_t code : {0, 1}) {
        const SxsiDevice* device = sxsi_get_device(code);
        if (device && device->has_medium) drives |= 1U << (equipment::hard_disk_shift + code);
    }
    work::disk_equipment.set(drives);
    return disk_status::ok;
}

uint8_t bios_hdd_sense(const SxsiDevice& device) {
    constexpr uint8_t new_sense = 0x84, any_capacity = 0x0F;
    if (cpu.ah() == new_sense) {
        cpu.bx() = device.geometry.sector_size;
        cpu.cx() = device.geometry.cylinders;
        // DH gets the surfaces and DL the sectors, the same halves in which bios_hdd_check_address
        // expects head and sector.
        cpu.dx() = make_word(device.geometry.sectors, device.geometry.surfaces);
    }
    // Returned for the older sense as well, which leaves BX, CX and DX unchanged.
    return any_capacity;
}

// An image needs no verifying, and has no heads to park.
uint8_t bios_hdd_ok(const SxsiDevice&) { return disk_status::ok; }

uint8_t bios_hdd_unsupported(const SxsiDevice&) { return disk_status::equipment_check; }

// clang-format off
constexpr std::array commands = {
    bios_hdd_unsupported, bios_hdd_ok,          bios_hdd_unsupported, bios_hdd_init,
    bios_hdd_sense,       bios_hdd_write,       bios_hdd_read,        bios_hdd_ok,
    bios_hdd_unsupported, bios_hdd_unsupported, bios_hdd_unsupported, bios_hdd_unsupported,
    bios_hdd_unsupported, bios_hdd_format,      bios_hdd_unsupported, bios_hdd_ok,
};
// clang-format on

}  // namespace

uint8_t bios_hdd_command() {
    const SxsiDevice* device = sxsi_get_device(cpu.al());
    if (!(config.device_flags & config_bit::sasi_present) || !device) return disk_status::not_ready;
    // The command number is the position in the table: 5 writes, 6 reads and 13 formats, so
    // entries can't be moved.
    return commands[static_cast<size_t>(disk_command())](*device);
}

}  // namespace ovx
