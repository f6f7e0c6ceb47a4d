// Formatting a D88 track. The track is built in memory and then put into the file, where a longer one has to push all
// later tracks up.
//
// Moving them in place would ruin the disk if the program were killed half-way. So they are first parked behind the end
// of the file, and the header only ever points at a complete copy:
//
//   before   | head | old | tail |
//   parked   | head | old | .... | room | tail |
//   after    | head | new track | tail |
//
// All new space is claimed before any old byte changes, so a full disk leaves the image as it was.
#include <algorithm>

#include "common/bytes.h"
#include "disk/d88.h"
#include "disk/d88_cache.h"

namespace ovx {
namespace {

constexpr uint8_t formattable_cylinders = 82;

// A real track holds less than this. Sectors beyond it would overwrite the first ones; here they are left out.
constexpr uint32_t track_capacity = 10600;

struct D88FormatState {
    const FloppyDrive* drive;  // null while no format is under way
    uint32_t index;
    uint8_t sectors_received, sectors_stored;
    uint32_t size;
    std::array<uint8_t, track_capacity> bytes;
};

D88FormatState format;

void store_sector(const FloppyDrive& drive, SectorId id) {
    const uint32_t data_size = sector_bytes(fdc.id.n);
    const uint32_t end = format.size + sizeof(D88SectorHeader) + data_size;
    if (end >= track_capacity) return;

    D88SectorHeader header{};
    header.id = id;
    header.recording = fdc.mf == fdc_recording::fm ? d88_fm : 0;
    header.mode_144 = drive.d88.is_three_mode() && fdc.is_144();
    header.data_size = static_cast<uint16_t>(data_size);
    store_le<D88SectorHeader>(&format.bytes[format.size], header);
    std::fill_n(&format.bytes[end - data_size], data_size, fdc.fill);
    format.size = end;
    ++format.sectors_stored;
}

// A track without sectors is one empty header, which keeps it apart from the track that follows.
std::span<const uint8_t> finish_track() {
    for (uint32_t offset = 0; offset < format.size;) {
        auto header = load_le<D88SectorHeader>(&format.bytes[offset]);
        header.sectors_in_track = format.sectors_stored;
        store_le<D88SectorHeader>(&format.bytes[offset], header);
        offset += sizeof header + header.data_size;
    }
    return std::span(format.bytes).first(std::max<size_t>(format.size, sizeof(D88SectorHeader)));
}

// Makes the table say no more than the file holds, so that room made in it cannot bring a dead entry to life.
void trim_table(FloppyDrive& drive, uint32_t file_size) {
    drive.d88.disk_size = std::min(drive.d88.disk_size, file_size);
    for (uint32_t i = 0; i < drive.d88_tracks; ++i) drive.d88.track_offsets[i] = d88_track_offset(drive, i);
}

// The bytes of the file that the new track may replace.
struct Slot {
    uint32_t start, end;
};

// A track with no bytes of its own, because it has none or shares them, goes after the nearest one that has.
Slot find_slot(const FloppyDrive& drive, uint32_t index) {
    const std::span table = std::span(drive.d88.track_offsets).first(drive.d88_tracks);
    if (table[index] != 0 && std::ranges::count(table, table[index]) == 1) {
        return {table[index], d88_track_end(drive, table[index])};
    }
    while (index > 0 && table[index] == 0) --index;
    const uint32_t position = table[index] != 0 ? d88_track_end(drive, table[index]) : d88_header_size(drive);
    return {position, position};
}

// The header with everything from `position` on lying `distance` bytes further.
D88Header shifted(const FloppyDrive& drive, uint32_t position, uint32_t distance) {
    D88Header header = drive.d88;
    for (uint32_t& offset : std::span(header.track_offsets).first(drive.d88_tracks)) {
        if (offset >= position) offset += distance;
    }
    header.disk_size += distance;
    return header;
}

// The data must be on the medium before the header that points at it, and the header before the old data goes.
bool switch_header(FloppyDrive& drive, HostFileHandle file, const D88Header& header) {
    if (hostfile_flush(file) != 0 || !hostfile_write_at(file, 0, bytes_of(header).first(d88_header_size(drive)))) {
        return false;
    }
    drive.d88 = header;
    return hostfile_flush(file) == 0;
}

// The two places do not overlap.
bool d88_move_tail(HostFileHandle file, uint32_t from, uint32_t to, uint32_t size) {
    std::array<uint8_t, 0x4000> buffer;
    for (uint32_t done = 0; done < size; done += buffer.size()) {
        const std::span block = std::span(buffer).first(std::min<size_t>(buffer.size(), size - done));
        if (!hostfile_read_at(file, from + done, block) || !hostfile_write_at(file, to + done, block)) return false;
    }
    return true;
}

void cut_file(HostFileHandle file, uint32_t size) {
    if (hostfile_seek(file, size) == size) hostfile_write(file, {});
}

bool write_track(FloppyDrive& drive, HostFileHandle file, uint32_t index, std::span<const uint8_t> track) {
    const uint32_t file_size = hostfile_get_size(file);
    trim_table(drive, file_size);

    const Slot slot = find_slot(drive, index);
    const auto growth = static_cast<uint32_t>(track.size() - std::min<size_t>(track.size(), slot.end - slot.start));
    const uint32_t tail_size = growth != 0 ? file_size - slot.end : 0;
    if (uint64_t{file_size} + growth + tail_size >= seek_failed) return false;
    const uint32_t new_size = file_size + growth;

    D88Header final_header = shifted(drive, slot.end, growth);
    final_header.track_offsets[index] = slot.start;

    if (growth != 0 && !(hostfile_write_at(file, file_size, track.last(growth)) &&
                         d88_move_tail(file, slot.end, new_size, tail_size))) {
        cut_file(file, file_size);
        return false;
    }
    if (tail_size != 0 && !(switch_header(drive, file, shifted(drive, slot.end, new_size - slot.end)) &&
                            d88_move_tail(file, new_size, slot.end + growth, tail_size))) {
        return false;
    }
    if (!hostfile_write_at(file, slot.start, track) || !switch_header(drive, file, final_header)) return false;
    if (tail_size != 0) cut_file(file, new_size);
    return true;
}

}  // namespace

int d88_format_begin(FloppyDrive& drive) {
    format = {};
    if (drive.is_protected) return fdd_fail(floppy_status::not_writable);
    format.index = d88_track_index(drive, fdc.cylinder());
    if (fdc.cylinder() >= formattable_cylinders || format.index == d88_no_track || d88_flush_track() != 0) {
        return fdd_fail(floppy_status::no_track);
    }
    format.drive = &drive;
    return fdd_succeed();
}

int d88_format_sector(FloppyDrive& drive, SectorId id) {
    if (!d88_format_busy(drive)) return fdd_fail(floppy_status::no_track);
    store_sector(drive, id);
    return ++format.sectors_received == fdc.sc ? d88_format_commit(drive) : fdd_succeed();
}

int d88_format_commit(FloppyDrive& drive) {
    if (!d88_format_busy(drive)) return fdd_fail(floppy_status::no_track);
    format.drive = nullptr;

    // A track cached since the format began is about to move.
    if (d88_flush_track() != 0) return fdd_fail(floppy_status::no_track);

    const HostFileHandle file = fdd_writable_file(drive);
    if (file == HostFileHandle::invalid) return fdd_fail(floppy_status::not_writable);
    const bool written = d88_read_header(drive, file) == 0 && format.index < drive.d88_tracks &&
                         write_track(drive, file, format.index, finish_track());
    fdd_note_write(drive);
    return written ? fdd_succeed() : fdd_fail(floppy_status::not_writable);
}

bool d88_format_busy(const FloppyDrive& drive) { return format.drive == &drive; }
void d88_format_cancel() { format.drive = nullptr; }

}  // namespace ovx
