/*
 * Turns guest paths into host paths by walking down from the configured root. At each step the
 * folder is listed and the guest's name is compared with the DOS names made from the host's, so a
 * path is built from names that the host itself reported. hostdrv_resolve_parent does the walk and
 * leaves the last name open; hostdrv_resolve_dir then demands that it exists, while
 * hostdrv_resolve_file also accepts a new one. Listings are read afresh for each lookup.
 */
#include "bios/hostdrv/paths.h"

#include <algorithm>
#include <set>

#include "common/sjis.h"
#include "machine/settings.h"

namespace ovx {
namespace {

constexpr uint8_t dos_attribute_bits = 0x3F;
constexpr int first_dos_year = 1980, last_dos_year = 2107;

// The blank name marks a folder that was reached by its path and not found in a listing;
// hostdrv_chdir relies on this.
HostDriveDirEntry folder_entry(const HostPath& path) {
    return {.name = fcb_name("           "), .attributes = file_attribute::folder, .host_name = path};
}

// The entry with its whole path, unless that is too long.
std::optional<HostDriveDirEntry> inside(const HostDriveDirEntry& folder, const HostDriveDirEntry& entry) {
    HostDriveDirEntry result = entry;
    if (!hostfile_path_join(result.host_name, folder.host_name.data(), entry.host_name.data())) return std::nullopt;
    return result;
}

const HostDriveDirEntry* find_named(const FolderListing& listing, const FcbName& name) {
    return recarray_find(listing, [&](const HostDriveDirEntry& entry) { return entry.name == name; });
}

// A name with characters that listings drop, such as "SAVE{1}.DAT", may be there all the same under that host name.
const HostDriveDirEntry* find_by_host_name(const FolderListing& listing, const HostPath& host_name) {
    return recarray_find(listing, [&](const HostDriveDirEntry& entry) {
        return sjis_equal_nocase(entry.host_name.data(), host_name.data());
    });
}

const HostDriveDirEntry* find_existing(const FolderListing& listing, const FcbName& name) {
    if (const auto* entry = find_named(listing, name)) return entry;
    HostPath host_name;
    return hostdrv_make_host_name(host_name, name) ? find_by_host_name(listing, host_name) : nullptr;
}

}  // namespace

std::optional<HostDriveParent> hostdrv_resolve_parent(std::string_view path) {
    std::optional folder = folder_entry(settings.hostdrv_root);
    if (!folder->host_name[0]) return std::nullopt;

    // For "\GAMES\A.DAT" the first round looks up GAMES in the root, and the second returns that
    // folder with the name A.DAT, not looked up. "\" gives the root and a blank name. A missing
    // folder, or a file in the middle, ends the loop without a result.
    while (folder && folder->is_folder() && path.starts_with('\\')) {
        path.remove_prefix(1);
        const FcbName name = hostdrv_parse_name(path);
        if (path.empty()) return HostDriveParent{*folder, name};

        const FolderListing listing = hostdrv_list_folder(folder->host_name.data());
        // ".." parses to a blank name, which no listing holds, so a path cannot climb out of the
        // root.
        const HostDriveDirEntry* entry = find_named(listing, name);
        folder = entry ? inside(*folder, *entry) : std::nullopt;
    }
    return std::nullopt;
}

bool hostdrv_may_write() { return settings.hostdrv_access & file_access::write; }

uint8_t HostDriveDirEntry::dos_attributes() const {
    return (attributes & dos_attribute_bits) | (hostdrv_may_write() ? 0 : file_attribute::read_only);
}

uint16_t HostDriveDirEntry::dos_date() const {
    if (!(valid_fields & entry_field::date)) return 0;
    // The year has seven bits, counted from 1980. 17 May 2024 gives 44 << 9 | 5 << 5 | 17, which
    // is 0x58B1. A year out of range is moved to the nearest end, with month and day kept.
    const int year = std::clamp<int>(date.year, first_dos_year, last_dos_year) - first_dos_year;
    return static_cast<uint16_t>(year << 9 | date.month << 5 | date.day);
}

uint16_t HostDriveDirEntry::dos_time() const {
    if (!(valid_fields & entry_field::time)) return 0;
    // Seconds are stored in steps of two: 13:45:31 gives 0x6DAF and reads back as 13:45:30.
    return static_cast<uint16_t>(time.hour << 11 | time.minute << 5 | time.second / 2);
}

FolderListing hostdrv_list_folder(const char* folder) {
    FolderListing listing = recarray_create<HostDriveDirEntry>(64);
    HostDirEntry found;
    const HostFileHandle search = hostfile_list_first(folder, found);
    // A folder that cannot be listed looks the same to callers as an empty one.
    if (search == HostFileHandle::invalid) return listing;

    std::set<FcbName> taken;
    do {
        const FcbName name = hostdrv_make_dos_name(found.name.data());
        // Of several host files with the same DOS name, the first one listed wins: "save1.dat" and
        // "save{1}.dat" are both SAVE1.DAT. The continue still goes through the loop condition and
        // so fetches the next file.
        if (!has_base_name(name) || !taken.insert(name).second) continue;
        HostDriveDirEntry& entry = recarray_append(listing, {.name = name,
                                                             .exists = 1,
                                                             .valid_fields = found.valid_fields,
                                                             .size = found.size,
                                                             .attributes = found.attributes,
                                                             .date = found.date,
                                                             .time = found.time});
        sjis_copy(entry.host_name, found.name.data());
    } while (hostfile_list_next(search, found) == 0);
    hostfile_list_close(search);
    return listing;
}

std::optional<HostDriveDirEntry> hostdrv_resolve_dir(std::string_view guest_path) {
    if (guest_path.empty()) guest_path = "\\";
    const auto parent = hostdrv_resolve_parent(guest_path);
    if (!parent) return std::nullopt;
    // After a final separator there is no last name to look up; the walk has already found the
    // folder itself.
    if (ends_with_separator(guest_path)) return folder_entry(parent->folder.host_name);

    const FolderListing listing = hostdrv_list_folder(parent->folder.host_name.data());
    const HostDriveDirEntry* entry = find_existing(listing, parent->last_name);
    return entry ? inside(parent->folder, *entry) : std::nullopt;
}

std::optional<HostDriveDirEntry> hostdrv_resolve_file(std::string_view guest_path) {
    const auto parent = hostdrv_resolve_parent(guest_path);
    if (!parent) return std::nullopt;

    const FolderListing listing = hostdrv_list_folder(parent->folder.host_name.data());
    if (const auto* entry = find_named(listing, parent->last_name)) return inside(parent->folder, *entry);

    HostDriveDirEntry fresh{.name = parent->last_name};
    // Wildcards, inner blanks and an empty base end here, so no new file gets such a name.
    if (!hostdrv_make_host_name(fresh.host_name, fresh.name)) return std::nullopt;

    const auto* same = find_by_host_name(listing, fresh.host_name);  // not to be taken for new
    return inside(parent->folder, same ? *same : fresh);
}

bool hostdrv_is_below_root(const char* host_path) {
    HostPath root;
    if (!settings.hostdrv_root[0] || !hostfile_path_join(root, settings.hostdrv_root.data(), "")) return false;
    // What follows the prefix is read as a name at once, so the prefix has to include the
    // separator after the root.
    const std::string_view prefix = root.data();
    if (!std::string_view(host_path).starts_with(prefix)) return false;

    // Every name of a walk is in its folder's listing, which holds no "..".
    for (const char* rest = host_path + prefix.size();;) {
        // Searching by character keeps a second byte of 0x5C from being taken for a separator.
        const char* separator = sjis_find_char(rest, '\\');
        const std::string_view name = separator ? std::string_view(rest, separator) : std::string_view(rest);
        // Names must equal the listed host names exactly, case included. The root itself leaves an
        // empty name, which is not listed, so the answer for it is false.
        const FolderListing listing = hostdrv_list_folder(root.data());
        const auto* entry =
            recarray_find(listing, [&](const HostDriveDirEntry& listed) { return name == listed.host_name.data(); });
        if (!entry || !separator) return entry != nullptr;

        // The join writes into root, so the folder it reads from has to be a copy.
        const HostPath folder = root;
        if (!hostfile_path_join(root, folder.data(), entry->host_name.data())) return false;
        rest = separator + 1;
    }
}

}  // namespace ovx
