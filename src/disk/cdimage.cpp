/*
 * Opens a CD image and serves its sectors through the device's operations table. Opening either
 * turns a cue sheet into a track list or starts with an empty one, and both ways end in
 * cdimage_attach, which probes the sector layout, picks the matching read function and hangs a
 * CdImageBlock on the device. Later calls work from that block: closing shuts only its file, so
 * that reopening can use the stored path, and destroying frees the block.
 */
#include "disk/cdimage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/sjis.h"
#include "common/textfile.h"
#include "disk/image_file.h"

namespace ovx {

struct CdImageBlock {
    HostPath data_path;
    ScopedFile file;
    // Distance between sectors in the file, 2048 or 2352. Ordinary reads deliver 2048 bytes of
    // each either way.
    uint32_t sector_size;
    std::vector<CdTrack> tracks;
};

namespace {

constexpr uint32_t raw_header_size = 16;  // sync and address, before the user data
// Limits the entries taken from a sheet. The lead-out is added afterwards, so the list holds 100
// at the most.
constexpr size_t max_tracks = 99;

// Whether the file, cut into such sectors, has a primary volume descriptor where ISO 9660 puts it.
bool is_iso9660(HostFileHandle file, uint32_t sector_size, uint32_t data_offset) {
    constexpr uint32_t descriptor_sector = 16, block_size_field = 128;
    constexpr std::array<uint8_t, 7> signature = {1, 'C', 'D', '0', '0', '1', 1};

    std::array<uint8_t, cd_user_sector_size> descriptor;
    // The descriptor is looked for at byte 16 * 2048 = 32768 of a file of user sectors, and at 16
    // * 2352 + 16 = 37648 of a raw one.
    return hostfile_get_size(file) % sector_size == 0 &&
           hostfile_read_at(file, descriptor_sector * sector_size + data_offset, descriptor) &&
           std::equal(signature.begin(), signature.end(), descriptor.begin()) &&
           load_le<uint16_t>(&descriptor[block_size_field]) == cd_user_sector_size;
}

bool cdimage_probe_2048(HostFileHandle file) { return is_iso9660(file, cd_user_sector_size, 0); }
bool cdimage_probe_2352(HostFileHandle file) { return is_iso9660(file, cd_raw_sector_size, raw_header_size); }

int cdimage_reopen(SxsiDevice& device) {
    device.cd->file = ScopedFile(hostfile_open_read(device.cd->data_path.data()));
    return device.cd->file.is_open() ? 0 : 1;
}

void cdimage_close(SxsiDevice& device) { device.cd->file.close(); }
void cdimage_destroy(SxsiDevice& device) { delete std::exchange(device.cd, nullptr); }

uint8_t cdimage_read_2048(SxsiDevice& device, uint32_t sector, std::span<uint8_t> buffer) {
    if (const uint8_t status = sxsi_begin_access(device, sector)) return status;
    // User sectors lie back to back, so one read serves a buffer that spans several of them.
    return sxsi_read_file(device.cd->file, sector * cd_user_sector_size, buffer);
}

uint8_t cdimage_read_2352(SxsiDevice& device, uint32_t sector, std::span<uint8_t> buffer) {
    uint8_t status = sxsi_begin_access(device, sector);
    // Headers separate the user data here, so each pass takes at most 2048 bytes from one sector.
    // A buffer of 5000 bytes at sector 10 gets 2048, 2048 and 904 bytes from sectors 10, 11 and
    // 12, the first from byte 10 * 2352 + 16 = 23536.
    for (; status == sxsi_status::ok && !buffer.empty(); ++sector) {
        // Checked before each piece: a transfer that runs past the end fails, with the sectors
        // before it already copied.
        if (sector == device.geometry.total_sectors) return sxsi_status::read_failed;
        const std::span piece = buffer.first(std::min<size_t>(buffer.size(), cd_user_sector_size));
        status = sxsi_read_file(device.cd->file, sector * cd_raw_sector_size + raw_header_size, piece);
        buffer = buffer.subspan(piece.size());
    }
    return status;
}

// One table per read function, so the layout is decided once, when the image is attached. The
// entries are positional.
template <auto read>
constexpr SxsiOperations operations = {cdimage_reopen,   read,          sxsi_null_write,
                                       sxsi_null_format, cdimage_close, cdimage_destroy};

// Without a list, the file is one data track.
int cdimage_attach(SxsiDevice& device, const HostPath& data_path, std::vector<CdTrack> tracks) {
    // Every check that can return 1 comes before the first assignment to the device, which is how
    // a failed open leaves it unchanged.
    ScopedFile file(hostfile_open_read(data_path.data()));
    const std::optional<uint32_t> file_size = file.is_open() ? image_file_size(file) : std::nullopt;
    if (!file_size) return 1;
    const bool is_raw = !cdimage_probe_2048(file);
    if (is_raw && !cdimage_probe_2352(file)) return 1;

    const uint32_t sector_size = is_raw ? cd_raw_sector_size : cd_user_sector_size;
    // Exact, since the probe accepts only whole sectors. The file size fits 32 bits, so the byte
    // offset of any sector below this count does too.
    const uint32_t total_sectors = *file_size / sector_size;
    if (tracks.empty()) tracks.push_back({CdTrackType::data, 1, 0});
    device.media_type = 0;
    for (const CdTrack& track : tracks) {
        device.media_type |= track.type == CdTrackType::data ? cd_media::data : cd_media::audio;
    }
    // Added after the loop above, because its audio type would otherwise mark a pure data disc as
    // having audio.
    tracks.push_back({CdTrackType::audio, cd_lead_out, total_sectors});

    device.operations = is_raw ? &operations<cdimage_read_2352> : &operations<cdimage_read_2048>;
    device.geometry = {0, total_sectors, 0, cd_user_sector_size, 1, 1};
    device.cd = new CdImageBlock{data_path, std::move(file), sector_size, std::move(tracks)};
    return 0;
}

// ---- Cue sheets

// From "mm:ss:ff". 0 for anything else.
uint32_t parse_position(std::string_view text) {
    constexpr uint32_t frames_per_second = 75, seconds_per_minute = 60;
    constexpr std::string_view shape = "00:00:00";
    const auto fits = [](char expected, char c) { return expected == ':' ? c == ':' : c >= '0' && c <= '9'; };
    if (!std::ranges::equal(shape, text.substr(0, shape.size()), fits)) return 0;

    const auto field = [&](size_t at) { return static_cast<uint32_t>((text[at] - '0') * 10 + text[at + 1] - '0'); };
    // "02:10:30" gives (2 * 60 + 10) * 75 + 30 = 9780.
    return (field(0) * seconds_per_minute + field(3)) * frames_per_second + field(6);
}

int cdimage_parse_cue(SxsiDevice& device, HostPath path) {
    const ScopedTextFile sheet = textfile_open_read(path.data());
    if (!sheet) return 1;
    hostfile_path_cut_file_name(path.data());

    HostPath data_path{};
    std::vector<CdTrack> tracks;
    // Carried from line to line: TRACK sets the number and type, and INDEX adds the start and
    // stores a copy.
    CdTrack track = {CdTrackType::data, 1, 0};
    std::array<char, 512> line;
    while (textfile_read_line(*sheet, line) == 0) {
        std::array<char*, 8> words;
        // The lines used here have at least three words, and this check is what makes words[0] to
        // words[2] valid below.
        if (sjis_split_args(line.data(), words) < 3) continue;
        if (sjis_equal_nocase(words[0], "FILE")) {
            hostfile_path_join(data_path, path.data(), words[1]);
        } else if (sjis_equal_nocase(words[0], "TRACK")) {
            track.number = static_cast<uint8_t>(sjis_parse_int(words[1]));
            if (sjis_equal_nocase(words[2], "MODE1/2352")) track.type = CdTrackType::data;
            if (sjis_equal_nocase(words[2], "AUDIO")) track.type = CdTrackType::audio;
        } else if (sjis_equal_nocase(words[0], "INDEX") && tracks.size() < max_tracks) {
            track.start = parse_position(words[2]);
            tracks.push_back(track);
        }
    }
    return cdimage_attach(device, data_path, std::move(tracks));
}

}  // namespace

int cdimage_open(SxsiDevice& device, const char* path) {
    HostPath copy{};
    if (!sjis_copy(copy, path)) return 1;
    return hostfile_path_has_extension(path, "cue") ? cdimage_parse_cue(device, copy)
                                                    : cdimage_attach(device, copy, {});
}

// The span points into the device's block and must not be used after cdimage_destroy.
std::span<const CdTrack> cdimage_get_tracks(const SxsiDevice& device) {
    return device.cd ? device.cd->tracks : std::span<const CdTrack>();
}

int cdimage_read_raw(SxsiDevice& device, uint32_t sector, std::span<uint8_t, cd_raw_sector_size> buffer) {
    // The order matters: the block and its layout are checked before the device is accessed. The
    // read starts at the sector's first byte, so the buffer gets the header too.
    const bool done = device.cd && device.cd->sector_size == cd_raw_sector_size &&
                      sxsi_begin_access(device, sector) == sxsi_status::ok &&
                      hostfile_read_at(device.cd->file, sector * cd_raw_sector_size, buffer);
    return done ? 0 : 1;
}

}  // namespace ovx
