// INT 1Bh, with the controller's interrupts going through the ROM.
#include <algorithm>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "disk/fdd.h"
#include "disk/sxsi.h"
#include "machine/devices/pic.h"
#include "support/disk_images.h"
#include "support/file_size_limit.h"
#include "support/headless/booted_machine.h"

namespace ovx {
namespace {

// Calls INT 1Bh on a booted machine, with parameters in registers and sector data at `data`, then
// checks the returned status, the BIOS work area and the image file on the host. FloppyBios and
// HardDiskBios each build a machine for every test; floppies are inserted later, but the hard disk
// must exist before the machine does. Tests that compare a floppy's file eject the disk first, and
// the hard disk tests that check a good write close the files first.
constexpr uint32_t data = BootedMachine::data;

// What the host does to the image file during one call: it cannot grow, cannot be written, or is
// not at its path.
enum class Trouble : uint8_t { full_disk, read_only, moved_away };

// Makes the call while the host has trouble with a file, and returns AH.
uint8_t status_in_trouble(BootedMachine& machine, const std::string& file, Trouble trouble, const Registers& in) {
    namespace fs = std::filesystem;
    std::optional<FileSizeLimit> limit;
    if (trouble == Trouble::full_disk) limit.emplace(100);
    if (trouble == Trouble::read_only) fs::permissions(file, fs::perms::owner_read);
    if (trouble == Trouble::moved_away) fs::rename(file, file + ".away");
    const Registers out = machine.call(0x1B, in);
    // The host is put right before the status is checked. The file gets its name back before its
    // permissions, because fs::permissions throws on a path that does not exist.
    limit.reset();
    if (trouble == Trouble::moved_away) fs::rename(file + ".away", file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(out.carry);
    return out.ah();
}

class FloppyBios : public testing::Test {
protected:
    // Static because it runs while the fixture's own members are still being initialized.
    static EmulatorSettings with_144() {
        EmulatorSettings chosen;
        chosen.floppy_144 = true;
        return chosen;
    }

    void insert(const std::string& name, const Bytes& image, uint32_t drive = 0, bool read_only = false) {
        ASSERT_EQ(fdd_open(drive, machine.folder().write(name, image).c_str(), FloppyType::by_extension, read_only), 0);
    }

    // Makes a call and returns AH, with two rules checked each time. Carry is set exactly from
    // status 0x20 up, so 0x01 or 0x15 is information and not an error. No interrupt may be left in
    // service, or later ones of the same or lower priority would be held back.
    uint8_t status_of(const Registers& in) {
        const Registers out = machine.call(0x1B, in);
        EXPECT_EQ(out.carry, out.ah() >= 0x20);
        EXPECT_EQ(pic.master.isr | pic.slave.isr, 0);
        return out.ah();
    }

    BootedMachine machine{with_144()};
    // As long as the largest floppy used here; smaller images take a prefix, so one buffer serves
    // as the expected data for all shapes.
    const Bytes contents = disk_pattern(floppy_1440k.size());
    Bytes contents_for(const FloppyShape& shape) const { return slice(contents, 0, shape.size()); }
};

TEST_F(FloppyBios, ReadsAcrossHeadsOnEveryKindOfDrive) {
    const struct {
        uint8_t device, interface;
        FloppyShape shape;
        uint32_t result;
    } cases[] = {
        {0x91, 3, floppy_1250k, 0x56C},
        {0x91, 3, floppy_1200k, 0x56C},
        {0x31, 3, floppy_1440k, 0x56C},
        {0x11, 3, {80, 9, 512, 0x10, 0x10}, 0x56C},
        {0x71, 0, {80, 9, 512, 0x10, 0x10}, 0x5D0},
        {0x51, 0, floppy_320k, 0x5D0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.device});
        insert("a.d88", d88_image(contents_for(c.shape), c.shape), 1);
        ioport_out8(0xBE, c.interface);
        poke(data, Bytes(0x1000));
        // The sector length code: 1024 / 128 = 8 gives 3, and 512 / 128 = 4 gives 2.
        const auto n = static_cast<uint8_t>(std::countr_zero(c.shape.sector_size / 128));
        // Starts at the last sector of head 0, so the read must go on at head 1. With 1024-byte
        // sectors, 2148 bytes are that sector, sector 1 of head 1 and 100 bytes of sector 2. Carry
        // goes in set, to show that success clears it.
        const Registers in{.ax = make_word(c.device, 0xD6),
                           .bx = static_cast<uint16_t>(2 * c.shape.sector_size + 100),
                           .cx = make_word(7, n),
                           .dx = make_word(low_byte(c.shape.sectors), 0),
                           .bp = 0x10,
                           .carry = true};
        Registers out = in;
        out.ax = c.device;
        out.carry = false;
        EXPECT_EQ(machine.call(0x1B, in), out);
        EXPECT_EQ(peek(data + 0x10, in.bx), slice(contents, c.shape.offset(7, 0, c.shape.sectors), in.bx));
        // The buffer was zeroed, so a nonzero word here would mean that the read went past the
        // requested count.
        EXPECT_EQ(peek16(data + 0x10 + in.bx), 0);
        // The controller's result names drive 1 and head 1 in its first byte, and then the place
        // after the last sector read: cylinder 7, head 1, sector 3.
        EXPECT_EQ(peek(c.result, 7), (Bytes{0x05, 0, 0, 7, 1, 3, n}));
        EXPECT_EQ(peek16(0x55E), 0);
        fdd_eject(1);
    }
}

TEST_F(FloppyBios, ReportsWhatGoesWrong) {
    insert("a.fdi", fdi_image(contents_for(floppy_1250k)));
    insert("b.d88", d88_image({}), 2, true);
    const struct {
        const char* what;
        Registers in;
        uint8_t status;
        Bytes result = {};  // the controller's, when it interrupts
    } cases[] = {
        {"no such device", {.ax = 0x5620}, 0x40},
        {"SCSI", {.ax = 0x06A0}, 0x40},
        {"the other interface", {.ax = 0x5670}, 0x40},
        {"no disk", {.ax = 0x5691}, 0x60, {0x49, 0x00}},
        {"no such command", {.ax = 0x0F90}, 0x60},
        {"seek", {.ax = 0x1090, .cx = 9}, 0x00, {0x20, 9}},
        {"seek too far", {.ax = 0x1090, .cx = 77}, 0xE0, {0x20, 77}},
        {"recalibrate", {.ax = 0x0790}, 0x00},
        {"no such sector", {.ax = 0x5690, .bx = 1024, .cx = 0x0300, .dx = 9}, 0xC0, {0x40, 0x04}},
        {"nor for a diagnostic read", {.ax = 0x5290, .bx = 1024, .cx = 0x0300, .dx = 9}, 0x00, {0x40, 0x04}},
        {"up to the end of the track", {.ax = 0x5690, .bx = 1024, .cx = 0x0300, .dx = 8}, 0x00, {0x00, 0x00}},
        {"beyond it", {.ax = 0x5690, .bx = 1025, .cx = 0x0300, .dx = 8}, 0x30, {0x40, 0x04}},
        {"verify beyond it", {.ax = 0x5190, .bx = 1025, .cx = 0x0300, .dx = 8}, 0xC0, {0x40, 0x04}},
        {"write beyond it", {.ax = 0x5590, .bx = 1025, .cx = 0x0300, .dx = 8}, 0xE0, {0x40, 0x80}},
        {"no such format", {.ax = 0x1690, .bx = 1024, .cx = 0x0300, .dx = 1}, 0xD0},
        {"write-protected", {.ax = 0x5592, .bx = 1024, .cx = 0x0300, .dx = 1}, 0x70, {0x42, 0x02}},
        {"and not formatted either", {.ax = 0x5D92, .cx = 0x0300}, 0x70},
        {"a fixed layout needs no format", {.ax = 0x5D90, .cx = 0x0300}, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each drive has 8 bytes of results, so drive 2 has them at 0x574. The 0xEE marks survive
        // when the BIOS answers without storing a result, which is what an empty `result` in the
        // table expects.
        const uint32_t result = 0x564 + 8 * (c.in.ax & 3);
        poke(result, {0xEE, 0xEE});
        EXPECT_EQ(status_of(c.in), c.status);
        EXPECT_EQ(peek(result, 2), (c.result.empty() ? Bytes{0xEE, 0xEE} : c.result));
    }

    // 0x79 is 0x71, the mask after a boot, with bit 3 added: the line of the 1 MB interface.
    ioport_out8(0x0A, 0x79);
    EXPECT_EQ(status_of({.ax = 0x1090}), 0x40) << "its interrupt is masked";
}

TEST_F(FloppyBios, FailsAWriteThatCannotReachTheFileAndKeepsTheEarlierOnes) {
    const struct {
        const char* name;
        Bytes (*image)(std::span<const uint8_t>, const FloppyShape&);
        uint8_t command, status;
    } cases[] = {{"a.d88", d88_image, 0x45, 0x70}, {"a.d88", d88_image, 0x4D, 0x70}, {"a.fdi", fdi_image, 0x45, 0xC0}};
    for (const auto& c : cases) {
        Bytes saved = contents_for(floppy_1250k);
        insert(c.name, c.image(saved, floppy_1250k));
        poke(data, Bytes(1024, 0x77));
        EXPECT_EQ(status_of({.ax = 0x5590, .bx = 1024, .cx = 0x0302, .dx = 1}), 0);
        // The expected contents follow only the write that succeeded. The failing ones aim at
        // cylinder 5, so any trace of them shows up in the comparison after the eject.
        std::fill_n(&saved[floppy_1250k.offset(2, 0, 1)], 1024, 0x77);

        for (const Trouble trouble : {Trouble::full_disk, Trouble::read_only, Trouble::moved_away}) {
            // The seek is made on its own while the file is still in order. Commands 0x45 and 0x4D
            // lack the 0x10 bit with which 0x55 seeks by itself, and would otherwise work on
            // cylinder 2.
            EXPECT_EQ(status_of({.ax = 0x1090, .cx = 5}), 0);
            const Registers in{.ax = make_word(0x90, c.command), .bx = 1024, .cx = 0x0305, .dx = 1};
            EXPECT_EQ(status_in_trouble(machine, machine.folder().host_path(c.name), trouble, in), c.status);
        }
        fdd_eject(0);
        EXPECT_TRUE(machine.folder().read(c.name) == c.image(saved, floppy_1250k)) << c.name;
    }
}

// The wait for the end of a command would never end if the controller's line were masked.
TEST_F(FloppyBios, RefusesACommandWhoseInterfaceCannotInterrupt) {
    insert("a.d88", d88_image(contents_for(floppy_640k), floppy_640k));
    const struct {
        uint8_t interface, device, masked, status;
    } cases[] = {
        {3, 0x10, 0x08, 0x40},
        {3, 0x10, 0x04, 0x00},
        {0, 0x70, 0x04, 0x40},
        {0, 0x70, 0x08, 0x00},
    };
    // Clears both floppy lines, bits 2 and 3, so that each row masks exactly one. Masking the line
    // of the interface in use gives 0x40; masking the other one changes nothing.
    const uint8_t others = pic.slave.imr & ~0x0C;
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.device});
        ioport_out8(0xBE, c.interface);
        ioport_out8(0x0A, others | c.masked);
        EXPECT_EQ(status_of({.ax = make_word(c.device, 0x56), .bx = 512, .cx = 0x0200, .dx = 1}), c.status);
    }
    EXPECT_EQ(peek(data, 512), slice(contents, 0, 512));
}

