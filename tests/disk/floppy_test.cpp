// What all floppy formats share, and the formats without a track table.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "disk/diskmedia.h"
#include "support/disk_images.h"
#include "support/file_size_limit.h"
#include "support/headless/floppy_driver.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

namespace fs = std::filesystem;

// Pairs a file name, whose extension selects the format, with the builder of a whole image from
// its sector contents and shape. Comparing builder pointers is how the tests single out one
// format.
struct Format {
    const char* name;
    Bytes (*image)(std::span<const uint8_t>, const FloppyShape&);
};

constexpr Format formats[] = {{"a.D88", d88_image}, {"a.fdi", fdi_image}, {"a.hdm", headerless_image}};

// Opens in drive 0 and returns the result of fdd_open: 0 for success, 1 for a refusal.
int insert(const std::string& path, bool read_only = false) {
    return fdd_open(0, path.c_str(), FloppyType::by_extension, read_only);
}

TEST(Floppy, WritesLandInTheirSectorsAndNowhereElse) {
    EmulatorSettings chosen;
    chosen.floppy_144 = true;
    for (const Format& format : formats) {
        for (const FloppyShape* shape : {&floppy_1250k, &floppy_1200k, &floppy_1440k, &floppy_640k}) {
            // A headerless image has only its size to tell its shape by, and this shape is not
            // tried with it.
            if (format.image == headerless_image && shape == &floppy_640k) continue;
            SCOPED_TRACE(testing::Message() << format.name << ' ' << shape->size());
            TestMachine machine(chosen);
            Bytes contents = disk_pattern(shape->size());
            ASSERT_EQ(insert(machine.folder().write(format.name, format.image(contents, *shape))), 0);

            // The sector length code N stands for 128 << N bytes: 3 for 1024, 2 for 512.
            const uint8_t n = shape->sector_size == 1024 ? 3 : 2;
            const bool high_density = shape != &floppy_640k;
            // The wrong density must find nothing, though the address itself exists on the disk.
            EXPECT_EQ(FloppyDriver(0, !high_density).read_at({0, 0, 1, n}, 1), Bytes());
            const FloppyDriver driver(0, high_density);
            // The port is first set to the mode that does not fit this shape, where reads must
            // fail, and then to the one that does. Everything below depends on the second setting.
            ioport_out8(0x4BE, shape == &floppy_1440k ? 0x10 : 0x11);
            EXPECT_EQ(driver.read_at({0, 0, 1, n}, 1), Bytes());
            ioport_out8(0x4BE, shape == &floppy_1440k ? 0x11 : 0x10);

            const auto last = static_cast<uint8_t>(shape->cylinders - 1);
            // Sector numbers start at 1 and each write covers two sectors, so starting one before
            // the last fills the track exactly to its end. With 8 sectors, that is 7 and 8.
            const auto before_last = static_cast<uint8_t>(shape->sectors - 1);
            for (const FloppyDriver::Address at : {FloppyDriver::Address{0, 0, 1, n}, {last, 1, before_last, n}}) {
                // The second argument varies with the cylinder, so the two writes carry different
                // data and one that landed in the other's place would show.
                const Bytes data = disk_pattern(2 * shape->sector_size, at.c + 2);
                ASSERT_EQ(driver.write_at(at, data), FloppyDriver::ok);
                // The expected contents follow each accepted write, and the read and the file are
                // both compared with them below.
                std::ranges::copy(data, &contents[shape->offset(at.c, at.h, at.r)]);
            }
            // Three addresses that no sector has: a cylinder past the last, sector 0, and a length
            // code of 1 where the disk has 2 or 3. None may fall back to a nearby sector.
            EXPECT_EQ(driver.write_at({static_cast<uint8_t>(last + 1), 0, 1, n}, {1}), FloppyDriver::no_data);
            EXPECT_EQ(driver.write_at({5, 0, 0, n}, {1}), FloppyDriver::no_data);
            EXPECT_EQ(driver.write_at({5, 0, 1, 1}, {1}), FloppyDriver::no_data);
            EXPECT_EQ(driver.read_at({0, 0, 1, n}, shape->track_size()),
                      Bytes(&contents[0], &contents[shape->track_size()]));
            fdd_eject(0);
            // The whole image is rebuilt for the comparison, so a changed header or a stray byte
            // in any other sector fails as well.
            EXPECT_EQ(machine.folder().read(format.name), format.image(contents, *shape));
        }
    }
}

