/*
 * Builds disk image files in memory and takes D88 files apart again. The plain formats put the
 * contents behind a header of fixed size and then fill that header in. D88 goes through a list of
 * tracks, which d88_tracks cuts from the contents, d88_file writes out and parse_d88 reads back.
 * The two with_ functions rearrange a finished D88 file and keep its table in step with the data.
 */
#include "support/disk_images.h"

#include <algorithm>
#include <bit>
#include <random>

namespace ovx {
namespace {

// The table reaches to the end of the header: 32 + 164 * 4 = 688.
constexpr size_t d88_header_size = 688, d88_table = 32, d88_table_entries = 164, d88_sector_header_size = 16;

// Little-endian and in place: 0x1234 with width 2 becomes 34 12. The bytes must exist already, and
// bits beyond the width are dropped.
void put(Bytes& bytes, size_t offset, size_t width, size_t value) {
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> 8 * i);
}

size_t get(const Bytes& bytes, size_t offset, size_t width) {
    size_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= size_t{bytes[offset + i]} << 8 * i;
    return value;
}

// Each sector header repeats its track's sector count at +4, so the first one tells how many to
// walk. Eight sectors of 1024 bytes give 8 * (16 + 1024) = 8320.
size_t d88_track_size(const Bytes& file, size_t offset) {
    size_t end = offset;
    for (size_t sector = get(file, offset + 4, 2); sector > 0; --sector) {
        end += d88_sector_header_size + get(file, end + 14, 2);
    }
    return end - offset;
}

Bytes after_blank_header(size_t header_size, std::span<const uint8_t> contents, size_t disk_size) {
    Bytes file(header_size + disk_size);
    // Contents longer than the disk are cut off.
    std::ranges::copy(contents.first(std::min(contents.size(), disk_size)), file.data() + header_size);
    return file;
}

// FDI and HDI files share their header.
Bytes with_geometry_header(std::span<const uint8_t> contents, const HardDiskShape& shape, uint32_t type) {
    Bytes file = after_blank_header(hdi_header_size, contents, shape.size());
    size_t offset = 0;
    // Eight fields of 4 bytes take the first 32 bytes of the header. The U matters, since the
    // elements of such a list must share one type.
    for (uint32_t field :
         {0U, type, hdi_header_size, shape.size(), shape.sector_size, shape.sectors, shape.surfaces, shape.cylinders}) {
        put(file, offset, 4, field);
        offset += 4;
    }
    return file;
}

}  // namespace

Bytes headerless_image(std::span<const uint8_t> contents, const FloppyShape& shape) {
    return after_blank_header(0, contents, shape.size());
}

Bytes fdi_image(std::span<const uint8_t> contents, const FloppyShape& shape) {
    return with_geometry_header(contents, {shape.cylinders, 2, shape.sectors, shape.sector_size}, shape.fdi_type);
}

Bytes d88_image(std::span<const uint8_t> contents, const FloppyShape& shape) {
    return d88_file(d88_tracks(contents, shape), shape.d88_media);
}

D88TestTracks d88_tracks(std::span<const uint8_t> contents, const FloppyShape& shape) {
    // Filled up to the whole disk first, so the sector pointers below stay inside the buffer even
    // when `contents` is empty.
    const Bytes disk = headerless_image(contents, shape);
    D88TestTracks tracks(shape.cylinders * 2);
    for (uint32_t track = 0; track < tracks.size(); ++track) {
        for (uint32_t record = 1; record <= shape.sectors; ++record) {
            const uint8_t* data = &disk[shape.offset(track / 2, track % 2, record)];
            // `n` is the power of two by which the size exceeds 128: 1024 / 128 = 8 gives 3. The
            // low digit of the media byte decides mode_144, so 0x21 sets it and 0x20 does not.
            tracks[track].push_back({.c = static_cast<uint8_t>(track / 2),
                                     .h = static_cast<uint8_t>(track % 2),
                                     .r = static_cast<uint8_t>(record),
                                     .n = static_cast<uint8_t>(std::countr_zero(shape.sector_size / 128)),
                                     .data = Bytes(data, data + shape.sector_size),
                                     .mode_144 = (shape.d88_media & 0x0F) != 0});
        }
    }
    return tracks;
}

Bytes d88_file(const D88TestTracks& tracks, uint8_t media, bool write_protected) {
    Bytes file(d88_header_size);
    file[26] = write_protected ? 0x10 : 0;
    file[27] = media;
    for (size_t track = 0; track < tracks.size(); ++track) {
        // A track starts where the file ends so far: on a floppy_1250k at 688, then at 688 + 8320
        // = 9008. An empty track keeps offset 0, which parse_d88 skips.
        if (!tracks[track].empty()) put(file, d88_table + 4 * track, 4, file.size());
        for (const D88TestSector& sector : tracks[track]) {
            Bytes header = {sector.c, sector.h, sector.r, sector.n};
            header.resize(d88_sector_header_size);
            put(header, 4, 2, tracks[track].size());
            header[6] = sector.fm ? 0x40 : 0;
            header[8] = sector.status;
            header[13] = sector.mode_144;
            put(header, 14, 2, sector.data.size());
            file.insert(file.end(), header.begin(), header.end());
            file.insert(file.end(), sector.data.begin(), sector.data.end());
        }
    }
    // Comes last, when every track has been appended.
    put(file, 28, 4, file.size());
    return file;
}