TEST_F(FloppyBios, SensesDrivesAndMedia) {
    insert("a.d88", d88_image({}));
    insert("b.d88", d88_image({}, floppy_640k), 1, true);
    // One drive can answer differently by device type: the write-protected 640 KB disk in drive 1
    // gives 0xC1 as 0x91 and 0x15 as 0x11.
    const std::pair<uint16_t, uint8_t> cases[] = {{0x0490, 0x01}, {0x8490, 0x09}, {0xC490, 0x0D}, {0x0491, 0xC1},
                                                  {0x0411, 0x15}, {0x0492, 0x60}, {0x8492, 0x60}, {0xC492, 0x6C}};
    for (const auto& [ax, status] : cases) EXPECT_EQ(status_of({.ax = ax}), status) << std::hex << ax;

    // Initializing the 1 MB interface must add its drives, 0x0003, and keep the bits of the other
    // devices: 0x1100 becomes 0x1103.
    poke(0x55C, words({0x1100}));
    EXPECT_EQ(status_of({.ax = 0x0393}), 0);
    EXPECT_EQ(peek16(0x55C), 0x1103);
}

TEST_F(FloppyBios, StepsTwiceInFortyCylinderMode) {
    insert("a.d88", d88_image({}, floppy_640k));
    // Seeks to cylinder 3 and returns the cylinder found in a sector ID there, which shows where
    // the head really is. After the mode change below, two steps for each cylinder take it to 6.
    const auto cylinder_reached = [&] { return machine.call(0x1B, {.ax = 0x5A10, .cx = 3}).cx & 0xFF; };
    EXPECT_EQ(cylinder_reached(), 3);
    EXPECT_EQ(status_of({.ax = 0x8E10}), 0);
    // Bit 4, for drive 0, is cleared from the 0xFF that a boot leaves.
    EXPECT_EQ(guest_memory[0x493], 0xEF);
    EXPECT_EQ(cylinder_reached(), 6);
}