TEST(Floppy, WriteThatCannotReachTheFileFailsAndLeavesItWhole) {
    // The order matters: the first two troubles exist when the disk is inserted and make it
    // write-protected, the others arise under a disk taken as writable. The comparisons with
    // read_only_file below rely on this.
    enum Trouble { asked_read_only, read_only_file, read_only_later, full_disk, moved_away, shrunk };
    for (const Format& format : formats) {
        for (const Trouble trouble :
             {asked_read_only, read_only_file, read_only_later, full_disk, moved_away, shrunk}) {
            SCOPED_TRACE(testing::Message() << format.name << ' ' << trouble);
            TestMachine machine;
            Bytes image = format.image(disk_pattern(floppy_1250k.size()), floppy_1250k);
            const std::string path = machine.folder().write(format.name, image);
            std::string file = machine.folder().host_path(format.name);
            if (trouble == read_only_file) fs::permissions(file, fs::perms::owner_read);
            insert(path, trouble == asked_read_only);
            const FloppyDriver driver;
            driver.seek(40);

            std::optional<FileSizeLimit> limit;
            if (trouble == read_only_later) fs::permissions(file, fs::perms::owner_read);
            // Sector 1 of cylinder 40 begins 40 * 2 * 8 * 1024 = 655360 bytes into the contents,
            // far beyond this limit.
            if (trouble == full_disk) limit.emplace(1000);
            if (trouble == moved_away) {
                file += ".away";
                fs::rename(machine.folder().host_path(format.name), file);
            }
            // The file now ends before the track to be written. The expected image is cut alike,
            // so a write that made the file grow again would be noticed.
            if (trouble == shrunk) {
                image.resize(5000);
                fs::resize_file(file, image.size());
            }
            EXPECT_EQ(driver.write({40, 0, 1, 3}, Bytes(1024, 1)),
                      trouble <= read_only_file ? FloppyDriver::not_writable : FloppyDriver::no_data);
            // A uniform image accepts a format without writing anything, so once the disk counts
            // as writable only D88 can report the trouble here.
            if (trouble <= read_only_file || (format.image == d88_image && trouble != shrunk)) {
                EXPECT_EQ(driver.format({40, 0, 9, 3}, 0), FloppyDriver::not_writable);
            }
            // The limit goes before the eject, so that a write still held back would now reach the
            // file and be caught by the comparison.
            limit.reset();
            fdd_eject(0);
            EXPECT_EQ(read_host_file(file), image);
            // After a move, the eject must not create a new file under the old name.
            EXPECT_EQ(machine.folder().has(format.name), trouble != moved_away);
        }
    }
}

// The user has put another disk in the image's place, and the drive reads it as the guest writes it. Nothing that was
// read of the old disk may reach the new one, which may lay out its tracks otherwise.
TEST(Floppy, ImageChangedOnDiskIsTakenAsANewDisk) {
    for (const Format& format : formats) {
        for (const auto put : {&TempFolder::write_over, &TempFolder::move_over}) {
            SCOPED_TRACE(testing::Message() << format.name << (put == &TempFolder::write_over ? " written" : " moved"));
            const TestMachine machine;
            const Bytes first = disk_pattern(floppy_1250k.size(), 1);
            ASSERT_EQ(insert(machine.folder().write(format.name, format.image(first, floppy_1250k))), 0);
            const FloppyDriver driver;
            EXPECT_EQ(driver.read_at({0, 0, 1, 3}, 1024), Bytes(&first[0], &first[1024]));

            Bytes second = disk_pattern(floppy_1250k.size(), 2);
            // Swapping two tracks in the D88 file makes any track position remembered from the
            // first disk point to the wrong track. The lambda refers to second, so calling it
            // again after the fill below gives the image as it should be after the write.
            const auto image_of = [&] {
                const Bytes image = format.image(second, floppy_1250k);
                return format.image == d88_image ? with_d88_tracks_swapped(image, 0, 1) : image;
            };
            (machine.folder().*put)(format.name, image_of());
            // The write is the first access after the exchange, so it has to notice the new disk
            // by itself, without a read before it.
            EXPECT_EQ(driver.write_at({0, 0, 2, 3}, Bytes(1024, 0x55)), FloppyDriver::ok);
            EXPECT_EQ(driver.read_at({0, 0, 3, 3}, 1024), Bytes(&second[2048], &second[3072]));
            fdd_eject(0);
            // Sector 2 occupies bytes 1024 to 2047 of the track, just before the sector 3 that was
            // read above.
            std::fill_n(&second[1024], 1024, 0x55);
            EXPECT_EQ(machine.folder().read(format.name), image_of());
        }
    }
}