Bytes with_short_d88_table(Bytes file) {
    constexpr size_t saved = 16, end_of_table = d88_header_size - saved;
    file.erase(file.begin() + end_of_table, file.begin() + d88_header_size);
    // Starts at 28 to correct the file size along with the table, so a first track at 688 moves to
    // 672. Zero marks an unformatted track and must stay zero. The four entries cut off have to be
    // unused, as they are with 80 cylinders or fewer.
    for (size_t at = 28; at < end_of_table; at += 4) {
        if (get(file, at, 4) != 0) put(file, at, 4, get(file, at, 4) - saved);
    }
    return file;
}

Bytes with_d88_tracks_swapped(Bytes file, uint32_t first, uint32_t second) {
    const size_t first_entry = d88_table + 4 * first, second_entry = d88_table + 4 * second;
    const size_t first_offset = get(file, first_entry, 4), second_offset = get(file, second_entry, 4);
    // One length serves both tracks, so they must be formatted and equally long. Each table entry
    // then follows its data, and parse_d88 returns the same tracks as before.
    const size_t size = d88_track_size(file, first_offset);
    std::swap_ranges(file.begin() + first_offset, file.begin() + first_offset + size, file.begin() + second_offset);
    put(file, first_entry, 4, second_offset);
    put(file, second_entry, 4, first_offset);
    return file;
}

D88TestTracks parse_d88(const Bytes& file) {
    if (file.size() < d88_header_size) return {};
    const size_t disk_size = get(file, 28, 4);
    if (disk_size > file.size()) return {};

    D88TestTracks tracks;
    for (size_t track = 0; track < d88_table_entries; ++track) {
        size_t at = get(file, d88_table + 4 * track, 4);
        if (at == 0) continue;
        // The first test keeps the unsigned subtraction from wrapping, and the second makes the
        // sector count at +4 readable.
        if (at > disk_size || disk_size - at < d88_sector_header_size) return {};
        // Done only for formatted tracks, so skipped ones in between become empty and none follow
        // the last.
        tracks.resize(track + 1);
        for (size_t left = get(file, at + 4, 2); left > 0; --left) {
            const size_t data = at + d88_sector_header_size;
            // The header must lie within the disk before its size field at +14 is read, so the
            // order of the two tests matters.
            if (data > disk_size || data + get(file, at + 14, 2) > disk_size) return {};
            const size_t end = data + get(file, at + 14, 2);
            tracks[track].push_back({file[at], file[at + 1], file[at + 2], file[at + 3],
                                     Bytes(file.data() + data, file.data() + end), file[at + 6] != 0, file[at + 8],
                                     file[at + 13] != 0});
            at = end;
        }
    }
    return tracks;
}

Bytes d88_contents(const Bytes& file) {
    Bytes contents;
    // Goes by the table and not by place in the file, so swapped tracks give the same contents.
    for (const auto& track : parse_d88(file)) {
        for (const D88TestSector& sector : track) {
            contents.insert(contents.end(), sector.data.begin(), sector.data.end());
        }
    }
    return contents;
}

Bytes thd_image(std::span<const uint8_t> contents, uint32_t cylinders) {
    Bytes file = after_blank_header(thd_header_size, contents, HardDiskShape{cylinders, 8, 33, 256}.size());
    put(file, 0, 2, cylinders);
    return file;
}

Bytes nhd_image(std::span<const uint8_t> contents, const HardDiskShape& shape) {
    Bytes file = after_blank_header(nhd_header_size, contents, shape.size());
    std::ranges::copy(to_bytes("T98HDDIMAGE.R0"), file.begin());
    put(file, 0x110, 4, nhd_header_size);
    put(file, 0x114, 4, shape.cylinders);
    put(file, 0x118, 2, shape.surfaces);
    put(file, 0x11A, 2, shape.sectors);
    put(file, 0x11C, 2, shape.sector_size);
    return file;
}

Bytes hdi_image(std::span<const uint8_t> contents, const HardDiskShape& shape) {
    return with_geometry_header(contents, shape, 0);
}

Bytes disk_pattern(uint32_t size, uint32_t seed) {
    // The standard fixes this generator's sequence, so a seed gives the same bytes with every
    // library. Seeds 0 and 1 give the same pattern.
    std::minstd_rand random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() >> 8);
    return bytes;
}

}  // namespace ovx
