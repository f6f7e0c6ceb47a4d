// Hard disks and CD-ROMs, and the writers of new ones.
#include "disk/sxsi.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <iconv.h>

#include "common/bytes.h"
#include "disk/cdimage.h"
#include "disk/diskmedia.h"
#include "disk/newdisk.h"
#include "pccore/pccore.h"
#include "support/disk_images.h"
#include "support/file_size_limit.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

namespace fs = std::filesystem;

// Empty when the system cannot convert.
std::string utf8_from_euc(std::string euc) {
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    const iconv_t converter = iconv_open("UTF-8", "EUC-JP");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    // Twice the input is enough: a two-byte EUC character becomes at most three bytes of UTF-8,
    // and ASCII stays one.
    std::string utf8(euc.size() * 2, '\0');
    char *in = euc.data(), *out = utf8.data();
    size_t in_left = euc.size(), out_left = utf8.size();
    const bool converted = iconv(converter, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1);
    iconv_close(converter);
    // iconv lowers out_left by what it has written, so this cuts off the unused tail.
    utf8.resize(utf8.size() - out_left);
    return converted ? utf8 : std::string{};
}

// Each test gets a fresh machine. The members are initialised in the order they are declared, so
// machine has to stay first: folder and device refer to things that exist only once it does.
struct Sxsi : testing::Test {
    static int open(const std::string& path, SxsiDeviceType type = SxsiDeviceType::hard_disk) {
        // The type goes first, because the open call itself takes only a drive and a path.
        sxsi_set_type(0, type);
        return sxsi_open_image(0, path.c_str());
    }

    // No bytes after a failure.
    static Bytes read(uint32_t sector, uint32_t size) {
        Bytes data(size);
        // Reads name the drive as 0x80 while the writes below use 0. Both reach the image opened
        // in drive 0.
        return sxsi_read(0x80, sector, data) == sxsi_status::ok ? data : Bytes();
    }

    TestMachine machine;
    const TempFolder& folder = machine.folder();
    const SxsiDevice& device = *sxsi_get_device(0);
};

TEST_F(Sxsi, HardDiskWritesLandInTheirSectorsAndNeverPastTheLast) {
    // A shape lists cylinders, surfaces, sectors per track and bytes per sector. The THD builder
    // takes only the cylinders, so the other three figures must be those it assumes.
    const struct {
        const char* name;
        HardDiskShape shape;
        Bytes (*image)(std::span<const uint8_t>, const HardDiskShape&);
    } cases[] = {
        {"a.THD", {3, 8, 33, 256}, [](auto contents, auto& shape) { return thd_image(contents, shape.cylinders); }},
        {"a.nhd", {5, 3, 17, 512}, nhd_image},
        {"a.hdi", {5, 2, 9, 1024}, hdi_image},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes contents = disk_pattern(c.shape.size());
        ASSERT_EQ(open(folder.write(c.name, c.image(contents, c.shape))), 0);
        const uint32_t size = c.shape.sector_size, total = c.shape.size() / size;
        EXPECT_EQ(device.geometry.total_sectors, total);

        const int32_t clocks = cpu.remaining_clocks;
        EXPECT_EQ(read(7, 2 * size), Bytes(&contents[7 * size], &contents[9 * size]));
        // The guest is charged one clock for each byte read: two sectors of 256 bytes take 512
        // clocks.
        EXPECT_EQ(clocks - cpu.remaining_clocks, 2 * size);

        // With the files closed, the next access must open the image again by itself.
        sxsi_close_files();
        EXPECT_EQ(sxsi_write(0, total - 1, Bytes(size, 1)), sxsi_status::ok);
        std::fill_n(&contents[(total - 1) * size], size, 1);
        // The sector given is the first of the second track, and the format fills that whole track
        // with 0xE5. On the THD it covers sectors 33 to 65.
        EXPECT_EQ(sxsi_format(0, c.shape.sectors), sxsi_status::ok);
        std::fill_n(&contents[c.shape.sectors * size], c.shape.sectors * size, 0xE5);

        EXPECT_EQ(sxsi_write(0, 3, {}), sxsi_status::ok);
        // A single byte too many refuses the whole write. The file comparison below shows that not
        // even the part that fits was stored.
        EXPECT_EQ(sxsi_write(0, total - 1, Bytes(size + 1, 2)), sxsi_status::out_of_range);
        EXPECT_EQ(sxsi_write(0, total, Bytes(1)), sxsi_status::out_of_range);
        // Only two sectors are left from here, fewer than a track, so the format is refused as a
        // whole.
        EXPECT_EQ(sxsi_format(0, total - 2), sxsi_status::out_of_range);
        EXPECT_EQ(read(total - 1, 2 * size), Bytes());
        EXPECT_EQ(folder.read(c.name), c.image(contents, c.shape));
    }
}

