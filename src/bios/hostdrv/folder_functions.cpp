/*
 * Answers the guest's calls on the folders of the host drive: it changes the current one, looks up
 * names and attributes, and runs searches. A handler that takes a path starts with
 * hostdrv_begin_path_request, then resolves the name on the host and ends through hostdrv_succeed
 * or hostdrv_fail. A search is spread over two places: pattern and attributes lie in DOS's search
 * block, while the listing and the position in it stay in hostdrv. Find next takes up what find
 * first left in both.
 */
#include <algorithm>

#include "bios/guest_record.h"
#include "bios/hostdrv/hostdrv.h"
#include "bios/hostdrv/redirector.h"
#include "cpu/state.h"

namespace ovx {
namespace {

constexpr uint8_t installed = 0xFF;
constexpr uint16_t get_redirection_entry = 0x5F02;
constexpr size_t longest_directory = 56;

constexpr uint8_t found_on_request = file_attribute::hidden | file_attribute::system | file_attribute::folder;

namespace search_drive {
constexpr uint8_t number = 0x1F;
constexpr uint8_t redirected = 0x40;
constexpr uint8_t remote = 0x80;
}  // namespace search_drive

// What DOS keeps for a program between "find first" and "find next".
struct SearchBlock {
    uint8_t drive;
    FcbName pattern;
    uint8_t attributes;
    std::array<uint8_t, 4> place_on_disk;
};
static_assert(sizeof(SearchBlock) == 17);

struct DosDirectoryEntry {
    FcbName name;
    uint8_t attributes;
    std::array<uint8_t, 10> reserved;
    uint16_t time, date, cluster;
    uint32_t size;
};
// Name, attributes and reserved bytes fill 22, so the words fall on 22, 24 and 26 and the size on
// 28: no padding arises.
static_assert(sizeof(DosDirectoryEntry) == 32);

constexpr HostDriveDirEntry volume_label{.name = fcb_name("_HOSTDRIVE_"), .attributes = file_attribute::volume};
constexpr HostDriveDirEntry dot_entries[] = {
    {.name = fcb_name(".          "), .attributes = file_attribute::folder},
    {.name = fcb_name("..         "), .attributes = file_attribute::folder},
};

std::optional<HostDriveDirEntry> named_entry(const HostDriveRequest& request) {
    return request.has_wildcard() ? std::nullopt : hostdrv_resolve_dir(request.first_name());
}

void start_search(HostDriveRequest& request, uint8_t attributes) {
    // Drive 3 is stored as 0xC3. hostdrv_find_next tests the 0x40 and masks with 0x1F to get the 3
    // back.
    const uint8_t drive = hostdrv.drive | search_drive::redirected | search_drive::remote;
    request.set(request.layout->search_block,
                SearchBlock{drive, request.last_name(), attributes, {0xFF, 0xFF, 0xFF, 0xFF}});
}

void report_found(HostDriveRequest& request, const HostDriveDirEntry& entry, uint8_t attributes) {
    // The present entry is read first so that its reserved bytes go back unchanged. The attributes
    // are a parameter because a volume label is reported with those that the search asked for.
    auto found = request.get<DosDirectoryEntry>(request.layout->found_entry);
    found.name = entry.name;
    found.attributes = attributes;
    found.time = entry.dos_time();
    found.date = entry.dos_date();
    found.cluster = 0xFFFF;
    found.size = entry.size;
    request.set(request.layout->found_entry, found);
    hostdrv_write_sda(request);
    hostdrv_succeed(request);
}

bool hostdrv_match_entry(const SearchBlock& search, const HostDriveDirEntry& entry) {
    // Hidden, system and folder entries need their own bit in the search: a hidden folder does not
    // match a search for folders alone. Ordinary files match whatever the search asks for, if the
    // name fits.
    return !(entry.attributes & found_on_request & ~search.attributes) &&
           hostdrv_match_name(search.pattern, entry.name);
}

const HostDriveDirEntry* search_candidate(uint32_t position) {
    // Positions 0 and 1 are the dot entries, so position 2 is record 0 of the listing.
    if (position < std::size(dot_entries)) return &dot_entries[position];
    return recarray_get(hostdrv.folder_cache, position - std::size(dot_entries));
}

void hostdrv_next_match(HostDriveRequest& request, DosError when_none) {
    const auto search = request.get<SearchBlock>(request.layout->search_block);
    while (const HostDriveDirEntry* entry = search_candidate(hostdrv.search_position)) {
        // Counted before the test, so that the next call starts after the entry reported here.
        ++hostdrv.search_position;
        if (hostdrv_match_entry(search, *entry)) return report_found(request, *entry, entry->dos_attributes());
    }
    // The position stays past the dot entries, so another find next after the end does not report
    // them again.
    recarray_destroy(hostdrv.folder_cache);
    hostdrv_fail(request, when_none);
}

}  // namespace

void hostdrv_install_check(HostDriveRequest& request) {
    request.regs.ax |= installed;
    request.regs.flags &= ~flag::carry;
}

// The list of redirections has one entry.
void hostdrv_redirection(HostDriveRequest& request) {
    if (!hostdrv_begin_path_request(request)) return;
    if (HostDriveRequest::stack_parameter() != get_redirection_entry) return hostdrv_pass_on();
    if (request.regs.bx != 0) return hostdrv_fail(request, DosError::no_more_files);

    constexpr uint16_t valid_disk_drive = 0x0004, user_parameter = 0x0001;
    mem_write16_seg(cpu.ds(), cpu.bx() + 2, valid_disk_drive);
    mem_write16_seg(cpu.ds(), cpu.bx() + 4, user_parameter);
    const char local_name[] = {static_cast<char>('A' + hostdrv.drive), ':', '\0'};
    bios_write_record(request.regs.ds, request.regs.si, local_name);
    bios_write_record(request.regs.es, request.regs.di, network_name);
    hostdrv_succeed(request);
}

// DOS asks for the root with an empty name.
void hostdrv_chdir(HostDriveRequest& request) {
    if (!hostdrv_begin_path_request(request)) return;
    if (request.first_name().empty()) {
        request.set(request.layout->first_name, std::array{'\\', '\0'});
    } else {
        const auto entry = request.first_name().size() <= longest_directory ? named_entry(request) : std::nullopt;
        // hostdrv_resolve_dir gives a blank name for a path that ends in a separator, so "\GAMES\"
        // is refused here even when the folder exists.
        if (!entry || !has_base_name(entry->name) || !entry->is_folder()) {
            return hostdrv_fail(request, DosError::path_not_found);
        }
    }

    const std::string_view path = request.first_name();
    const std::span<char> current = request.current_directory();
    // A path as long as the field is refused too, since the terminator needs a place. A refusal
    // comes before the copy and leaves the current directory as it was.
    if (path.size() >= current.size()) return hostdrv_fail(request, DosError::path_not_found);
    *std::ranges::copy(path, current.begin()).out = '\0';
    hostdrv_write_sda(request);
    hostdrv_succeed(request);
}

void hostdrv_get_attributes(HostDriveRequest& request) {
    if (!hostdrv_begin_path_request(request)) return;
    const auto entry = named_entry(request);
    if (!entry) return hostdrv_fail(request, DosError::file_not_found);
    hostdrv_succeed(request);
    // Set after hostdrv_succeed, so that nothing it does to the registers replaces the result. The
    // high byte of AX becomes 0.
    request.regs.ax = entry->dos_attributes() & ~file_attribute::volume;
}

// The host's attributes stay as they are.
void hostdrv_set_attributes(HostDriveRequest& request) {
    if (!hostdrv_begin_path_request(request)) return;
    if (!named_entry(request)) return hostdrv_fail(request, DosError::file_not_found);
    if (!hostdrv_may_write()) return hostdrv_fail(request, DosError::access_denied);
    hostdrv_succeed(request);
}

// Nothing on the host is ever renamed or deleted.
void hostdrv_rename(HostDriveRequest& request) {
    if (!hostdrv_begin_path_request(request)) return;
    const bool found = hostdrv_resolve_dir(request.first_name()) && hostdrv_resolve_dir(request.second_name());
    hostdrv_fail(request, found ? DosError::access_denied : DosError::path_not_found);
}

void hostdrv_delete(HostDriveRequest& request) {
    if (!hostdrv_begin_path_request(request)) return;
    const auto entry = hostdrv_resolve_dir(request.first_name());
    hostdrv_fail(request, entry && !entry->is_folder() ? DosError::access_denied : DosError::path_not_found);
}

void hostdrv_find_first(HostDriveRequest& request) {
    // The former search is dropped before the first return, so its entries cannot turn up in a
    // later find next.
    recarray_destroy(hostdrv.folder_cache);
    hostdrv.search_position = 0;
    if (!hostdrv_begin_path_request(request)) return;

    const auto attributes = request.get<uint8_t>(request.layout->search_attributes);
    start_search(request, attributes);
    // Volume together with other bits goes on to a normal search. After the label, find next
    // passes over the dot entries, because the stored attributes do not ask for folders.
    if (attributes == file_attribute::volume) return report_found(request, volume_label, attributes);

    // DOS names the folder in the search template, which need not be the current one.
    const auto place = hostdrv_resolve_parent(request.first_name());
    if (!place) return hostdrv_fail(request, DosError::path_not_found);
    hostdrv.folder_cache = hostdrv_list_folder(place->folder.host_name.data());
    hostdrv_next_match(request, DosError::path_not_found);
}

void hostdrv_find_next(HostDriveRequest& request) {
    hostdrv_read_sda(request);
    const uint8_t drive = request.get<SearchBlock>(request.layout->search_block).drive;
    if (!(drive & search_drive::redirected) || (drive & search_drive::number) != hostdrv.drive) {
        return hostdrv_pass_on();
    }
    hostdrv_next_match(request, DosError::no_more_files);
}

}  // namespace ovx
