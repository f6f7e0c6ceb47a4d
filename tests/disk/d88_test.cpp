/*
 * Tests D88 floppy images from the guest's side, through controller commands, and then from the
 * host's side, by the bytes of the file. The fixture keeps a model of the disk as a list of
 * tracks; a test turns it into an image, inserts that, repeats each guest change in the model and
 * compares the two. Sector writes wait in a cache, so the file lags behind until something forces
 * the track out, whereas a format reaches it at once. Later tests take away the file, the disk
 * space or the process midway, or start from damaged images.
 */
#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/bytes.h"
#include "disk/diskmedia.h"
#include "disk/newdisk.h"
#include "pccore/pccore.h"
#include "support/disk_images.h"
#include "support/file_size_limit.h"
#include "support/headless/floppy_driver.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

constexpr FloppyShape small_disk{3, 4, 256, 0x20, 0};
// Each sector has a header of 16 bytes in front of its data.
constexpr uint32_t track_size = 4 * (16 + 256);

// Builds the model of a freshly formatted track, with sectors 1 to last.r of 128 << n bytes; n = 3
// gives 1024. With last.r = 0 the track is empty.
std::vector<D88TestSector> formatted(FloppyDriver::Address last, uint8_t fill) {
    std::vector<D88TestSector> track;
    for (uint8_t r = 1; r <= last.r; ++r) track.push_back({last.c, last.h, r, last.n, Bytes(128 << last.n, fill)});
    return track;
}

struct D88 : testing::Test {
    void insert(const Bytes& image) {
        // Ejecting first lets a track still waiting go to the old image, before the new one takes
        // over the same file name.
        fdd_eject(0);
        ASSERT_EQ(fdd_open(0, machine.folder().write("a.d88", image).c_str(), FloppyType::d88, false), 0);
    }
    Bytes file() const { return machine.folder().read("a.d88"); }

    // Inserts `tracks`, and changes one sector both there and through the guest.
    void insert_and_save() {
        // The image is written before the model changes, so afterwards `tracks` is one sector
        // ahead of the file. Track 2 is cylinder 1, head 0, and index 1 is sector 2.
        insert(d88_file(tracks));
        tracks[2][1].data = Bytes(256, 0x77);
        ASSERT_EQ(driver.write_at({1, 0, 2, 1}, tracks[2][1].data), FloppyDriver::ok);
    }

    TestMachine machine;
    FloppyDriver driver;
    D88TestTracks tracks = d88_tracks(disk_pattern(small_disk.size()), small_disk);
};

TEST_F(D88, KeepsEachSectorsOwnIdSizeRecordingAndStatus) {
    tracks[0] = {
        {9, 1, 0xF7, 1, Bytes(100, 1)}, {0, 0, 1, 0, Bytes(128, 2), true}, {0, 0, 2, 0, Bytes(300, 3), false, 0xB0}};
    insert(d88_file(tracks));

    // The ID promises 256 bytes but the file holds 100, so the rest reads as zeros.
    Bytes padded(100, 1);
    padded.resize(256);
    driver.start_dma_to_memory(256);
    EXPECT_EQ(driver.command({0x46, 0, 9, 1, 0xF7, 1, 0xF7, 0, 0})[0], 0);
    EXPECT_EQ(driver.received(256), padded);
    EXPECT_EQ(driver.read_at({0, 0, 1, 0}, 128), Bytes());

    // A sector recorded with a bad CRC gives its data, and then the error, whether the transfer ends there or not.
    for (const uint32_t dma_bytes : {128, 256}) {
        driver.start_dma_to_memory(dma_bytes);
        // ST0 reports an abnormal end, and ST1 and ST2 a data error. The sector has 300 bytes in
        // the file, but N = 0 transfers 128.
        EXPECT_EQ(driver.command({0x46, 0, 0, 0, 2, 0, 2, 0, 0xFF}), (Bytes{0x40, 0x20, 0x20, 0, 0, 2, 0}));
        EXPECT_EQ(driver.received(128), Bytes(128, 3));
        EXPECT_EQ(fdd_media_status, floppy_status::data_crc_error);
    }

    // READ ID goes round the track, past the FM sector.
    for (const uint8_t r : {0xF7, 2, 0xF7}) EXPECT_EQ(driver.command({0x4A, 0})[5], r);

    // A write stays inside what the file holds of the sector.
    driver.start_dma_from_memory(Bytes(256, 4));
    EXPECT_EQ(driver.command({0x45, 0, 9, 1, 0xF7, 1, 0xF7, 0, 0})[0], 0);
    tracks[0][0].data = Bytes(100, 4);

    // Data written anew has a good CRC.
    driver.start_dma_from_memory(Bytes(128, 5));
    EXPECT_EQ(driver.command({0x45, 0, 0, 0, 2, 0, 2, 0, 0xFF})[0], 0);
    // The 172 bytes behind the 128 written keep their old value.
    std::fill_n(tracks[0][2].data.begin(), 128, 5);
    tracks[0][2].status = 0;
    EXPECT_EQ(driver.read_at({0, 0, 2, 0}, 128), Bytes(128, 5));
    fdd_flush();
    EXPECT_EQ(file(), d88_file(tracks));
}