TEST_F(Sxsi, HardDiskSaysWhenAWriteCannotReachTheFile) {
    const Bytes image = hdi_image(disk_pattern(10000)), sector(256, 1);
    const std::string path = folder.write("a.hdi", image), file = folder.host_path("a.hdi");
    open(path);
    // The limit lasts only until the lambda returns, so the steps after it can write files again.
    const auto write_to_full_disk = [&] {
        const FileSizeLimit limit(1000);
        return sxsi_write(0, 0, sector);
    };
    EXPECT_EQ(write_to_full_disk(), sxsi_status::write_failed);

    // Renaming a copy over the image leaves an already open handle on the old file. A write
    // through it would seem to succeed and be lost with that file, hence the failure expected
    // here.
    folder.write("copy.hdi", image);
    fs::rename(folder.host_path("copy.hdi"), file);
    EXPECT_EQ(sxsi_write(0, 0, sector), sxsi_status::write_failed) << "the open file has been replaced";

    // With no file under the name the drive is not ready, which differs from a file that is there
    // but cannot be written.
    fs::rename(file, file + ".away");
    EXPECT_EQ(sxsi_write(0, 0, sector), sxsi_status::not_ready);
    fs::rename(file + ".away", file);
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(sxsi_write(0, 0, sector), sxsi_status::write_failed);
    EXPECT_EQ(read(0, 256), disk_pattern(256));
    // After all five failed writes the image still holds its first contents.
    EXPECT_EQ(folder.read("a.hdi"), image);

    EXPECT_EQ(sxsi_write(0x20, 0, sector), sxsi_status::not_ready);
    EXPECT_EQ(sxsi_write(1, 0, sector), sxsi_status::not_ready);
}

TEST_F(Sxsi, JudgesAHardDiskByItsHeader) {
    // Stands in the media type column for an image that must not open.
    constexpr int refused = -1;
    // Among the limits, 512 * 128 * 128 * 511 bytes just fits in 32 bits, while 512 cylinders make
    // exactly 2^32. A header size of 0xFFFFFF00 overflows once the data is added. 0x10000
    // cylinders or bytes per sector would be 0 in 16 bits, as would 256 sectors or surfaces in 8.
    // A header size of 16 is less than the 32 bytes of fields.
    const struct {
        uint32_t header_size, sector_size, sectors, surfaces, cylinders;
        int media_type;
    } cases[] = {
        {4096, 256, 33, 8, 310, 3},       {4096, 256, 33, 8, 153, 15},         {4096, 512, 33, 8, 310, 15},
        {4096, 512, 128, 128, 511, 15},   {4096, 512, 128, 128, 512, refused}, {0xFFFFFF00, 256, 33, 4, 1, refused},
        {16, 256, 33, 4, 10, refused},    {4096, 0x10000, 1, 1, 1, refused},   {4096, 300, 33, 4, 10, refused},
        {4096, 256, 256, 4, 10, refused}, {4096, 256, 33, 256, 10, refused},   {4096, 256, 1, 1, 0x10000, refused},
        {4096, 256, 33, 4, 0, refused},   {4096, 0, 33, 4, 10, refused},
    };
    for (const auto& c : cases) {
        // The file consists of these 32 bytes alone, so the verdict rests on the header and not on
        // the data being there.
        const std::array<uint32_t, 8> header = {0,         0,          c.header_size, 0, c.sector_size,
                                                c.sectors, c.surfaces, c.cylinders};
        EXPECT_EQ(open(folder.write("a.hdi", bytes_of(header))) == 0 ? device.media_type : refused, c.media_type)
            << &c - cases;
    }
    // Zeros in place of a THD header, an HDI under an NHD name and an unknown extension are all
    // refused, and the drive is left without a path.
    EXPECT_EQ(open(folder.write("a.thd", Bytes(256))), 1);
    EXPECT_EQ(open(folder.write("a.nhd", hdi_image({}))), 1);
    EXPECT_EQ(open(folder.write("a.img", hdi_image({}))), 1);
    EXPECT_EQ(sxsi_get_path(0), nullptr);
}

TEST_F(Sxsi, ConfiguredHardDisksFillTheFirstDrivesAtReset) {
    const std::string first = folder.write("a.hdi", hdi_image({})), second = folder.write("b.nhd", nhd_image({}));
    diskmedia_set_hdd_image(0, first.c_str());
    diskmedia_set_hdd_image(1, second.c_str());
    EXPECT_EQ(settings_changed, 0x101);
    // Setting an image only records it; the drives are filled by the reset that follows.
    EXPECT_FALSE(sxsi_any_sasi());
    pccore_reset();
    EXPECT_STREQ(sxsi_get_path(1), second.c_str());

    diskmedia_set_hdd_image(0, folder.path("gone.hdi").c_str());
    pccore_reset();
    // The missing first image leaves no gap: the second one moves down to drive 0, and drive 1 has
    // no device.
    EXPECT_STREQ(sxsi_get_path(0), second.c_str());
    EXPECT_EQ(sxsi_get_type(1), SxsiDeviceType::none);
}

