// The host folder as the guest sees it. A guest path is never handed to the host: each of its components is looked
// up in a listing, so that it can only name what lies below the root.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "bios/hostdrv/names.h"
#include "common/hostfile.h"
#include "common/recarray.h"

namespace ovx {

namespace file_access {
inline constexpr uint32_t read = 0x1;
inline constexpr uint32_t write = 0x2;  // in the "hdrv_acc" setting too
}  // namespace file_access

bool hostdrv_may_write();

namespace entry_field {
inline constexpr uint32_t date = 0x4;
inline constexpr uint32_t time = 0x8;
}  // namespace entry_field

struct HostDriveDirEntry {
    FcbName name{};
    uint8_t exists = 0;
    uint32_t valid_fields = 0;
    uint32_t size = 0;
    uint32_t attributes = 0;
    HostFileDate date{};
    HostFileTime time{};
    uint8_t padding = 0;
    HostPath host_name{};  // in a listing; the result of a walk holds the whole path

    bool is_folder() const { return attributes & file_attribute::folder; }

    // As a DOS directory holds them. Without write permission, everything is read-only.
    uint8_t dos_attributes() const;
    uint16_t dos_date() const;
    uint16_t dos_time() const;
};
static_assert(sizeof(HostDriveDirEntry) == 292);

inline bool is_valid(const HostDriveDirEntry& entry) { return is_terminated(entry.host_name); }

using FolderListing = RecordArray<HostDriveDirEntry>;

// Of host files that get the same DOS name, the first is listed.
FolderListing hostdrv_list_folder(const char* folder);

// The folder that holds the last component of a path, and that component; blank when the path ends in '\'.
struct HostDriveParent {
    HostDriveDirEntry folder;
    FcbName last_name;
};
std::optional<HostDriveParent> hostdrv_resolve_parent(std::string_view guest_path);

// An existing file or folder. The root, and any path that ends in '\', give an entry without a name.
std::optional<HostDriveDirEntry> hostdrv_resolve_dir(std::string_view guest_path);

// An existing entry, or the place of a new file in an existing folder.
std::optional<HostDriveDirEntry> hostdrv_resolve_file(std::string_view guest_path);

// Whether a host path from elsewhere is one that a walk could have given.
bool hostdrv_is_below_root(const char* host_path);

}  // namespace ovx
