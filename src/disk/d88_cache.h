// The one D88 track that is held in memory, for all drives together. It is read with one file access, and writes are
// collected in it.
//
// The guest has been told that those writes succeeded, so the track is never dropped to make room: while it cannot be
// written back, it stays, and whatever needs the cache fails. It is dropped only when its file has changed, because
// then it is not part of any file, and the user is told.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/d88.h"

namespace ovx {

inline constexpr uint32_t d88_max_track_bytes = 0x6000;

struct D88Sector {
    D88SectorHeader header;
    uint32_t data_offset;  // in the track
};

struct D88Track {
    std::array<uint8_t, d88_max_track_bytes> bytes;
    std::array<D88Sector, 40> sector_slots;
    uint32_t sector_count;

    // Those that lie wholly inside the track.
    std::span<const D88Sector> sectors() const { return std::span(sector_slots).first(sector_count); }
};

// Null when the track is not formatted or cannot be read.
D88Track* d88_load_track(FloppyDrive& drive, uint32_t index);

// Before each change to the loaded track. Fails when the change could not be saved.
int d88_prepare_write();

// Both return 0 when the file is up to date. The second then empties the cache.
int d88_write_back();
int d88_flush_track();

// Once a frame: writes back what has waited long enough.
void d88_age_cache();

// For a drive that gives up its image. Changes that cannot be saved now are lost, and the user is told.
void d88_release_cache(const FloppyDrive& drive);

}  // namespace ovx