// ---- CD-ROM

// Each user sector between 16 bytes of header and 288 of error correction.
Bytes raw_sectors(const Bytes& iso) {
    Bytes raw(iso.size() / 2048 * 2352, 0xEC);
    // User sector 1, for example, goes to 2352 + 16 = 2368.
    for (size_t i = 0; i < iso.size() / 2048; ++i) std::copy_n(&iso[i * 2048], 2048, &raw[i * 2352 + 16]);
    return raw;
}

TEST_F(Sxsi, ReadsCdImagesAndTheirCueSheets) {
    const Bytes file = disk_pattern(5000);
    folder.write("files/DATA.BIN", file);
    // Without padding, the last sector of the image is the last one in use. The names are quoted
    // for the shell.
    const std::string make = "xorriso -as mkisofs -no-pad -o '" + folder.host_path("a.iso") + "' '" +
                             folder.host_path("files") + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Bytes iso = folder.read("a.iso");
    const auto total = static_cast<uint32_t>(iso.size() / 2048);
    // The file's place is searched for in the image. Files start on a sector boundary there, so
    // the division is exact.
    const auto file_sector =
        static_cast<uint32_t>((std::search(iso.begin(), iso.end(), file.begin(), file.end()) - iso.begin()) / 2048);
    const Bytes raw = raw_sectors(iso);
    folder.write("cd/raw disc.bin", raw);
    // The sheet mixes letter case, CRLF line ends, a quoted name with a space and a minute without
    // its leading zero. The name is given relative to the folder of the sheet.
    folder.write("cd/a.cue",
                 "FILE \"raw disc.bin\" BINARY\r\n  track 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
                 "  TRACK 02 AUDIO\r\n    INDEX 00 1:02:03\r\n    INDEX 01 01:02:03\r\n");

    // The sheet has to come last, because the track list and the raw sector checked after the loop
    // are those of the image still open.
    for (const char* name : {"a.iso", "cd/raw disc.bin", "cd/a.cue"}) {
        ASSERT_EQ(open(folder.path(name), SxsiDeviceType::cdrom), 0) << name;
        sxsi_close_files();
        // 5000 bytes are two sectors and a part of a third, so on raw images the read has to skip
        // the bytes between user sectors.
        EXPECT_EQ(read(file_sector, 5000), file) << name;
        EXPECT_EQ(read(total - 1, 2049), Bytes()) << name;
        EXPECT_EQ(sxsi_write(0, 0, file), sxsi_status::not_ready);
    }
    using enum CdTrackType;
    // Positions count frames, 75 to a second: 01:02:03 is 62 * 75 + 3 = 4653. Track 0xAA is the
    // lead-out, at the end of the disc.
    const CdTrack tracks[] = {{data, 1, 0}, {audio, 2, 0}, {audio, 2, 4653}, {audio, 0xAA, total}};
    EXPECT_TRUE(std::ranges::equal(cdimage_get_tracks(device), tracks));
    EXPECT_EQ(device.media_type, 0x30);
    std::array<uint8_t, 2352> sector;
    EXPECT_EQ(cdimage_read_raw(*sxsi_get_device(0), 16, sector), 0);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), &raw[16 * 2352]));

    // An unquoted file name must work too, and however many indexes follow, the list stops at 100
    // entries.
    std::string long_sheet = "FILE a.iso BINARY\n";
    for (int i = 0; i < 120; ++i) long_sheet += "INDEX 01 00:00:01\n";
    ASSERT_EQ(open(folder.write("long.cue", long_sheet), SxsiDeviceType::cdrom), 0);
    EXPECT_EQ(cdimage_get_tracks(device).size(), 100);

    // Again the low 32 bits of the length are those of a valid image.
    fs::resize_file(folder.host_path("a.iso"), (uint64_t{1} << 32) + iso.size());
    EXPECT_EQ(open(folder.path("a.iso"), SxsiDeviceType::cdrom), 1);
    iso.push_back(0);
    EXPECT_EQ(open(folder.write("odd.iso", iso), SxsiDeviceType::cdrom), 1);
    // Whole sectors are not enough: one byte over is refused above, and so is an image of nothing
    // but zeros here.
    EXPECT_EQ(open(folder.write("blank.iso", Bytes(40 * 2048)), SxsiDeviceType::cdrom), 1);
    EXPECT_EQ(open(folder.write("empty.cue", "TRACK 01 AUDIO\n"), SxsiDeviceType::cdrom), 1);
}

