/*
 * Saves, checks and reopens the floppy, SASI and SCSI images that a machine state refers to. The
 * contents of the images are not stored, only their paths and last-write dates. Saving writes one
 * DiskImageRef for each floppy drive, and SxsiTypes followed by one ref for each device that is
 * present. The check compares each ref with the file on the host and reports differences as
 * messages, and loading opens the images by path. Saving, checking and loading walk the payload in
 * the same order, so a change to one needs the same change in the others.
 */
#include <algorithm>
#include <array>
#include <cstdio>

#include "common/sjis.h"
#include "disk/fdd.h"
#include "disk/sxsi.h"
#include "state/sections.h"

namespace ovx {
namespace {

struct DiskImageRef {
    HostPath path;  // empty without an image
    FloppyType type;
    uint32_t read_only;
    HostFileDate date;  // of the last write; zero when the file could not be opened
    HostFileTime time;
    // Named so that `ref{}` zeroes it with the other fields, and no indeterminate byte reaches the
    // file.
    uint8_t padding;
};
static_assert(sizeof(DiskImageRef) == 276);

bool is_valid(const DiskImageRef& ref) { return is_terminated(ref.path); }

// SASI units first, then SCSI units.
struct SxsiTypes {
    std::array<SxsiDeviceType, sasi_devices + scsi_devices> types;

    // The first sasi_devices indices are drive codes as they stand. The rest count up from
    // scsi_code: index sasi_devices gives scsi_code, and the next one scsi_code + 1.
    static uint8_t code(size_t index) { return index < sasi_devices ? index : scsi_code + index - sasi_devices; }

    // Calls `visit(drive code)` for each device that is there, and combines the results.
    int for_each_present(auto visit) const {
        // A failure does not end the walk. Its bits stay in the result, and the remaining devices
        // are still visited.
        int result = state_result::ok;
        for (size_t i = 0; i < types.size(); ++i) {
            if (types[i] != SxsiDeviceType::none) result |= visit(code(i));
        }
        return result;
    }
};
static_assert(sizeof(SxsiTypes) == 12);

// The largest type bounds the others, so one comparison covers every device.
bool is_valid(const SxsiTypes& saved) { return std::ranges::max(saved.types) <= SxsiDeviceType::cdrom; }

// A drive may be holding the file, and writing it.
bool read_last_write(DiskImageRef& ref) {
    const ScopedFile file(hostfile_open_read_beside_writer(ref.path.data()));
    if (file.is_open()) hostfile_get_datetime(file, &ref.date, &ref.time);
    return file.is_open();
}

int statefile_write_image_ref(StateFile& state, const char* path, FloppyType type = {}, bool read_only = false) {
    DiskImageRef ref{};
    if (path && path[0]) {
        // Without a path this is passed over and the ref goes out all zero, so that the payload
        // still has a record for the drive.
        sjis_copy(ref.path, path);
        ref.type = type;
        ref.read_only = read_only;
        read_last_write(ref);
    }
    return statefile_write(state, bytes_of(ref));
}

int statefile_check_image_ref(StateFile& state, const char* bus, unsigned number) {
    DiskImageRef saved;
    if (statefile_read_valid(state, saved) != state_result::ok) return state_result::failed;
    if (!saved.path[0]) return state_result::ok;

    // Starts as a copy, so that read_last_write looks for the saved path and only the date and
    // time can come to differ.
    DiskImageRef now = saved;
    const bool found = read_last_write(now);
    if (found && now.date == saved.date && now.time == saved.time) return state_result::ok;

    // The longest text fits: four letters, ten digits of a 32-bit number and ": not found" make 25
    // characters, and the terminator is the 26th of 32.
    std::array<char, 32> line;
    std::snprintf(line.data(), line.size(), found ? "%s%u: updated" : "%s%u: not found", bus, number);
    statefile_add_message(state, line.data());
    return state_result::image_changed;
}

}  // namespace

int statefile_save_fdd(StateFile& state, const StateSectionEntry&) {
    fdd_flush();  // or the file would change after its date is taken
    int result = state_result::ok;
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) {
        FloppyType type{};
        bool read_only = false;
        const char* path = fdd_get_image(drive, type, read_only);
        result |= statefile_write_image_ref(state, path, type, read_only);
    }
    return result;
}

int statefile_check_fdd(StateFile& state, const StateSectionEntry&) {
    int result = state_result::ok;
    // Counts from 1 because the number is shown to the user: the first drive is "FDD1".
    for (unsigned drive = 1; drive <= floppy_drives; ++drive) result |= statefile_check_image_ref(state, "FDD", drive);
    return result;
}

// An image that cannot be opened leaves its drive empty: the check has told the user.
int statefile_load_fdd(StateFile& state, const StateSectionEntry&) {
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) {
        DiskImageRef ref;
        if (statefile_read_valid(state, ref) != state_result::ok) return state_result::failed;
        if (ref.path[0]) fdd_open(drive, ref.path.data(), ref.type, ref.read_only);
    }
    return state_result::ok;
}

int statefile_save_sxsi(StateFile& state, const StateSectionEntry&) {
    sxsi_close_files();
    SxsiTypes saved;
    for (uint8_t i = 0; SxsiDeviceType & type : saved.types) type = sxsi_get_type(SxsiTypes::code(i++));

    // A statement of its own, because | does not fix the order of its operands and the types must
    // come before the refs in the payload.
    const int result = statefile_write(state, bytes_of(saved));
    return result |
           saved.for_each_present([&](uint8_t code) { return statefile_write_image_ref(state, sxsi_get_path(code)); });
}

int statefile_check_sxsi(StateFile& state, const StateSectionEntry&) {
    sxsi_close_files();
    SxsiTypes saved;
    if (statefile_read_valid(state, saved) != state_result::ok) return state_result::failed;
    return saved.for_each_present([&](uint8_t code) {
        // SASI units are shown from 1 and SCSI units by their own number: unit 0 is "SASI1" on one
        // bus and "SCSI0" on the other.
        return sxsi_is_scsi(code) ? statefile_check_image_ref(state, "SCSI", sxsi_unit(code))
                                  : statefile_check_image_ref(state, "SASI", sxsi_unit(code) + 1U);
    });
}

int statefile_load_sxsi(StateFile& state, const StateSectionEntry&) {
    SxsiTypes saved;
    if (statefile_read_valid(state, saved) != state_result::ok) return state_result::failed;
    // Sets every device, also those that are saved as none, before the walk below opens the first
    // image.
    for (uint8_t i = 0; const SxsiDeviceType type : saved.types) sxsi_set_type(SxsiTypes::code(i++), type);

    return saved.for_each_present([&](uint8_t code) {
        DiskImageRef ref;
        if (statefile_read_valid(state, ref) != state_result::ok) return state_result::failed;
        if (ref.path[0]) sxsi_open_image(code, ref.path.data());
        return state_result::ok;
    });
}

}  // namespace ovx
