// The host drive: a folder of the host as a DOS network drive. A driver in the guest forwards the redirector's
// calls through the system port, whose commands are declared in machine/peripherals.h.
#pragma once

#include <cstdint>

#include "bios/hostdrv/paths.h"
#include "common/hostfile.h"
#include "common/recarray.h"

namespace ovx {

// The guest knows an open file by its place in the list, so entries are freed and reused but never removed.
struct HostDriveOpenFile {
    ScopedFile file;  // not open when the file was gone after a state load; the guest still holds the place
    uint32_t access = 0;
    HostPath path{};  // empty in a free entry

    bool is_free() const { return !path[0]; }
};

// What the guest's driver said when it opened the drive, and how far a search has come.
struct HostDriveConnection {
    uint8_t open;
    uint8_t drive;  // 0 is A:
    uint8_t dos_major;
    uint8_t driver_byte;
    uint16_t sda_offset, sda_segment;  // DOS's swappable data area
    uint32_t search_position;
};
static_assert(sizeof(HostDriveConnection) == 12);

struct HostDriveState : HostDriveConnection {
    RecordArray<HostDriveOpenFile> open_files;
    FolderListing folder_cache;  // of the folder being searched
};

inline HostDriveState hostdrv;

// An index has 16 bits in the guest's file table.
inline constexpr size_t max_hostdrv_files = 0x10000;

void hostdrv_init();
void hostdrv_term();
void hostdrv_reset();

}  // namespace ovx
