#include "disk/d88.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "common/bytes.h"
#include "disk/d88_cache.h"
#include "disk/image_file.h"

namespace ovx {
namespace {

constexpr uint8_t write_protected = 0x10;

// Older tools wrote a table of 160 entries, with the first track where the last four would be.
constexpr uint32_t short_table_entries = 160;

constexpr uint32_t header_size_with(uint32_t entries) {
    return offsetof(D88Header, track_offsets) + entries * sizeof(uint32_t);
}

std::span<const uint32_t> table_of(const FloppyDrive& drive) {
    return std::span(drive.d88.track_offsets).first(drive.d88_tracks);
}

// Some tools leave the disk's size at 0, or do not keep it up to date. The file's own size then stands in.
bool is_disk_size_false(const FloppyDrive& drive, uint32_t file_size) {
    return drive.d88.disk_size < d88_header_size(drive) || std::ranges::any_of(table_of(drive), [&](uint32_t offset) {
               return offset > drive.d88.disk_size && offset < file_size;
           });
}

bool d88_check_sector_mode(const FloppyDrive& drive, const D88Sector& sector) {
    return (drive.d88.is_three_mode() ? sector.header.mode_144 : 0) == fdc.mode_144[fdc.unit];
}

bool recording_matches(const D88Sector& sector) {
    return fdc.mf == fdc_recording::any || ((sector.header.recording ^ fdc.mf) & d88_fm);
}

D88Track* load_track_at(FloppyDrive& drive, uint8_t cylinder) {
    return d88_check_media(drive) == 0 ? d88_load_track(drive, d88_track_index(drive, cylinder)) : nullptr;
}

// The first sector with the controller's ID on the track under the head.
const D88Sector* find_on_track(const FloppyDrive& drive, const D88Track& track) {
    for (const D88Sector& sector : track.sectors()) {
        if (sector.data_offset + sector_bytes(fdc.id.n) > d88_max_track_bytes) break;
        if (sector.header.id == fdc.id && d88_check_sector_mode(drive, sector)) return &sector;
    }
    return nullptr;
}

enum class Recording { must_match, ignored };

// A sector's status and its cached data, of which the controller moves no more than the ID's size.
struct FoundSector {
    bool found = false;
    FloppyMediaStatus status;
    std::span<uint8_t> data{};
    D88Track* track = nullptr;
    D88Sector* sector = nullptr;  // of that track
};

FoundSector d88_find_sector(FloppyDrive& drive, Recording recording) {
    D88Track* track = load_track_at(drive, fdc.cylinder());
    if (!track) return {.status = floppy_status::no_track};

    const D88Sector* sector = find_on_track(drive, *track);
    if (!sector || (recording == Recording::must_match && !recording_matches(*sector))) {
        return {.status = floppy_status::no_sector};
    }
    const uint32_t size = std::min<uint32_t>(sector->header.data_size, sector_bytes(fdc.id.n));
    D88Sector& cached = track->sector_slots[sector - track->sectors().data()];
    return {true, sector->header.status, std::span(track->bytes).subspan(sector->data_offset, size), track, &cached};
}

// A sector written anew has a good CRC, whatever the disk that was copied had there.
void clear_status(D88Track& track, D88Sector& sector) {
    sector.header.status = floppy_status::ok;
    track.bytes[sector.data_offset - sizeof sector.header + offsetof(D88SectorHeader, status)] = floppy_status::ok;
}

}  // namespace

int d88_open(FloppyDrive& drive) {
    if (d88_reload_header(drive) != 0) return 1;
    drive.layout = FloppyLayout::d88;
    if (drive.d88.protection & write_protected) drive.is_protected = true;
    return 0;
}

void d88_eject(FloppyDrive& drive) {
    if (d88_format_busy(drive)) d88_format_cancel();
    d88_release_cache(drive);
    drive = {};
}

int d88_check_media(FloppyDrive& drive) {
    const Density density = drive.d88.density() == Density::double_sided ? Density::double_track : drive.d88.density();
    return density == fdc.density && (drive.d88.is_three_mode() || !fdc.is_144()) ? 0 : 1;
}

int d88_seek(FloppyDrive& drive) { return load_track_at(drive, fdc.ncn) ? 0 : 1; }
int d88_check_id(FloppyDrive& drive) { return d88_find_sector(drive, Recording::ignored).found ? 0 : 1; }

int d88_read_id(FloppyDrive& drive) {
    const D88Track* track = load_track_at(drive, fdc.cylinder());
    if (!track) return fdd_fail(floppy_status::no_track);

    // An index left by a longer track names no sector of this one, and the head is then at its start.
    const std::span<const D88Sector> sectors = track->sectors();
    const size_t first = fdc.read_id_index < sectors.size() ? fdc.read_id_index : 0;
    for (size_t i = first; i < sectors.size() && d88_check_sector_mode(drive, sectors[i]); ++i) {
        fdc.id = sectors[i].header.id;
        fdc.read_id_index = static_cast<uint8_t>((i + 1) % sectors.size());
        if (recording_matches(sectors[i])) return fdd_succeed();
    }
    fdc.read_id_index = 0;
    return fdd_fail(floppy_status::no_track);
}

int d88_read_sector(FloppyDrive& drive) {
    const FoundSector sector = d88_find_sector(drive, Recording::must_match);
    if (!sector.found) return fdd_fail(sector.status);

    std::ranges::fill(fdc.sector().subspan(sector.data.size()), 0);
    std::ranges::copy(sector.data, fdc.buffer.begin());
    fdc.data_left = sector_bytes(fdc.id.n);
    fdd_media_status = sector.status;
    return 0;
}

int d88_write_sector(FloppyDrive& drive) {
    const FoundSector sector = d88_find_sector(drive, Recording::ignored);
    if (!sector.found) return fdd_fail(sector.status);
    if (drive.is_protected || d88_prepare_write() != 0) return fdd_fail(floppy_status::not_writable);

    std::ranges::copy(fdc.sector().first(sector.data.size()), sector.data.begin());
    clear_status(*sector.track, *sector.sector);
    return fdd_succeed();
}

// ---- The track table

int d88_read_header(FloppyDrive& drive, HostFileHandle file) {
    // A format would also cut a longer file to the size that it was given.
    D88Header header;
    const std::optional<uint32_t> file_size = image_file_size(file);
    if (!file_size || !hostfile_read_at(file, 0, bytes_of(header))) return 1;

    drive.d88 = header;
    drive.d88_tracks = short_table_entries;
    if (std::ranges::count(table_of(drive), header_size_with(short_table_entries)) == 0) {
        drive.d88_tracks = header.track_offsets.size();
    }
    if (is_disk_size_false(drive, *file_size)) drive.d88.disk_size = *file_size;
    return 0;
}

int d88_reload_header(FloppyDrive& drive) { return d88_read_header(drive, drive.file); }

uint32_t d88_header_size(const FloppyDrive& drive) { return header_size_with(drive.d88_tracks); }

uint32_t d88_track_index(const FloppyDrive& drive, uint8_t cylinder) {
    // A 2D disk's tracks are twice as wide as the drive's steps.
    if (drive.d88.density() == Density::double_sided) {
        if (cylinder % 2 != 0) return d88_no_track;
        cylinder /= 2;
    }
    const uint32_t index = cylinder * 2U + fdc.head;
    return index < drive.d88_tracks ? index : d88_no_track;
}

uint32_t d88_track_offset(const FloppyDrive& drive, uint32_t index) {
    const uint32_t offset = index < drive.d88_tracks ? drive.d88.track_offsets[index] : 0;
    return offset >= d88_header_size(drive) && offset < drive.d88.disk_size ? offset : 0;
}

uint32_t d88_track_end(const FloppyDrive& drive, uint32_t offset) {
    uint32_t end = drive.d88.disk_size;
    for (const uint32_t other : table_of(drive)) {
        if (other > offset) end = std::min(end, other);
    }
    return end;
}

}  // namespace ovx
