// Disk image files, put together byte by byte from the formats' descriptions and not by the emulator's own writers.
//
//   folder.write("boot.d88", d88_image(guest_program("hello")));
//
// `contents` are the disk's sectors in order, from the first sector of cylinder 0; the rest of the disk is zeros.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/bytes.h"

namespace ovx {

// Two sides, recorded in MFM.
struct FloppyShape {
    uint32_t cylinders, sectors, sector_size;
    uint8_t d88_media, fdi_type;

    uint32_t track_size() const { return sectors * sector_size; }
    uint32_t size() const { return cylinders * 2 * track_size(); }

    // Where a sector is in `contents`. Records count from 1.
    uint32_t offset(uint32_t cylinder, uint32_t head, uint32_t record) const {
        return (cylinder * 2 + head) * track_size() + (record - 1) * sector_size;
    }
};

inline constexpr FloppyShape floppy_1250k{77, 8, 1024, 0x20, 0x90};
inline constexpr FloppyShape floppy_1200k{80, 15, 512, 0x20, 0x90};
inline constexpr FloppyShape floppy_1440k{80, 18, 512, 0x21, 0x30};
inline constexpr FloppyShape floppy_640k{80, 8, 512, 0x10, 0x10};
inline constexpr FloppyShape floppy_320k{40, 16, 256, 0x00, 0x50};

Bytes headerless_image(std::span<const uint8_t> contents, const FloppyShape& shape = floppy_1250k);
Bytes fdi_image(std::span<const uint8_t> contents, const FloppyShape& shape = floppy_1250k);
Bytes d88_image(std::span<const uint8_t> contents, const FloppyShape& shape = floppy_1250k);

// A D88 disk sector by sector, for those with odd tracks: take d88_tracks, change it, and pass it to d88_file.
struct D88TestSector {
    uint8_t c = 0, h = 0, r = 0, n = 0;
    Bytes data;
    bool fm = false;
    uint8_t status = 0;
    bool mode_144 = false;
    bool operator==(const D88TestSector&) const = default;
};
using D88TestTracks = std::vector<std::vector<D88TestSector>>;  // by cylinder x 2 + head; empty when not formatted

D88TestTracks d88_tracks(std::span<const uint8_t> contents, const FloppyShape& shape = floppy_1250k);
Bytes d88_file(const D88TestTracks& tracks, uint8_t media = floppy_1250k.d88_media, bool write_protected = false);

// As older tools wrote it: with 160 entries in the table, not 164.
Bytes with_short_d88_table(Bytes file);

// The same disk with two tracks of one size in each other's place in the file.
Bytes with_d88_tracks_swapped(Bytes file, uint32_t first, uint32_t second);

// Back from a file: its tracks up to the last formatted one, and their sectors' data in order. A file whose offsets or
// sizes lie gives nothing.
D88TestTracks parse_d88(const Bytes& file);
Bytes d88_contents(const Bytes& file);

struct HardDiskShape {
    uint32_t cylinders, surfaces, sectors, sector_size;

    uint32_t size() const { return cylinders * surfaces * sectors * sector_size; }
};

inline constexpr uint32_t fdi_header_size = 4096, thd_header_size = 256, nhd_header_size = 512, hdi_header_size = 4096;

// A THD disk always has 8 surfaces and 33 sectors of 256 bytes.
Bytes thd_image(std::span<const uint8_t> contents, uint32_t cylinders = 4);
Bytes nhd_image(std::span<const uint8_t> contents, const HardDiskShape& shape = {4, 8, 17, 512});
Bytes hdi_image(std::span<const uint8_t> contents, const HardDiskShape& shape = {4, 4, 33, 256});

// Contents in which no two sectors are alike.
Bytes disk_pattern(uint32_t size, uint32_t seed = 1);

}  // namespace ovx