// Two copies of the program, or two drives of one, must not both write an image: the second to take it only reads it.
TEST(Floppy, ImageInUseElsewhereIsWriteProtected) {
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const TestMachine machine;
        const std::string path = machine.folder().write(format.name, format.image({}, floppy_1250k));
        const FloppyDriver first(0), second(1);
        ASSERT_EQ(insert(path), 0);
        testing::internal::CaptureStderr();
        // The second open succeeds all the same: the conflict costs only the right to write.
        ASSERT_EQ(fdd_open(1, path.c_str(), FloppyType::by_extension, false), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ovx: " + path + " is in use elsewhere: the disk is write-protected here\n");
        EXPECT_TRUE(fdd_is_protected(1));
        EXPECT_EQ(second.write_at({0, 0, 1, 3}, Bytes(1024, 1)), FloppyDriver::not_writable);

        // It sees what the first one writes.
        const Bytes data = disk_pattern(1024, 5);
        EXPECT_EQ(first.write_at({0, 0, 1, 3}, data), FloppyDriver::ok);
        // Without the flush, the first drive's write need not be in the file yet when the second
        // drive reads it.
        fdd_flush();
        EXPECT_EQ(second.read_at({0, 0, 1, 3}, 1024), data);

        // One that is let go of can be written, and one that is only read keeps no other from writing.
        fdd_eject(0);
        // The protection was settled when the image was opened, so drive 1 opens it again to gain
        // the right to write.
        ASSERT_EQ(fdd_open(1, path.c_str(), FloppyType::by_extension, false), 0);
        EXPECT_FALSE(fdd_is_protected(1));
        fdd_eject(1);
        ASSERT_EQ(insert(path, true), 0);
        testing::internal::CaptureStderr();
        ASSERT_EQ(fdd_open(1, path.c_str(), FloppyType::by_extension, false), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(second.write_at({0, 0, 1, 3}, Bytes(1024, 1)), FloppyDriver::ok);
    }
}

TEST(Floppy, RefusesFdiHeadersThatDoNotDescribeTheFile) {
    // Each entry spoils one header field. Several would pass if cut to fewer bits: 8 + 256 sectors
    // is 8 in a byte, 77 + 128 cylinders give 410 tracks, which is 154 in a byte, and 0x40000 more
    // cylinders add 0x40000 * 2 * 8 * 1024 = 2^32 bytes, nothing in 32 bits.
    const struct {
        uint32_t offset, value;
    } lies[] = {{4, 0x20}, {8, 4095}, {16, 1000}, {16, 0}, {20, 8 + 256}, {24, 3}, {28, 77 + 128}, {28, 77 + 0x40000}};
    const TestMachine machine;
    for (const auto& lie : lies) {
        Bytes image = fdi_image({});
        store_le<uint32_t>(&image[lie.offset], lie.value);
        EXPECT_EQ(insert(machine.folder().write("a.fdi", image)), 1) << lie.offset;
        EXPECT_FALSE(fdd_has_image(0));
    }
}

// Sizes come to 32 bits. The low bits of a longer file can pass for a floppy's size, and take its writes.
TEST(Floppy, FileBeyond4GigabytesIsRefused) {
    const TestMachine machine;
    for (const Format& format : formats) {
        fdd_eject(0);
        const Bytes image = format.image({}, floppy_1250k);
        const std::string path = machine.folder().write(format.name, image);
        // The start of the file remains a valid image and the low 32 bits of its length are
        // unchanged, so only the full length can give it away.
        fs::resize_file(machine.folder().host_path(format.name), (uint64_t{1} << 32) + image.size());
        EXPECT_EQ(insert(path), 1) << format.name;
        EXPECT_FALSE(fdd_has_image(0)) << format.name;
        fs::remove(machine.folder().host_path(format.name));
    }
}

TEST(Floppy, ChoosesTheFormatByRequestExtensionAndSize) {
    const TestMachine machine;
    const TempFolder& folder = machine.folder();
    const auto layout = [] { return fdd_get_drive(0)->layout; };

    EXPECT_EQ(fdd_open(0, folder.write("a.img", d88_image({})).c_str(), FloppyType::d88, false), 0);
    EXPECT_EQ(layout(), FloppyLayout::d88);

    // These leave the drive as it was.
    EXPECT_EQ(insert(folder.path("a.img")), 1);
    EXPECT_EQ(insert(folder.path("")), 1);
    EXPECT_EQ(fdd_open(0, folder.path("a.img").c_str(), FloppyType{7}, false), 1);
    EXPECT_EQ(layout(), FloppyLayout::d88);

    // An .fdi file without an FDI header is still accepted, by its size, as a plain run of
    // sectors.
    EXPECT_EQ(insert(folder.write("b.fdi", headerless_image({})), true), 0);
    EXPECT_EQ(layout(), FloppyLayout::uniform);
    // Both variables start with the opposite of what is expected, so a call that left them alone
    // would fail.
    FloppyType type = FloppyType::d88;
    bool read_only = false;
    EXPECT_EQ(fdd_get_image(0, type, read_only), folder.path("b.fdi"));
    EXPECT_TRUE(type == FloppyType::by_extension && read_only);

    // Unlike the refusals above, this one costs the drive its disk: b.fdi is gone afterwards.
    EXPECT_EQ(insert(folder.write("short.98d", Bytes(687))), 1);
    EXPECT_FALSE(fdd_has_image(0));
}

TEST(Floppy, UniformImageGivesEachIdOnceAndTakesAFormatWithoutChanging) {
    const TestMachine machine;
    insert(machine.folder().write("a.fdi", fdi_image({})));

    // None at another density, nor beyond the last cylinder.
    EXPECT_EQ(FloppyDriver(0, false).command({0x4A, 0})[1], 0x01);
    const FloppyDriver driver;
    driver.seek(77);
    EXPECT_EQ(driver.command({0x4A, 0})[1], 0x01);

    driver.seek(2);
    // The 4 selects head 1 of drive 0. The seven result bytes are ST0 to ST2 and then C, H, R and
    // N, so the ids must come in order as cylinder 2, head 1, sectors 1 to 8.
    for (uint8_t r = 1; r <= 8; ++r) EXPECT_EQ(driver.command({0x4A, 4}), (Bytes{4, 0, 0, 2, 1, r, 3}));
    // The ninth request finds no id instead of starting over with sector 1, so a guest that counts
    // ids comes to an end.
    EXPECT_EQ(driver.command({0x4A, 4})[1], 0x01);
    EXPECT_EQ(driver.format({2, 0, 8, 3}, 0xE5), FloppyDriver::ok);
    EXPECT_EQ(machine.folder().read("a.fdi"), fdi_image({}));
}

TEST(Floppy, ChangeLeavesTheDriveEmptyForTwentyFrames) {
    TestMachine machine;
    // HLT keeps the guest idle while the frames go by.
    machine.load(Bytes{0xF4});
    const std::string first = machine.folder().write("a.d88", d88_image({}));
    const std::string second = machine.folder().write("b.d88", d88_image({}));
    const FloppyDriver driver;
    // SENSE INTERRUPT STATUS returns ST0. The top two bits, 0xC0, report a change of the ready
    // state, bit 3 says not ready, and the low bits give the drive: 0xC1 is drive 1 with a disk,
    // 0xC9 without.
    const auto sense = [&] {
        machine.pass_ms(1);
        return driver.command({0x08})[0];
    };

    diskmedia_insert_fdd(1, first.c_str());
    EXPECT_EQ(sense(), 0xC1);
    diskmedia_change_fdd(1, first.c_str());
    EXPECT_EQ(sense(), 0xC9);
    machine.run_frames(10);
    // A second change during the wait replaces the disk to come and starts the count anew: after
    // 19 more frames, 29 since the first change, the drive is still empty.
    diskmedia_change_fdd(1, second.c_str());
    machine.run_frames(19);
    EXPECT_FALSE(fdd_has_image(1));
    machine.run_frames(1);
    EXPECT_EQ(fdd_get_drive(1)->path.data(), second);
    EXPECT_EQ(sense(), 0xC1);

    diskmedia_change_fdd(1, first.c_str());
    // A change to no disk also cancels the one that was waiting, so 25 frames later nothing has
    // been inserted.
    diskmedia_change_fdd(1, nullptr);
    diskmedia_change_fdd(2, first.c_str());
    machine.run_frames(25);
    EXPECT_FALSE(fdd_has_image(1) || fdd_has_image(2));
    EXPECT_EQ(settings_changed, changed::floppy);
}

}  // namespace
}  // namespace ovx