TEST_F(FloppyBios, FormatsATrackAndReadsItsIdsInTurn) {
    D88TestTracks tracks = d88_tracks({});
    // Track 5 is cylinder 2, head 1. Emptied, it can hold only what the format below puts there.
    tracks[5].clear();
    insert("a.d88", d88_file(tracks));
    // The format takes four bytes for each sector: cylinder, head, record and length code. Records
    // run down from 26 to 1, so that order on the track and order by number cannot be confused.
    for (uint8_t i = 0; i < 26; ++i) poke(data + 4 * i, {2, 1, low_byte(26 - i), 1});
    EXPECT_EQ(status_of({.ax = 0x5D90, .cx = 0x0102, .dx = 0x0140}), 0);

    EXPECT_EQ(status_of({.ax = 0x5D90, .cx = 0x0152, .dx = 0x0140}), 0xE0) << "the image has no room for cylinder 82";
    // The failed format was sent to cylinder 82, so the head is brought back before the IDs are
    // read.
    status_of({.ax = 0x1090, .cx = 2});

    // Each call returns the next ID on the track, in the order of formatting and not by number.
    for (const uint8_t record : {26, 25, 24}) {
        EXPECT_EQ(machine.call(0x1B, {.ax = 0x4A90, .dx = 0x0100}),
                  (Registers{.ax = 0x0090, .cx = 0x0102, .dx = make_word(record, 1)}));
    }
    EXPECT_EQ(status_of({.ax = 0x0A90, .dx = 0x0100}), 0xE0) << "the track has no FM sector";

    poke(data, Bytes(256, 0x77));
    EXPECT_EQ(status_of({.ax = 0x4590, .bx = 100, .cx = 0x0102, .dx = 0x011A}), 0);
    fdd_eject(0);
    const auto track = parse_d88(machine.folder().read("a.d88")).at(5);
    // A short write fills the sector up with zeros. The buffer holds 0x77 beyond the 100 bytes
    // too, so copying too much would show.
    Bytes padded(100, 0x77);
    padded.resize(256);
    ASSERT_EQ(track.size(), 26U);
    EXPECT_EQ(track[0].data, padded);
    EXPECT_EQ(track[25].data, Bytes(256, 0x40));
}

