/*
 * Serves floppy images in which a sector's place follows from arithmetic alone. Opening settles on
 * a geometry, from the header or from a table of known sizes, and accepts it only if it accounts
 * for the file's exact length. Later operations take their request from the shared controller
 * state, check it against that geometry, and move one sector between the file and the controller's
 * buffer. Reads, writes and ID operations leave their outcome in the shared media status, while
 * the seek and media checks only return it.
 */
#include "disk/fdi.h"

#include <bit>
#include <optional>

#include "common/bytes.h"
#include "common/hostfile.h"
#include "disk/image_file.h"
#include "disk/image_headers.h"

namespace ovx {
namespace {

// The three sizes differ (1,228,800, 1,261,568 and 1,474,560 bytes), so at most one entry can
// match a file and their order does not matter.
constexpr FloppyGeometry HeadlessSizeTable[] = {
    {0, 160, 15, 2, Density::high, false},  // 1.2 MB
    {0, 154, 8, 3, Density::high, false},   // 1.25 MB
    {0, 160, 18, 2, Density::high, true},   // 1.44 MB
};

// The sum is made in 64 bits, so that a huge header_size cannot wrap round and match a small file.
uint64_t file_size_of(const FloppyGeometry& geometry) {
    return geometry.header_size + uint64_t{geometry.tracks} * geometry.sectors * sector_bytes(geometry.size_code);
}

// The type is the disk BIOS's device address for the medium.
bool take_media_type(FloppyGeometry& geometry, uint32_t type) {
    // Only the high four bits choose the medium. 0x30 marks the disk as 1.44 MB and falls through
    // to high density, which 0x90 sets alone.
    switch (type & 0xF0) {
        case 0x50:
        case 0xD0: geometry.density = Density::double_sided; return true;
        case 0x10:
        case 0x70:
        case 0xF0: geometry.density = Density::double_track; return true;
        case 0x30:
        case 0xB0: geometry.is_144 = true; [[fallthrough]];
        case 0x90: geometry.density = Density::high; return true;
        default: return false;
    }
}

// Every field fits the drive's record, whose tracks are two to a cylinder.
std::optional<FloppyGeometry> geometry_of(const FdiHeader& header) {
    constexpr uint32_t smallest_sector = sector_bytes(0), largest_sector = sector_bytes(7);
    // The header must lie wholly before the data, and the cylinder limit of 127 keeps the doubled
    // track count, at most 254, within its byte.
    const bool fits = header.header_size >= sizeof header && std::has_single_bit(header.sector_size) &&
                      header.sector_size >= smallest_sector && header.sector_size <= largest_sector &&
                      header.sectors >= 1 && header.sectors <= UINT8_MAX && header.surfaces == 2 &&
                      header.cylinders >= 1 && header.cylinders <= UINT8_MAX / 2;
    FloppyGeometry geometry{};
    if (!fits || !take_media_type(geometry, header.type)) return std::nullopt;
    geometry.header_size = header.header_size;
    geometry.tracks = static_cast<uint8_t>(header.cylinders * 2);
    geometry.sectors = static_cast<uint8_t>(header.sectors);
    // The size code is the power of two above the smallest sector: 1024 / 128 is 8, which gives
    // code 3.
    geometry.size_code = static_cast<uint8_t>(std::countr_zero(header.sector_size / smallest_sector));
    return geometry;
}

// The drive is touched only on a match, so another geometry can be tried after a refusal. A file
// without a known size matches nothing.
bool mount_if_size_matches(FloppyDrive& drive, const FloppyGeometry& geometry, std::optional<uint32_t> file_size) {
    if (!file_size || file_size_of(geometry) != *file_size) return false;
    drive.layout = FloppyLayout::uniform;
    drive.geometry = geometry;
    return true;
}

// 1.2 MB and 1.44 MB disks share one density, so is_144 must agree too. With 160 tracks, cylinders
// 0 to 79 exist.
bool has_cylinder(const FloppyGeometry& geometry, uint8_t cylinder) {
    return geometry.density == fdc.density && geometry.is_144 == fdc.is_144() && cylinder < geometry.tracks / 2;
}

// Sector numbers start at 1, so fdi_check_id must have passed first. On a 1.25 MB image, cylinder
// 1, head 0, sector 3 is track 2, and (2 * 8 + 3 - 1) * 1024 puts it at byte 18432.
uint32_t sector_position(const FloppyGeometry& geometry) {
    const uint32_t track = fdc.cylinder() * 2U + fdc.head;
    return geometry.header_size + (track * geometry.sectors + fdc.id.r - 1) * sector_bytes(geometry.size_code);
}

}  // namespace

int fdi_open(FloppyDrive& drive) {
    FdiHeader header;
    if (!hostfile_read_at(drive.file, 0, bytes_of(header))) return 1;
    const std::optional<FloppyGeometry> geometry = geometry_of(header);
    return geometry && mount_if_size_matches(drive, *geometry, image_file_size(drive.file)) ? 0 : 1;
}

int fdi_open_raw(FloppyDrive& drive) {
    const std::optional<uint32_t> file_size = image_file_size(drive.file);
    for (const FloppyGeometry& geometry : HeadlessSizeTable) {
        if (mount_if_size_matches(drive, geometry, file_size)) return 0;
    }
    return 1;
}

void fdi_eject(FloppyDrive& drive) { drive = {}; }

int fdi_check_media(FloppyDrive& drive) { return drive.geometry.density == fdc.density ? 0 : 1; }
// The target cylinder is tested, not the present one, and fdd_seek moves the unit there even when
// this fails.
int fdi_seek(FloppyDrive& drive) { return has_cylinder(drive.geometry, fdc.ncn) ? 0 : 1; }

// The file holds no IDs, so the cylinder and head that the command names are not compared.
int fdi_check_id(FloppyDrive& drive) {
    if (!has_cylinder(drive.geometry, fdc.cylinder())) return fdd_fail(floppy_status::no_track);
    if (fdc.id.r < 1 || fdc.id.r > drive.geometry.sectors || fdc.mf == fdc_recording::fm) {
        return fdd_fail(floppy_status::no_sector);
    }
    return 0;
}

// No ID passes the head at another density than the disk's, nor beyond its last cylinder.
int fdi_read_id(FloppyDrive& drive) {
    const FloppyGeometry& geometry = drive.geometry;
    if (fdc.mf == fdc_recording::fm || !has_cylinder(geometry, fdc.cylinder()) ||
        fdc.read_id_index >= geometry.sectors) {
        return fdd_fail(floppy_status::no_track);
    }
    // The index counts the IDs already passed, so 0 yields sector 1. Once it equals the number of
    // sectors, the call fails until the index is set back.
    fdc.id = {fdc.cylinder(), fdc.head, ++fdc.read_id_index, geometry.size_code};
    return fdd_succeed();
}

int fdi_read_sector(FloppyDrive& drive) {
    if (fdi_check_id(drive) != 0) return 1;
    // Another size code counts as a missing sector, so the transfer always has the length that the
    // image gives its sectors.
    if (fdc.id.n != drive.geometry.size_code) return fdd_fail(floppy_status::no_sector);

    if (!hostfile_read_at(drive.file, sector_position(drive.geometry), fdc.sector())) {
        return fdd_fail(floppy_status::no_track);
    }
    fdc.data_left = sector_bytes(fdc.id.n);
    return fdd_succeed();
}

int fdi_write_sector(FloppyDrive& drive) {
    // Any failed check is reported as no_track here, replacing the status that fdi_check_id chose;
    // a read keeps that status.
    if (fdi_check_id(drive) != 0) return fdd_fail(floppy_status::no_track);
    if (drive.is_protected) return fdd_fail(floppy_status::not_writable);
    if (fdc.id.n != drive.geometry.size_code) return fdd_fail(floppy_status::no_sector);

    // The handle is asked for at each write, because the file may have been replaced or made
    // read-only since the disk went in.
    const HostFileHandle file = fdd_writable_file(drive);
    if (file == HostFileHandle::invalid) return fdd_fail(floppy_status::no_sector);
    const bool written = hostfile_write_at(file, sector_position(drive.geometry), fdc.sector());
    // This comes before the result is tested, since even a failed write may have altered the file,
    // and a stale stamp would make the next access reinsert the disk.
    fdd_note_write(drive);
    if (!written) return fdd_fail(floppy_status::no_sector);
    fdc.data_left = sector_bytes(fdc.id.n);
    return fdd_succeed();
}

}  // namespace ovx
