/*
 * Turns a hard-disk image file into a block device. hdimage_open picks a header layout by drive
 * code and extension, gathers what the header says in wide fields, and narrows them into the
 * device's geometry only after fits has accepted them. It also gives the device the operations
 * table through which later reads, writes, formats and closes arrive. Those work out 32-bit file
 * offsets from the stored geometry, which holds only because fits ran and because
 * sxsi_begin_access first reopens a closed file and bounds the sector.
 */
#include "disk/hdimage.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/sjis.h"
#include "cpu/state.h"
#include "disk/image_headers.h"

namespace ovx {
namespace {

constexpr uint8_t format_fill = 0xE5;

// What a header says, in fields wide enough for any lie.
struct ClaimedGeometry {
    uint32_t header_size, cylinders, surfaces, sectors, sector_size;
    // The first factor is widened so that the product is taken in 64 bits. VHD replaces this
    // default with the total in its own header.
    uint64_t total_sectors = uint64_t{cylinders} * surfaces * sectors;
};

using Claim = std::optional<ClaimedGeometry>;

Claim claim_of(const ThdHeader& h) {
    return ClaimedGeometry{ThdHeader::size, h.cylinders, ThdHeader::surfaces, ThdHeader::sectors,
                           ThdHeader::sector_size};
}

Claim claim_of(const HdiHeader& h) {
    return ClaimedGeometry{h.header_size, h.cylinders, h.surfaces, h.sectors, h.sector_size};
}

Claim claim_of(const NhdHeader& h) {
    if (h.signature != NhdHeader::expected_signature) return std::nullopt;
    return ClaimedGeometry{h.header_size, h.cylinders, h.surfaces, h.sectors, h.sector_size};
}

Claim claim_of(const VhdHeader& h) {
    // Together with the power-of-two test in fits, this range leaves 256, 512 and 1024.
    constexpr uint16_t smallest_sector = 256, largest_sector = 1024;
    if (h.signature != VhdHeader::expected_signature || h.sector_size < smallest_sector ||
        h.sector_size > largest_sector) {
        return std::nullopt;
    }
    return ClaimedGeometry{sizeof h, h.cylinders, h.surfaces, h.sectors, h.sector_size, h.total_sectors};
}

// Sectors that began inside the header would overwrite it.
template <class Header>
Claim read_claim(HostFileHandle file) {
    Header header;
    const Claim claim = hostfile_read_at(file, 0, bytes_of(header)) ? claim_of(header) : std::nullopt;
    return claim && claim->header_size >= sizeof header ? claim : std::nullopt;
}

Claim read_header(HostFileHandle file, uint8_t code, const char* path) {
    const auto is = [&](const char* extension) { return hostfile_path_has_extension(path, extension); };
    if (sxsi_is_scsi(code)) return is("hdd") ? read_claim<VhdHeader>(file) : std::nullopt;
    // Neither THD nor HDI has a signature check, so a misnamed file is caught only by the
    // header-size test and the limits in fits.
    if (is("thd")) return read_claim<ThdHeader>(file);
    if (is("nhd")) return read_claim<NhdHeader>(file);
    if (is("hdi")) return read_claim<HdiHeader>(file);
    return std::nullopt;
}

// Every field fits the device's record, and every sector's position fits 32 bits.
bool fits(const ClaimedGeometry& g) {
    // A sector size of zero fails as well, since it has no bit set. The last sum is done in 64
    // bits and also holds total_sectors itself to 32 bits, so the narrowing in hdimage_open loses
    // nothing.
    return g.cylinders >= 1 && g.cylinders <= UINT16_MAX && g.surfaces >= 1 && g.surfaces <= UINT8_MAX &&
           g.sectors >= 1 && g.sectors <= UINT8_MAX && std::has_single_bit(g.sector_size) &&
           g.sector_size <= UINT16_MAX && g.header_size + g.total_sectors * g.sector_size <= UINT32_MAX;
}

uint8_t hdimage_sasi_media_type(const SxsiGeometry& geometry) {
    // The table index is the media type: 33 sectors, 8 surfaces and 615 cylinders give 6.
    const auto* row =
        std::ranges::find(SasiGeometryTable, SasiGeometry{geometry.sectors, geometry.surfaces, geometry.cylinders});
    if (geometry.sector_size != sasi_sector_size || row == SasiGeometryTable.end()) return sasi_other_geometry;
    return static_cast<uint8_t>(row - SasiGeometryTable.begin());
}

uint32_t position_of(const SxsiGeometry& geometry, uint32_t sector) {
    // With a 256-byte header and 256-byte sectors, sector 33 starts at 256 + 33 x 256 = 8704.
    return geometry.header_size + sector * geometry.sector_size;
}

int hdimage_reopen(SxsiDevice& device) {
    device.file = hostfile_open(device.path.data());
    return device.file == HostFileHandle::invalid ? 1 : 0;
}

void hdimage_close(SxsiDevice& device) { hostfile_close(std::exchange(device.file, HostFileHandle::invalid)); }

uint8_t hdimage_read(SxsiDevice& device, uint32_t sector, std::span<uint8_t> buffer) {
    if (const uint8_t status = sxsi_begin_access(device, sector)) return status;
    return sxsi_read_file(device.file, position_of(device.geometry, sector), buffer);
}

uint8_t hdimage_write(SxsiDevice& device, uint32_t sector, std::span<const uint8_t> bytes) {
    // The open handle would follow a file that has been moved away, where the next start will not look for it.
    if (hostfile_get_attributes(device.path.data()) == file_attribute::missing) sxsi_close_file(device);
    // If the file was closed just above, this tries to open it again by its path, and a failure
    // there returns not_ready with nothing written.
    if (const uint8_t status = sxsi_begin_access(device, sector)) return status;

    const uint32_t position = position_of(device.geometry, sector);
    const uint32_t end_of_disk = position_of(device.geometry, device.geometry.total_sectors);
    // The sector is below total_sectors here, so the subtraction cannot wrap. At a last sector of
    // 256 bytes, a 512-byte write is refused whole, not cut short.
    if (bytes.size() > end_of_disk - position) return sxsi_status::out_of_range;

    cpu.remaining_clocks -= static_cast<int32_t>(bytes.size());
    return bytes.empty() || hostfile_write_at(device.file, position, bytes) ? sxsi_status::ok
                                                                            : sxsi_status::write_failed;
}

uint8_t hdimage_format_track(SxsiDevice& device, uint32_t sector) {
    // For 33 sectors of 256 bytes this is 8448 bytes. They start at the given sector, which is not
    // rounded down to a track, and hdimage_write refuses them when less than a track remains.
    const std::vector<uint8_t> track(device.geometry.sectors * device.geometry.sector_size, format_fill);
    return hdimage_write(device, sector, track);
}

constexpr SxsiOperations operations = {hdimage_reopen,       hdimage_read,  hdimage_write,
                                       hdimage_format_track, hdimage_close, sxsi_null_destroy};

}  // namespace

int hdimage_open(SxsiDevice& device, const char* path) {
    const HostFileHandle file = hostfile_open(path);
    if (file == HostFileHandle::invalid) return 1;

    const Claim claim = read_header(file, device.code, path);
    if (!claim || !fits(*claim)) {
        hostfile_close(file);
        return 1;
    }
    // Nothing from here on can fail, so a refused image leaves the device as it was.
    // sxsi_open_image sets has_medium, is_open and the path that reopening needs.
    device.operations = &operations;
    device.file = file;
    device.geometry = {.header_size = claim->header_size,
                       .total_sectors = static_cast<uint32_t>(claim->total_sectors),
                       .cylinders = static_cast<uint16_t>(claim->cylinders),
                       .sector_size = static_cast<uint16_t>(claim->sector_size),
                       .sectors = static_cast<uint8_t>(claim->sectors),
                       .surfaces = static_cast<uint8_t>(claim->surfaces)};
    device.media_type = hdimage_sasi_media_type(device.geometry);
    return 0;
}

}  // namespace ovx