TEST_F(FloppyBios, FormatsInSingleDensityToo) {
    insert("a.d88", d88_image({}));
    for (uint8_t i = 0; i < 26; ++i) poke(data + 4 * i, {0, 0, low_byte(i + 1), 0});
    // Without the 0x40 bit in the command the track is written in FM. The ID reads below then
    // succeed without that bit and fail with it.
    EXPECT_EQ(status_of({.ax = 0x1D90}), 0);
    EXPECT_EQ(status_of({.ax = 0x0A90}), 0);
    EXPECT_EQ(status_of({.ax = 0x4A90}), 0xE0);
}

TEST_F(FloppyBios, ReadsASectorWithACrcErrorDifferentlyEachTime) {
    D88TestTracks tracks = d88_tracks({});
    Bytes stored(1024, 0xAA);
    stored[2] = 0xFE;  // the fifth repeat of a bit is bit 21 of the sector
    tracks[0][0].data = stored;
    tracks[0][0].status = 0xB0;
    insert("a.d88", d88_file(tracks));

    // The data arrives in spite of the error status. The first read gives the byte as stored, the
    // second clears bit 6 and the third bit 7.
    for (const uint8_t third_byte : {0xFE, 0xBE, 0x7E}) {
        EXPECT_EQ(status_of({.ax = 0x5690, .bx = 1024, .cx = 0x0300, .dx = 1}), 0xB0);
        stored[2] = third_byte;
        EXPECT_EQ(peek(data, 1024), stored);
    }
    EXPECT_EQ(status_of({.ax = 0x5690, .bx = 1024, .cx = 0x0300, .dx = 2}), 0);
    // After sector 2 has been read, sector 1 comes as stored again.
    status_of({.ax = 0x5690, .bx = 1024, .cx = 0x0300, .dx = 1});
    EXPECT_EQ(guest_memory[data + 2], 0xFE);
}

