// D88 floppy images: a table of track offsets, and tracks that keep every sector's ID, size, density and status, so
// that any disk can be held, copy protection included. Several disks may follow one another in a file; the first is
// used.
#pragma once

#include <array>
#include <cstdint>

#include "common/hostfile.h"
#include "disk/fdd.h"

namespace ovx {

inline constexpr uint8_t d88_fm = 0x40;  // the same bit as the controller's, with the opposite meaning

// Comes before each sector's data.
struct D88SectorHeader {
    SectorId id;
    uint16_t sectors_in_track;
    uint8_t recording;  // d88_fm, or 0 for MFM
    uint8_t deleted;
    FloppyMediaStatus status;
    std::array<uint8_t, 4> reserved;
    uint8_t mode_144;  // only on a three-mode disk
    uint16_t data_size;
};
static_assert(sizeof(D88SectorHeader) == 16);

// Fills in the drive's layout and protection from its file.
int d88_open(FloppyDrive& drive);
void d88_eject(FloppyDrive& drive);

int d88_check_media(FloppyDrive& drive);
int d88_seek(FloppyDrive& drive);
int d88_check_id(FloppyDrive& drive);
int d88_read_id(FloppyDrive& drive);
int d88_read_sector(FloppyDrive& drive);
int d88_write_sector(FloppyDrive& drive);

// ---- The track table

// These leave the drive as it was when they fail.
int d88_read_header(FloppyDrive& drive, HostFileHandle file);
int d88_reload_header(FloppyDrive& drive);

uint32_t d88_header_size(const FloppyDrive& drive);

// The table entry that the selected head reads at a cylinder, or `d88_no_track`.
inline constexpr uint32_t d88_no_track = UINT32_MAX;
uint32_t d88_track_index(const FloppyDrive& drive, uint8_t cylinder);

// 0 unless the entry points into the disk.
uint32_t d88_track_offset(const FloppyDrive& drive, uint32_t index);

// Tracks have no length: each runs up to the next one in the file.
uint32_t d88_track_end(const FloppyDrive& drive, uint32_t offset);

// ---- Formatting

int d88_format_begin(FloppyDrive& drive);
int d88_format_sector(FloppyDrive& drive, SectorId id);
int d88_format_commit(FloppyDrive& drive);
bool d88_format_busy(const FloppyDrive& drive);
void d88_format_cancel();

}  // namespace ovx