// The sector that passes the head next is one of the track under it, whatever track came before.
TEST_F(D88, ReadIdOnATrackWithFewerSectorsGivesItsFirst) {
    tracks[2].resize(2);
    insert(d88_file(tracks));
    for (const uint8_t r : {1, 2, 3}) EXPECT_EQ(driver.command({0x4A, 0})[5], r);
    // Three IDs have passed, so the next would be the fourth, which this track of two sectors
    // lacks. The count has to start again at sector 1.
    driver.seek(1);
    for (const uint8_t r : {1, 2, 1}) EXPECT_EQ(driver.command({0x4A, 0}), (Bytes{0, 0, 0, 1, 0, r, 1}));
}

TEST_F(D88, TwoDImageLiesOnTheEvenCylinders) {
    tracks = d88_tracks(disk_pattern(floppy_320k.size()), floppy_320k);
    insert(d88_file(tracks, floppy_320k.d88_media));
    const FloppyDriver drive(0, false);

    // Cylinder 4's track has the number that cylinder 2's would have on any other disk.
    for (const uint8_t cylinder : {4, 2}) {
        // The drive steps twice for each cylinder of such a disk, so drive cylinder 4 holds the
        // sectors with C = 2, which are track 4 of the image. Odd cylinders hold nothing, and a
        // format there is refused.
        drive.seek(cylinder);
        Bytes data(256);
        EXPECT_EQ(drive.read({static_cast<uint8_t>(cylinder / 2), 0, 1, 1}, data), FloppyDriver::ok);
        EXPECT_EQ(data, tracks[cylinder][0].data);
    }
    EXPECT_EQ(drive.format({1, 1, 5, 3}, 0x11), FloppyDriver::ok);
    tracks[3] = formatted({1, 1, 5, 3}, 0x11);

    drive.seek(3);
    EXPECT_EQ(drive.command({0x4A, 0})[1], 0x01);
    EXPECT_EQ(drive.format({1, 0, 5, 3}, 0x11), FloppyDriver::not_writable);
    EXPECT_EQ(file(), d88_file(tracks, floppy_320k.d88_media));
}

// ---- The cache

TEST_F(D88, SavedSectorReachesTheFileByEveryRoad) {
    const struct {
        const char* road;
        std::function<void()> take;
    } cases[] = {
        {"another track", [&] { driver.seek(2); }},
        {"eject", [] { diskmedia_change_fdd(0, nullptr); }},
        {"reset", [] { pccore_reset(); }},
        {"another image",
         [&] { fdd_open(0, machine.folder().write("b.fdi", fdi_image({})).c_str(), FloppyType::fdi, false); }},
        {"a second of further writes",
         [&] {
             machine.load(Bytes{0xF4});
             // The track is changed again in every frame, so a delay that restarted with each
             // write would never run out.
             for (int frame = 0; frame < 56; ++frame) {
                 driver.write({1, 0, 2, 1}, tracks[2][1].data);
                 machine.run_frames(1);
             }
         }},
    };
    const D88TestTracks untouched = tracks;
    for (const auto& c : cases) {
        driver = FloppyDriver();
        tracks = untouched;
        insert_and_save();
        // Proves that the change was still in the cache, so that it is the road below that brings
        // it to the file.
        EXPECT_EQ(file(), d88_file(untouched)) << c.road;
        c.take();
        EXPECT_EQ(file(), d88_file(tracks)) << c.road;
    }
}