TEST_F(FloppyBios, ServesThe1MbInterruptInHostCodeToo) {
    insert("a.d88", d88_image({}));
    // Moves the interrupt of the 1 MB interface to FD80:0094. The seek must end with the same kind
    // of result as through the handler set at start-up.
    poke(0x13 * 4, words({0x0094, 0xFD80}));
    guest_memory[0x480] |= 0x10;
    guest_memory[0x485] = 1;
    EXPECT_EQ(status_of({.ax = 0x1090, .cx = 4}), 0);
    EXPECT_EQ(peek(0x564, 2), (Bytes{0x20, 4}));
    EXPECT_EQ(guest_memory[0x5A4], 0x0F);
}

TEST_F(FloppyBios, IgnoresAnInterruptOfTheInterfaceThatIsNotSelected) {
    const Bytes work_area = peek(0x400, 0x200);
    // Vector 0x12 belongs to the 640 KB interface and 0x13 to the 1 MB one; each is called while
    // the other is selected, and must leave registers and work area as they were.
    for (const auto& [vector, interface] : {std::pair<uint8_t, uint8_t>(0x12, 3), {0x13, 0}}) {
        ioport_out8(0xBE, interface);
        EXPECT_EQ(machine.call(vector, {}), Registers{});
        EXPECT_EQ(peek(0x400, 0x200), work_area);
    }
}

