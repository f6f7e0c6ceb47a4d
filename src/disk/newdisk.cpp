/*
 * Creates empty disk images. Each public writer fills in a header and ends in create_image, which
 * makes the file, runs the given writer and deletes the file if the writing fails. The hard-disk
 * formats share create_hard_disk, which lays down the header, zeros up to the first sector, a boot
 * block and then zeros up to the full size. A full size of 0 gives a file that stops after the
 * boot block.
 */
#include "disk/newdisk.h"

#include <algorithm>
#include <array>
#include <span>

#include "common/bytes.h"
#include "common/hostfile.h"
#include "common/sjis.h"
#include "disk/fdd.h"
#include "disk/hdimage.h"
#include "disk/image_headers.h"

namespace ovx {

extern const std::span<const uint8_t> newdisk_boot_program;

namespace {

using NewDiskBootBlock = std::array<uint8_t, 1024>;

constexpr uint16_t boot_signature = 0xAA55;

// With 8 surfaces, a cylinder of 33 x 256 or 17 x 512 bytes is about a fifteenth of a megabyte.
constexpr uint32_t cylinders_per_megabyte = 15;

bool newdisk_write_zeros(HostFileHandle file, size_t count) {
    static constexpr std::array<uint8_t, 0x2000> zeros{};
    // The last piece is cut to what is left: 10000 bytes go out as 8192 and 1808. A count of zero
    // writes nothing and succeeds.
    for (size_t done = 0; done < count; done += zeros.size()) {
        if (!hostfile_write_all(file, std::span(zeros).first(std::min(zeros.size(), count - done)))) return false;
    }
    return true;
}

// The boot block, and zeros up to `total_size`.
bool newdisk_write_ipl(HostFileHandle file, uint32_t sector_size, size_t total_size) {
    NewDiskBootBlock block{};
    std::ranges::copy(newdisk_boot_program, block.begin());
    // The signature closes the first sector, at offset 254 for 256-byte sectors and 510 for
    // 512-byte ones. It goes in after the program, so it wins where the two overlap.
    store_le<uint16_t>(&block[sector_size - sizeof boot_signature], boot_signature);
    // The block is written whole even when total_size is smaller. The min keeps the unsigned
    // subtraction from wrapping, so a total of 0 adds no zeros.
    return hostfile_write_all(file, block) &&
           newdisk_write_zeros(file, total_size - std::min(total_size, block.size()));
}

template <class Writer>
int create_image(const char* path, Writer write_contents) {
    ScopedFile file(hostfile_create(path));
    if (!file.is_open()) return 1;
    if (write_contents(file) && hostfile_flush(file) == 0) return 0;
    file.close();
    hostfile_delete(path);
    return 1;
}

template <class Header>
int create_hard_disk(const char* path, const Header& header, uint32_t header_size, uint32_t sector_size,
                     uint32_t total_size) {
    return create_image(path, [&](HostFileHandle file) {
        // header_size must be at least sizeof header, or the subtraction wraps. THD pads its 2
        // bytes with 254 zeros, HDI its 32 with 4064.
        return hostfile_write_all(file, bytes_of(header)) && newdisk_write_zeros(file, header_size - sizeof header) &&
               newdisk_write_ipl(file, sector_size, total_size);
    });
}

}  // namespace

int newdisk_write_d88(const char* path, uint8_t media, const char* name) {
    D88Header header{};
    sjis_copy(header.name, name);
    header.media = media;
    header.disk_size = sizeof header;
    return create_image(path, [&](HostFileHandle file) { return hostfile_write_all(file, bytes_of(header)); });
}

int newdisk_write_thd(const char* path, uint32_t size) {
    if (size < 5 || size > 256) return 1;
    const ThdHeader header = {static_cast<uint16_t>(size * cylinders_per_megabyte)};
    return create_hard_disk(path, header, ThdHeader::size, ThdHeader::sector_size, 0);
}

int newdisk_write_nhd(const char* path, uint32_t size) {
    if (size < 5 || size > 512) return 1;
    NhdHeader header{};
    header.signature = NhdHeader::expected_signature;
    header.header_size = sizeof header;
    header.cylinders = size * cylinders_per_megabyte;
    header.surfaces = 8;
    header.sectors = 17;
    header.sector_size = 512;
    const uint32_t total_size = header.cylinders * header.surfaces * header.sectors * header.sector_size;
    return create_hard_disk(path, header, header.header_size, header.sector_size, total_size);
}

int newdisk_write_hdi(const char* path, uint32_t sasi_type) {
    if (sasi_type >= SasiGeometryTable.size()) return 1;
    // The type is an index into the table, so the image opens with this same number as its media
    // type.
    const SasiGeometry& drive = SasiGeometryTable[sasi_type];
    HdiHeader header{};
    header.header_size = 4096;
    header.sector_size = sasi_sector_size;
    header.sectors = drive.sectors;
    header.surfaces = drive.surfaces;
    header.cylinders = drive.cylinders;
    header.image_size = header.cylinders * header.surfaces * header.sectors * header.sector_size;
    return create_hard_disk(path, header, header.header_size, header.sector_size, header.image_size);
}

int newdisk_write_vhd(const char* path, uint32_t size) {
    if (size < 2 || size > 512) return 1;
    VhdHeader header{};
    header.signature = VhdHeader::expected_signature;
    header.minor_version = {"00"};
    header.megabytes = static_cast<uint16_t>(size);
    header.sector_size = 256;
    header.sectors = 32;
    header.surfaces = 8;
    // Sixteen cylinders of 8 x 32 x 256 bytes make exactly 1 MB, so 512 MB gives 8192 cylinders.
    header.cylinders = static_cast<uint16_t>(size * 16);
    header.total_sectors = header.cylinders * header.surfaces * header.sectors;
    return create_hard_disk(path, header, sizeof header, header.sector_size, 0);
}

}  // namespace ovx