TEST_F(D88, TrackThatCannotBeWrittenBackWaitsUntilItCan) {
    insert_and_save();
    const std::string path = machine.folder().host_path("a.d88");
    std::filesystem::rename(path, path + ".away");

    // The cache cannot give up the waiting track, so reading or formatting another track fails.
    // The saved sector can still be read, but a further write to its track is refused and stays
    // out of the model.
    EXPECT_EQ(driver.read_at({2, 0, 1, 1}, 256), Bytes());
    EXPECT_EQ(driver.format({2, 0, 4, 1}, 0), FloppyDriver::not_writable);
    EXPECT_EQ(driver.read_at({1, 0, 2, 1}, 256), tracks[2][1].data);
    EXPECT_EQ(driver.write({1, 0, 3, 1}, Bytes(256, 9)), FloppyDriver::no_data);
    EXPECT_EQ(fdd_flush(), 1);
    pccore_reset();

    std::filesystem::rename(path + ".away", path);
    machine.load(Bytes{0xF4});
    machine.run_frames(56);
    EXPECT_EQ(file(), d88_file(tracks));
}

// The new disk keeps the place of the old disk's track for another of its own.
TEST_F(D88, WaitingTrackOfADiskThatHasBeenReplacedIsLostAndSaidSo) {
    const D88TestTracks other = d88_tracks(disk_pattern(small_disk.size(), 2), small_disk);
    const Bytes other_disk = with_d88_tracks_swapped(d88_file(other), 2, 3);
    const D88TestTracks untouched = tracks;
    for (const auto put : {&TempFolder::write_over, &TempFolder::move_over}) {
        tracks = untouched;
        insert_and_save();
        (machine.folder().*put)("a.d88", other_disk);

        testing::internal::CaptureStderr();
        // The loss is final, so the flush has nothing left to wait for and returns 0, unlike the
        // flush of a file that is merely missing.
        EXPECT_EQ(fdd_flush(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ovx: " + machine.folder().path("a.d88") +
                      " has been changed or replaced: the last changes to track 2 are lost\n");
        EXPECT_EQ(driver.read_at({1, 0, 2, 1}, 256), other[2][1].data);
        fdd_eject(0);
        EXPECT_EQ(file(), other_disk);
    }
}

TEST_F(D88, LossAtEjectIsReportedAndDoesNotReachTheNextDisk) {
    insert_and_save();
    std::filesystem::remove(machine.folder().host_path("a.d88"));
    testing::internal::CaptureStderr();
    // An eject cannot keep the track for a later try, so it has to report the loss and drop the
    // data. Otherwise the 77h bytes would turn up on the next disk.
    fdd_eject(0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a.d88"), std::string::npos);

    insert(d88_image({}, small_disk));
    EXPECT_EQ(driver.read_at({1, 0, 2, 1}, 256), Bytes(256));
    fdd_eject(0);
    EXPECT_EQ(file(), d88_image({}, small_disk));
}

// ---- Formatting

TEST_F(D88, BlankDiskFormattedInAnyOrderIsAPlainImage) {
    ASSERT_EQ(newdisk_write_d88(machine.folder().path("a.d88").c_str(), 0x20, ""), 0);
    insert(file());
    for (const uint8_t index : {2, 3, 0, 5, 1, 4}) {
        const FloppyDriver::Address last = {static_cast<uint8_t>(index / 2), static_cast<uint8_t>(index % 2), 8, 3};
        EXPECT_EQ(driver.format_at(last, index), FloppyDriver::ok);
        tracks[index] = formatted(last, index);
    }
    // The file is compared without a flush. The tracks must lie in the order of their numbers,
    // although they were formatted in another order.
    EXPECT_EQ(file(), d88_file(tracks));
    // Cylinder 82 would be track 164, the first one behind a table of (688 - 32) / 4 = 164
    // entries.
    EXPECT_EQ(driver.format_at({82, 0, 8, 3}, 0), FloppyDriver::not_writable);
}

TEST_F(D88, FormatReplacesOneTrackAndKeepsTheOthers) {
    const struct {
        FloppyDriver::Address last;
        uint8_t sectors_kept;
    } cases[] = {{{1, 0, 8, 3}, 8}, {{1, 0, 2, 0}, 2}, {{2, 1, 26, 3}, 10}, {{0, 1, 1, 7}, 0}};
    // A second disk follows the first in the same file. It has to move when a track grows or
    // shrinks, and is found again through the first disk's size at offset 28.
    const Bytes second_disk = d88_image(disk_pattern(5000, 3), small_disk);
    Bytes both = d88_file(tracks);
    both.insert(both.end(), second_disk.begin(), second_disk.end());
    insert(both);
    fdd_open(1, machine.folder().path("a.d88").c_str(), FloppyType::d88, true);

    for (auto [last, sectors_kept] : cases) {
        EXPECT_EQ(driver.format_at(last, 0xE5), FloppyDriver::ok);
        // A track holds ten sectors of 1024 bytes and none of 16384, so the model is built from
        // what fits and not from what was asked for.
        last.r = sectors_kept;
        tracks[last.c * 2 + last.h] = formatted(last, 0xE5);

        // The other drive holds the same file, and must find its tracks where they now are.
        EXPECT_EQ(FloppyDriver(1).read_at({2, 0, 1, 1}, 256), tracks[4][0].data);

        const Bytes image = file();
        EXPECT_EQ(parse_d88(image), tracks);
        EXPECT_EQ(Bytes(image.begin() + load_le<uint32_t>(&image[28]), image.end()), second_disk);
    }
    EXPECT_EQ(driver.command({0x4A, 4})[1], 0x01);
}

TEST_F(D88, FormatSparesTheFirstTrackBehindAShortTable) {
    insert(with_short_d88_table(d88_file(tracks)));
    EXPECT_EQ(driver.format_at({1, 0, 8, 3}, 1), FloppyDriver::ok);
    // The entry for track 160 would lie at 32 + 160 * 4 = 672, where this image already has data
    // of its first track.
    EXPECT_EQ(driver.format_at({80, 0, 8, 3}, 1), FloppyDriver::not_writable);
    tracks[2] = formatted({1, 0, 8, 3}, 1);
    EXPECT_EQ(file(), with_short_d88_table(d88_file(tracks)));
}

TEST_F(D88, FormatOnAFullDiskFailsAndChangesNothing) {
    const Bytes image = d88_file(tracks);
    insert(image);
    // Even room for the complete new track, 8 * 1040 = 8320 bytes, is too little, though the file
    // would grow by just 8320 - 1088 = 7232. The last row asks for a track that the image does not
    // have yet.
    const struct {
        FloppyDriver::Address last;
        uint32_t room;
    } cases[] = {
        {{1, 0, 8, 3}, 0}, {{1, 0, 8, 3}, 100}, {{1, 0, 8, 3}, 8 * 1040}, {{2, 1, 8, 3}, 100}, {{9, 0, 8, 3}, 100}};
    for (const auto& c : cases) {
        uint32_t status = 0;
        {
            // The limit ends with this block, so the checks below run without it.
            const FileSizeLimit limit(image.size() + c.room);
            status = driver.format_at(c.last, 0);
        }
        EXPECT_EQ(status, FloppyDriver::not_writable);
        EXPECT_EQ(file(), image);
        EXPECT_EQ(driver.read_at({2, 1, 4, 1}, 256), tracks[5][3].data);
    }
}

// A kill can come between any two system calls, so the formatting process is stopped at each and its file inspected.
TEST_F(D88, KillDuringAFormatSparesEveryOtherTrack) {
    tracks = d88_tracks(disk_pattern(0x10000), {4, 8, 1024, 0x20, 0});
    insert(d88_file(tracks));
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(1);
        // Stopping here gives the parent its first stop before the format begins. The child leaves
        // with _exit so that it does not run the fixture's clean-up on the folder it shares with
        // the parent.
        raise(SIGSTOP);
        _exit(driver.format_at({0, 1, 9, 3}, 0xE5) != FloppyDriver::ok);
    }

    int status = 0, stops = 0;
    for (; waitpid(child, &status, 0) == child && WIFSTOPPED(status); ++stops) {
        D88TestTracks found = parse_d88(file());
        found.resize(tracks.size());
        // The track being formatted may be in any state at a stop, so it is left out of the
        // comparison.
        found[1] = tracks[1];
        EXPECT_TRUE(found == tracks) << "at stop " << stops;
        ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    }
    if (stops == 0) GTEST_SKIP() << "processes cannot be traced here";
    tracks[1] = formatted({0, 1, 9, 3}, 0xE5);
    EXPECT_EQ(file(), d88_file(tracks));
}

// ---- Damaged images

TEST_F(D88, SectorsOutsideTheirTrackOrFileAreNotFound) {
    const Bytes sound = d88_file(tracks);
    // `entry` is the table's offset of track 2, and `second_size` the data size in the header of
    // that track's second sector. The size 3 * 272 = 816 is just too long: behind that header 1088
    // - 272 - 16 = 800 bytes remain. FFFFFFF0h would wrap round in a 32-bit sum.
    constexpr uint32_t entry = 32 + 2 * 4, second_size = 688 + 2 * track_size + 272 + 14;
    const struct {
        uint32_t at, value;
    } cases[] = {{entry, 100},
                 {entry, 0xFFFFFFF0},
                 {entry, static_cast<uint32_t>(sound.size())},
                 {second_size, 0xFFFF},
                 {second_size, 3 * 272}};
    for (const auto& c : cases) {
        Bytes image = sound;
        store_le<uint32_t>(&image[c.at], c.value);
        insert(image);
        EXPECT_EQ(driver.write_at({1, 0, 2, 1}, Bytes(256, 1)), FloppyDriver::no_data) << c.value;
        EXPECT_EQ(driver.read_at({1, 1, 2, 1}, 256), tracks[3][1].data) << c.value;
        fdd_eject(0);
        EXPECT_EQ(file(), image);
    }

    insert({sound.begin(), sound.end() - 1});
    EXPECT_EQ(driver.read_at({2, 1, 4, 1}, 256), Bytes());
    {
        const FileSizeLimit limit(sound.size());
        EXPECT_EQ(driver.format_at({3, 0, 4, 1}, 5), FloppyDriver::not_writable);
    }
    EXPECT_EQ(driver.write_at({2, 1, 1, 1}, Bytes(256, 1)), FloppyDriver::no_data) << "it could not be read again";
    // Formatting the cut-off track itself works, as it needs nothing of the old contents, and
    // makes the file whole again.
    EXPECT_EQ(driver.format({2, 1, 4, 1}, 5), FloppyDriver::ok);
    tracks[5] = formatted({2, 1, 4, 1}, 5);
    EXPECT_EQ(file(), d88_file(tracks));
}

TEST_F(D88, AnyImageReadsBackWhatItClaimsToHaveFormatted) {
    const Bytes sound = d88_file(tracks);
    // The default seed gives the same sequence in every run, so a failing round can be repeated.
    std::minstd_rand random;
    for (int round = 0; round < 80; ++round) {
        Bytes image = sound;
        // The eight fields from offset 28 are the disk size and the entries of tracks 0 to 6.
        // Their new values may point up to 2000 bytes past the end.
        for (int i = 0; i < 3; ++i) store_le<uint32_t>(&image[28 + random() % 8 * 4], random() % (sound.size() + 2000));
        for (int i = 0; i < 50; ++i) image[688 + random() % (sound.size() - 688)] = static_cast<uint8_t>(random());
        if (random() % 2) image.erase(image.begin() + 5000, image.end());
        insert(image);

        const auto cylinder = static_cast<uint8_t>(random() % 4);
        // These writes may fail on a damaged track, so their results are not checked; they leave
        // changes in the cache for the format to deal with.
        for (uint8_t r = 1; r <= 4; ++r) driver.write_at({cylinder, 1, r, 1}, Bytes(256, r));
        ASSERT_EQ(driver.format({cylinder, 0, 5, 2}, 0x42), FloppyDriver::ok) << round;
        // Inserting the file again makes the read below come from the disk image and not from the
        // cache.
        insert(file());
        ASSERT_EQ(driver.read_at({cylinder, 0, 1, 2}, 2560), Bytes(2560, 0x42)) << round;
    }
}

}  // namespace
}  // namespace ovx