TEST_F(FloppyBios, HandsADeviceTypeToItsExpansionRom) {
    // Device types index a table of segments from 0x4B0. Type A of device 0xA0 finds 0xD7 at
    // 0x4BA, so the call goes to D700:0018, where a HLT holds the CPU for inspection.
    guest_memory[0x4BA] = 0xD7;
    guest_memory[0xD7018] = 0xF4;
    machine.begin_call(0x1B, {0x06A0, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(machine.run_until([] { return cpu.cs() == 0xD700; }, 2));
    EXPECT_EQ((std::vector<int>{cpu.ip, cpu.ax(), cpu.bx(), cpu.ds(), cpu.bp()}),
              (std::vector<int>{0x18, 0xD700, 0x04B0, 0, cpu.sp()}));
    // From SP upwards lie the caller's AX, BX, CX and DX, the other five registers, and the return
    // address 1000:0003. BP equals SP, so the ROM can reach them all through BP.
    EXPECT_EQ(peek(address::linear(cpu.ss(), cpu.sp()), 22), words({0x06A0, 2, 3, 4, 7, 9, 6, 5, 8, 3, 0x1000}));
}

class HardDiskBios : public testing::Test {
protected:
    static constexpr HardDiskShape shape{6, 4, 33, 256};

    // Starts with CLI and HLT so that a boot from this disk stops at once.
    static Bytes halting_contents() {
        Bytes bytes = disk_pattern(shape.size());
        bytes[0] = 0xFA;
        bytes[1] = 0xF4;
        return bytes;
    }

    EmulatorSettings with_disk() const {
        EmulatorSettings chosen;
        sjis_copy(chosen.hdd_image[0], folder.write("a.hdi", hdi_image(contents, shape)).c_str());
        return chosen;
    }

    // The order of these members matters: with_disk() writes `contents` into `folder` while
    // `machine` is being built, so both must be initialized before it.
    Bytes contents = halting_contents();
    TempFolder folder;
    BootedMachine machine{with_disk()};
};

TEST_F(HardDiskBios, ReadsAndWritesByEitherKindOfAddress) {
    // The geometry comes back as 256 bytes a sector in BX, and DX 0x0421 means 4 heads and 33
    // sectors.
    EXPECT_EQ(machine.call(0x1B, {.ax = 0x8480}), (Registers{.ax = 0x0F80, .bx = 256, .cx = 6, .dx = 0x0421}));

    constexpr uint32_t sector = (1 * 4 + 2) * 33 + 3;
    // Device 0x80 takes cylinder 1, head 2, sector 3, counted from 0, which is sector 201. A
    // length of 0 stands for 0x10000 bytes.
    EXPECT_EQ(machine.call(0x1B, {.ax = 0x0680, .bx = 0, .cx = 1, .dx = 0x0203}).ax, 0x0080);
    EXPECT_EQ(peek(data, 0x10000), slice(contents, sector * 256, 0x10000));

    // Device 0x00 takes a sector number, here 700; the 0xFF in DH must not count. The 600 bytes
    // end 88 bytes into the third sector, and the rest of that sector keeps its contents.
    EXPECT_EQ(machine.call(0x1B, {.ax = 0x0500, .bx = 600, .cx = 700, .dx = 0xFF00, .bp = 1}).ax, 0x0000);
    std::ranges::copy(peek(data + 1, 600), contents.begin() + 700 * 256);
    sxsi_close_files();
    EXPECT_EQ(folder.read("a.hdi"), hdi_image(contents, shape));
}

TEST_F(HardDiskBios, FailsAWriteThatCannotReachTheFile) {
    const std::pair<Trouble, uint8_t> cases[] = {
        {Trouble::full_disk, 0x70}, {Trouble::moved_away, 0x60}, {Trouble::read_only, 0x70}};
    for (const auto& [trouble, status] : cases) {
        // 0x05 writes and 0x0D formats. Both must report the trouble and leave the file as it was.
        for (const uint16_t ax : {0x0580, 0x0D80}) {
            EXPECT_EQ(status_in_trouble(machine, folder.host_path("a.hdi"), trouble, {.ax = ax, .bx = 512}), status);
        }
    }
    EXPECT_TRUE(folder.read("a.hdi") == hdi_image(contents, shape));
}

TEST_F(HardDiskBios, AnswersEveryCommand) {
    // The disk has 6 * 4 * 33 = 792 sectors, so 791 is the last. One more byte than that sector
    // holds gives 0x40, but a start at 792 gives 0xD0. A format must begin at sector 0 of a track:
    // DX = 1 gives 0x30.
    const std::pair<Registers, uint8_t> cases[] = {
        {{.ax = 0x0180}, 0x00},
        {{.ax = 0x0780}, 0x00},
        {{.ax = 0x0F80}, 0x00},
        {{.ax = 0x0480}, 0x0F},
        {{.ax = 0x0280}, 0x40},
        {{.ax = 0x0E80}, 0x40},
        {{.ax = 0x0684}, 0x60},
        {{.ax = 0x0680, .dx = 33}, 0xD0},
        {{.ax = 0x0680, .dx = 0x0400}, 0xD0},
        {{.ax = 0x0680, .cx = 6}, 0xD0},
        {{.ax = 0x0600, .cx = 792}, 0xD0},
        {{.ax = 0x0600, .bx = 257, .cx = 791}, 0x40},
        {{.ax = 0x0681}, 0xD0},
        {{.ax = 0x8D80}, 0xD0},
        {{.ax = 0x0D80, .dx = 1}, 0x30},
        {{.ax = 0x0D80, .cx = 5}, 0x00},
    };
    for (const auto& [in, status] : cases) {
        const Registers out = machine.call(0x1B, in);
        EXPECT_EQ(out.ah(), status) << std::hex << in.ax;
        EXPECT_EQ(out.carry, status >= 0x20);
    }
    // Reads back the track that the last row formatted, cylinder 5, head 0: 33 sectors filled with
    // 0xE5.
    machine.call(0x1B, {.ax = 0x0680, .bx = 33 * 256, .cx = 5});
    EXPECT_EQ(peek(data, 33 * 256), Bytes(33 * 256, 0xE5));
}

}  // namespace
}  // namespace ovx