// ---- New disks

TEST_F(Sxsi, NewHardDisksMatchTheirFormats) {
    ASSERT_EQ(newdisk_write_thd(folder.path("a.thd").c_str(), 5), 0);
    ASSERT_EQ(newdisk_write_nhd(folder.path("a.nhd").c_str(), 5), 0);
    ASSERT_EQ(newdisk_write_hdi(folder.path("a.hdi").c_str(), 0), 0);
    ASSERT_EQ(newdisk_write_vhd(folder.path("a.hdd").c_str(), 2), 0);

    const Bytes thd = folder.read("a.thd");
    // The 166 bytes are taken from the new THD itself, so this only shows that all formats carry
    // the same ones; the next test runs them. The signature 0xAA55 ends the first sector, at
    // offset 254 or 510 depending on the sector size.
    const auto boot_block = [&](size_t sector_size) {
        Bytes block(&thd[256], &thd[256 + 166]);
        block.resize(1024);
        store_le<uint16_t>(&block[sector_size - 2], 0xAA55);
        return block;
    };
    Bytes short_thd = thd_image(boot_block(256), 75);
    // A new THD stops after its 256-byte header and 1024 bytes of contents, while the builder
    // gives the full size.
    short_thd.resize(256 + 1024);
    EXPECT_EQ(thd, short_thd);
    EXPECT_EQ(folder.read("a.nhd"), nhd_image(boot_block(512), {75, 8, 17, 512}));
    EXPECT_EQ(folder.read("a.hdi"), hdi_image(boot_block(256), {153, 4, 33, 256}));

    const Bytes vhd = folder.read("a.hdd");
    EXPECT_STREQ(reinterpret_cast<const char*>(vhd.data()), "VHD1.00");
    // In little-endian order: 2 megabytes, 256 bytes per sector, 32 sectors, 8 surfaces, 32
    // cylinders and 0x2000 sectors in all. 32 * 8 * 32 is 8192, which times 256 makes the 2
    // megabytes.
    EXPECT_EQ(Bytes(&vhd[140], &vhd[152]), (Bytes{2, 0, 0, 1, 32, 8, 32, 0, 0, 0x20, 0, 0}));
    EXPECT_EQ(Bytes(vhd.begin() + 220, vhd.end()), boot_block(256));
}

TEST_F(Sxsi, NewHardDiskBootsIntoItsMessage) {
    newdisk_write_thd(folder.path("a.thd").c_str(), 5);
    diskmedia_set_hdd_image(0, folder.path("a.thd").c_str());
    pccore_reset();
    ASSERT_TRUE(machine.run_to_halt());

    // Reads a row of text memory back as EUC. A kanji fills two cells of two bytes, hence the step
    // of 4, and a cell whose second byte is 0 ends the text. The first byte is the JIS lead byte
    // less 0x20, so 0x04 0x33 becomes 0xA4 0xB3.
    const auto line = [](uint32_t row) {
        std::string euc;
        for (const uint8_t* cell = &guest_memory[address::text_vram + row * 160]; cell[1] != 0; cell += 4) {
            euc += {static_cast<char>(cell[0] + 0xA0), static_cast<char>(cell[1] + 0x80)};
        }
        return euc;
    };
    EXPECT_EQ(utf8_from_euc(line(0) + "\n" + line(1)),
              "このハードディスクイメージはフォーマットされていません．\n"
              "ディスクイメージを挿入後，リセットして下さい．");
}

TEST_F(Sxsi, NewDiskThatCannotBeWrittenLeavesNoFile) {
    const std::string path = folder.path("new");
    // Every writer returns nonzero for a size or type it does not offer, and must do so without
    // leaving a file.
    EXPECT_TRUE(newdisk_write_thd(path.c_str(), 4) && newdisk_write_thd(path.c_str(), 257) &&
                newdisk_write_nhd(path.c_str(), 513) && newdisk_write_hdi(path.c_str(), 7) &&
                newdisk_write_vhd(path.c_str(), 1));
    EXPECT_FALSE(folder.has("new"));
    bool failed = false;
    {
        const FileSizeLimit limit(600);
        // The limit cuts the NHD off in mid-write, and the partial file must be gone before the
        // D88 writer is tried under the same name. The order of the conditions ensures that check.
        failed = newdisk_write_nhd(path.c_str(), 5) && !folder.has("new") && newdisk_write_d88(path.c_str(), 0x20, "x");
    }
    EXPECT_TRUE(failed && !folder.has("new"));
}

}  // namespace
}  // namespace ovx
