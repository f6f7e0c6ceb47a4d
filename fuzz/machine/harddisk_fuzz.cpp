// Hard-disk and CD images and cue sheets in every state of repair, which are then read, written and formatted.
//
// What was written must read back, also after the image has been opened anew. No write may touch the header or lengthen
// the file beyond the last sector, and a refused image or a CD must not change at all.
#include <fstream>
#include <map>

#include "disk/cdimage.h"
#include "disk/sxsi.h"
#include "support/damaged_file.h"
#include "support/disk_images.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

constexpr int max_steps = 16;
constexpr uint32_t largest_formatted_track = 0x8000;  // longer ones only take time
constexpr uint32_t cd_sectors = 20;
constexpr uint8_t format_fill = 0xE5;

enum class Step : uint8_t { write, format, read, read_raw, close_file, count };

// ---- The images

struct Sample {
    const char* name;
    SxsiDeviceType type;
    Bytes head;
    uint32_t size;
    uint32_t fields;  // where the bytes that matter begin
};

Sample hard_disk(const char* name, Bytes file, uint32_t header_size, uint32_t fields) {
    const auto size = static_cast<uint32_t>(file.size());
    file.resize(header_size);
    return {name, SxsiDeviceType::hard_disk, file, size, fields};
}

// Empty but for the primary volume descriptor.
Sample cd(const char* name, uint32_t sector_size, uint32_t data_offset) {
    const uint32_t descriptor = 16 * sector_size + data_offset;
    Bytes file(descriptor + 256);
    std::ranges::copy(to_bytes("\1CD001\1"), &file[descriptor]);
    store_le<uint16_t>(&file[descriptor + 128], cd_user_sector_size);
    return {name, SxsiDeviceType::cdrom, file, cd_sectors * sector_size, descriptor};
}

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = {
        hard_disk("a.thd", thd_image({}), thd_header_size, 0),
        hard_disk("a.nhd", nhd_image({}), nhd_header_size, 0x110),
        hard_disk("a.hdi", hdi_image({}), 32, 0),
        cd("a.iso", cd_user_sector_size, 0),
        cd("a.bin", cd_raw_sector_size, 16),
    };
    return all;
}

Sample damaged_sample(FuzzInput& input) {
    Sample sample = input.pick(samples());
    for (int edits = input.byte() % 8; edits > 0; --edits) {
        damage_field(sample.head, (sample.fields + input.byte()) % sample.head.size(), input);
    }
    sample.size += input.dword();
    sample.head.resize(std::min<size_t>(sample.head.size(), sample.size));
    return sample;
}

