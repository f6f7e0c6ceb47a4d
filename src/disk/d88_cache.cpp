/*
 * Keeps one track in a single static cache and moves it between file and memory. Loading another
 * track first writes back the held one, then reads the new one whole and indexes its sectors. A
 * caller that wants to alter the bytes calls d88_prepare_write first, which marks the track as
 * waiting; the write-back later clears the mark, or sets it to refused, and then further writes
 * fail until a retry succeeds.
 */
#include "disk/d88_cache.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/report.h"
#include "cpu/state.h"
#include "machine/config.h"

namespace ovx {
namespace {

enum class Changes : uint8_t { none, waiting, refused };

struct D88TrackCache {
    FloppyDrive* drive;  // null while the cache is empty
    uint32_t index;
    uint32_t file_offset, size;
    // Anything but none implies that `drive` is set; d88_write_back relies on this.
    Changes changes;
    uint32_t waiting_since;  // CPU clock
    D88Track track;

    std::span<uint8_t> bytes() { return std::span(track.bytes).first(size); }
};

D88TrackCache cache;

void index_sectors() {
    D88Track& track = cache.track;
    track.sector_count = 0;
    uint32_t offset = 0;
    for (D88Sector& sector : track.sector_slots) {
        // `offset` never exceeds the size here, because the check below leaves the loop first, so
        // the subtraction cannot wrap.
        if (cache.size - offset < sizeof sector.header) break;
        sector.header = load_le<D88SectorHeader>(&track.bytes[offset]);
        sector.data_offset = offset + sizeof sector.header;
        offset = sector.data_offset + sector.header.data_size;
        // Leaves before counting, so a slot may be filled but not counted. If the first header
        // says 9, the tenth pass stops with a count of 9; if it says 0, the track has no sectors.
        if (offset > cache.size || track.sector_count == track.sector_slots[0].header.sectors_in_track) break;
        ++track.sector_count;
    }
}

int d88_read_track(FloppyDrive& drive, uint32_t index) {
    const uint32_t offset = d88_track_offset(drive, index);
    // The flush must precede the assignments below, which overwrite the place that pending changes
    // belong to. It also empties the cache, so a failed read leaves no half-filled track that
    // looks held.
    if (offset == 0 || d88_flush_track() != 0) return 1;

    cache.file_offset = offset;
    cache.size = std::min(d88_track_end(drive, offset) - offset, d88_max_track_bytes);
    if (!hostfile_read_at(drive.file, offset, cache.bytes())) return 1;

    cache.drive = &drive;
    cache.index = index;
    index_sectors();
    return 0;
}

// Writing the track's last byte as it stands shows at little cost whether the file takes writes.
bool image_takes_writes() {
    const HostFileHandle file = fdd_writable_file(*cache.drive);
    if (file == HostFileHandle::invalid) return false;
    // Harmless only before the change is made, while the cached byte still equals the file's.
    const bool taken = hostfile_write_at(file, cache.file_offset + cache.size - 1, cache.bytes().last(1));
    fdd_note_write(*cache.drive);
    return taken;
}

// Another disk lies in the file now, and its tracks may be anywhere.
void forget_track() {
    if (cache.changes != Changes::none) {
        report_failure("%s has been changed or replaced: the last changes to track %u are lost",
                       cache.drive->path.data(), cache.index);
    }
    cache.drive = nullptr;
    cache.changes = Changes::none;
}

void start_waiting(Changes changes) {
    cache.changes = changes;
    cache.waiting_since = cpu.clock();
}

}  // namespace

D88Track* d88_load_track(FloppyDrive& drive, uint32_t index) {
    // A held track needs no file access, so it stays readable even while its changes are refused.
    const bool is_held = cache.drive == &drive && cache.index == index;
    return is_held || d88_read_track(drive, index) == 0 ? &cache.track : nullptr;
}

int d88_prepare_write() {
    if (cache.changes == Changes::waiting) return 0;
    // The write-back retries refused changes. It can also succeed by dropping a track whose file
    // was replaced, hence the check of `drive` after it.
    if (d88_write_back() != 0 || !cache.drive || !image_takes_writes()) return 1;
    start_waiting(Changes::waiting);
    return 0;
}

int d88_write_back() {
    if (cache.changes == Changes::none) return 0;
    if (fdd_image_file(*cache.drive) == ImageFile::changed) {
        forget_track();
        return 0;
    }
    const HostFileHandle file = fdd_writable_file(*cache.drive);
    const bool written = file != HostFileHandle::invalid && hostfile_write_at(file, cache.file_offset, cache.bytes()) &&
                         hostfile_flush(file) == 0;
    if (file != HostFileHandle::invalid) fdd_note_write(*cache.drive);
    if (!written) {
        // Restarts the clock, so d88_age_cache tries again after half a second and not every
        // frame.
        start_waiting(Changes::refused);
        return 1;
    }
    cache.changes = Changes::none;
    return 0;
}

int d88_flush_track() {
    if (d88_write_back() != 0) return 1;
    cache.drive = nullptr;
    return 0;
}

// Half a second from the first change, so that neither further writes nor a long frame stretch it beyond a second.
void d88_age_cache() {
    if (cpu.clock() - cache.waiting_since >= config.cpu_clock / 2) d88_write_back();
}

void d88_release_cache(const FloppyDrive& drive) {
    // A track dropped because its file changed counts as flushed and has been reported already, so
    // no loss is reported twice.
    if (cache.drive != &drive || d88_flush_track() == 0) return;
    report_failure("cannot write %s: the last changes to track %u are lost", drive.path.data(), cache.index);
    cache.drive = nullptr;
    cache.changes = Changes::none;
}

}  // namespace ovx
