/*
 * Saves the open files and the folder cache of the host drive, and rebuilds them on loading. The
 * payload is a SavedCounts, the HostDriveConnection part of hostdrv, an item for each open-file
 * entry and then the cached folder entries. Loading starts from hostdrv_reset, appends the entries
 * in their saved order and opens the files again by path.
 */
#include <algorithm>
#include <cstring>

#include "bios/hostdrv/hostdrv.h"
#include "common/sjis.h"
#include "state/sections.h"

namespace ovx {
namespace {

struct SavedCounts {
    // The record's own length, 12. is_valid compares it, so a record of another size is refused.
    uint32_t size = sizeof(SavedCounts);
    uint32_t files, folder_entries;
};
static_assert(sizeof(SavedCounts) == 12);

struct SavedFile {
    int32_t handle;  // means nothing in a file
    uint32_t access;
    HostPath path;
};
static_assert(sizeof(SavedFile) == 268);

bool is_valid(const SavedCounts& counts) { return counts.size == sizeof counts && counts.files <= max_hostdrv_files; }
bool is_valid(const SavedFile& file) { return is_terminated(file.path); }

// A free entry is only its length, 0.
int save_file(StateFile& state, const HostDriveOpenFile& file) {
    SavedFile saved{.handle = 0, .access = file.access, .path = {}};
    sjis_copy(saved.path, file.path.data());
    // Measured on the copy, so that it agrees with the path that is saved. A free entry takes 4
    // bytes, and one in use 4 + 268 = 272.
    const auto length = static_cast<uint32_t>(std::strlen(saved.path.data()));
    const int result = statefile_write(state, bytes_of(length));
    return length ? result | statefile_write(state, bytes_of(saved)) : result;
}

// The state file has no say in what the guest may reach: the settings of today decide.
int load_file(StateFile& state, HostDriveOpenFile& file) {
    uint32_t length = 0;
    if (statefile_read(state, bytes_of(length)) != state_result::ok) return state_result::failed;
    // The caller has already appended the entry, which stays as a free one, so those after it keep
    // their places.
    if (length == 0) return state_result::ok;

    SavedFile saved;
    if (statefile_read_valid(state, saved) != state_result::ok) return state_result::failed;
    file.access = saved.access;
    file.path = saved.path;
    // A path that is not below the root keeps its entry but gets no open file, and the result is
    // still ok. Opening for writing takes both the saved flag and hostdrv_may_write; otherwise the
    // file is opened for reading.
    if (hostdrv_is_below_root(saved.path.data())) {
        const bool writing = (saved.access & file_access::write) && hostdrv_may_write();
        file.file = ScopedFile((writing ? hostfile_open : hostfile_open_read)(saved.path.data()));
    }
    return state_result::ok;
}

}  // namespace

int hostdrv_state_save(StateFile& state, const StateSectionEntry&) {
    if (!hostdrv.open) return state_result::ok;

    const SavedCounts counts{.files = static_cast<uint32_t>(recarray_count(hostdrv.open_files)),
                             .folder_entries = static_cast<uint32_t>(recarray_count(hostdrv.folder_cache))};
    int result = statefile_write(state, bytes_of(counts));
    result |= statefile_write(state, bytes_of<HostDriveConnection>(hostdrv));
    for (const HostDriveOpenFile& file : hostdrv.open_files) result |= save_file(state, file);
    for (const HostDriveDirEntry& entry : hostdrv.folder_cache) result |= statefile_write(state, bytes_of(entry));
    return result;
}

int hostdrv_state_load(StateFile& state, const StateSectionEntry&) {
    hostdrv_reset();
    // Zeroed, because the loop conditions read the counts even when the record was refused.
    SavedCounts counts{};
    int result = statefile_read_valid(state, counts);
    if (result == state_result::ok) result = statefile_read(state, bytes_of<HostDriveConnection>(hostdrv));
    for (uint32_t i = 0; i < counts.files && result == state_result::ok; ++i) {
        result = load_file(state, recarray_append(hostdrv.open_files));
    }
    // Stops at the first failure, so a count beyond what the payload holds ends with a failed
    // read.
    for (uint32_t i = 0; i < counts.folder_entries && result == state_result::ok; ++i) {
        result = statefile_read_valid(state, recarray_append(hostdrv.folder_cache));
    }
    return result;
}

}  // namespace ovx