Bytes first_bytes(const std::string& host_path, size_t count) {
    Bytes bytes(count);
    std::ifstream(host_path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
    return bytes;
}

// ---- Using one

// By sector: the bytes that it must begin with.
using Written = std::map<uint32_t, Bytes>;

void note(Written& written, const SxsiDevice& device, uint32_t sector, std::span<const uint8_t> bytes) {
    require(device.type == SxsiDeviceType::hard_disk);
    for (FuzzInput rest(bytes); !rest.empty(); ++sector) {
        const auto piece = rest.take(device.geometry.sector_size);
        Bytes& known = written[sector];
        known.resize(std::max(known.size(), piece.size()));
        std::ranges::copy(piece, known.begin());
    }
}

void verify(const Written& written) {
    for (const auto& [sector, bytes] : written) {
        Bytes found(bytes.size());
        require(sxsi_read(0, sector, found) == sxsi_status::ok && found == bytes);
    }
}

void take_step(SxsiDevice& device, Written& written, FuzzInput& input) {
    const SxsiGeometry& disk = device.geometry;
    const uint8_t how = input.byte();
    const uint32_t sector = (how & 0x80 ? disk.total_sectors : 0) + input.dword();
    const uint32_t size = input.word() % std::min(4U * disk.sector_size + 2, 0x2000U);
    const uint32_t track_size = disk.sectors * disk.sector_size;
    Bytes bytes = disk_pattern(size, sector + static_cast<uint32_t>(written.size()));
    std::array<uint8_t, cd_raw_sector_size> raw;

    switch (static_cast<Step>(how % 0x80 % static_cast<uint8_t>(Step::count))) {
        case Step::write:
            if (sxsi_write(0, sector, bytes) == sxsi_status::ok) note(written, device, sector, bytes);
            break;
        case Step::format:
            if (track_size <= largest_formatted_track && sxsi_format(0, sector) == sxsi_status::ok) {
                note(written, device, sector, Bytes(track_size, format_fill));
            }
            break;
        case Step::read: sxsi_read(0, sector, bytes); break;
        case Step::read_raw: cdimage_read_raw(device, sector, raw); break;
        default: sxsi_close_files(); break;
    }
}

// Returns how long the file may have become.
uint64_t use(const std::string& path, FuzzInput& input) {
    SxsiDevice& device = *sxsi_get_device(0);
    Written written;
    for (int steps = 0; steps < max_steps && !input.empty(); ++steps) take_step(device, written, input);
    verify(written);
    require(sxsi_open_image(0, path.c_str()) == 0);
    verify(written);

    const SxsiGeometry& disk = device.geometry;
    if (device.type == SxsiDeviceType::hard_disk) {
        return disk.header_size + uint64_t{disk.total_sectors} * disk.sector_size;
    }
    const auto tracks = cdimage_get_tracks(device);
    require(tracks.size() >= 2 && tracks.size() <= 100 && tracks.back().start == disk.total_sectors);
    return 0;
}

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    constexpr auto step = [](Step s, uint8_t from_end = 0) {
        return static_cast<uint8_t>(static_cast<int>(s) | from_end);
    };
    // clang-format off
    const Bytes steps = {step(Step::write), 3, 0, 0, 0, 0, 2,
                         step(Step::format), 17, 0, 0, 0, 0, 0,
                         step(Step::close_file), 0, 0, 0, 0, 0, 0,
                         step(Step::write, 0x80), 0xFF, 0xFF, 0xFF, 0xFF, 0, 1,
                         step(Step::read), 16, 0, 0, 0, 0, 9,
                         step(Step::read_raw), 16, 0, 0, 0, 0, 0};
    // clang-format on
    std::vector<Bytes> seeds;
    for (uint8_t sample = 0; sample < std::ssize(samples()); ++sample) {
        const std::string sheet = std::string("FILE \"") + samples()[sample].name +
                                  "\" BINARY\r\n TRACK 01 MODE1/2352\r\n INDEX 01 00:00:00\r\n"
                                  " TRACK 02 AUDIO\r\n INDEX 01 01:02:03\r\n";
        for (const std::string& text : {std::string(), sheet}) {
            // One edit, which adds nothing, and the right size.
            Bytes seed = {sample, 1, 8, 7, 0, 0, 0, 0, 0, 0, 0, 0, low_byte(text.size()), high_byte(text.size())};
            seed.insert(seed.end(), text.begin(), text.end());
            seed.insert(seed.end(), steps.begin(), steps.end());
            seeds.push_back(seed);
        }
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    static const TestMachine machine;
    const TempFolder& folder = machine.folder();
    FuzzInput input(bytes);
    const Sample sample = damaged_sample(input);
    const std::string file = folder.host_path(sample.name);
    std::string path = write_sparse(folder, sample.name, sample.head, sample.size);

    // A sheet's file is only ever opened for reading. Even so, the sheet is given no way out of the folder.
    const auto text = input.take(input.word());
    std::string sheet(text.begin(), text.end());
    for (size_t at = 0; (at = sheet.find("..")) != std::string::npos;) sheet[at] = '_';
    if (!sheet.empty()) path = folder.write("a.cue", sheet);

    cpu.remaining_clocks = 0;
    sxsi_set_type(0, sheet.empty() ? sample.type : SxsiDeviceType::cdrom);
    const uint64_t end_of_disk = sxsi_open_image(0, path.c_str()) == 0 ? use(path, input) : 0;
    sxsi_reset_all();

    const uint64_t size = std::filesystem::file_size(file);
    require(size >= sample.size && size <= std::max<uint64_t>(sample.size, end_of_disk));
    require(first_bytes(file, sample.head.size()) == sample.head);
    std::filesystem::remove(file);
}

}  // namespace ovx
