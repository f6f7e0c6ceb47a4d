/*
 * Saves a running machine to a file, edits or replays that file, and compares what comes back with
 * what was saved. save() writes the file and returns it parsed, load() writes a possibly edited
 * copy under another name and loads it, and check() asks about conflicts without loading. The
 * emulator's state is global (settings, cpu, sound_stream), so a test that must prove that the
 * load did the work first leads this state elsewhere or resets it.
 */
#include "state/statefile.h"

#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "bios/hostdrv/hostdrv.h"
#include "common/sjis.h"
#include "disk/diskmedia.h"
#include "disk/fdd.h"
#include "disk/sxsi.h"
#include "machine/devices/keyboard.h"
#include "machine/event.h"
#include "pccore/pccore.h"
#include "sound/stream.h"
#include "support/disk_images.h"
#include "support/headless/busy_machine.h"
#include "support/headless/dos_redirector.h"
#include "support/patch_file.h"
#include "support/state_file.h"

namespace ovx {
namespace {

using enum SoundBoardType;

EmulatorSettings machine_with(const char* model, SoundBoardType board) {
    EmulatorSettings chosen;
    sjis_copy(chosen.model, model);
    chosen.sound_board = board;
    chosen.graphic_charger = GraphicCharger::egc;
    chosen.power_on_test = false;
    return chosen;
}

// A failed save is recorded but does not stop the test, since gtest's ASSERT macros only work in
// functions that return void.
ParsedState save(const TempFolder& folder, const char* name = "state") {
    EXPECT_EQ(statefile_save(folder.path(name).c_str()), 0);
    return ParsedState(folder.read(name));
}

// The copy goes to "edited", so the file "state" that save() wrote stays as it was.
int load(const TempFolder& folder, const ParsedState& state) {
    return statefile_load(folder.write("edited", state.bytes()).c_str());
}

std::pair<int, std::string> check(const std::string& path) {
    // Zeroed, so that the text has an end even when the check writes nothing into it.
    std::array<char, 256> conflicts{};
    const int result = statefile_check(path.c_str(), conflicts);
    return {result, conflicts.data()};
}

// Not compared: the scheduler's slice, the renderer's marks, the image's date, and the phase of a tone that nobody
// hears.
std::string sections_that_differ(const ParsedState& one, ParsedState other) {
    // The count is compared apart, because the loop never visits a section that only `other` has.
    // Sections are matched by tag, so a different order does not show.
    std::string tags = one.sections.size() == other.sections.size() ? "" : "their number ";
    for (const auto& [tag, version, payload] : one.sections) {
        const bool may_differ = tag == "CPU286" || tag == "GDC2" || tag == "FDD" || tag == "BEEP";
        if (!may_differ && payload != other[tag]) tags += tag + " ";
    }
    return tags;
}

// Without an instrument, the machine has no MIDI interface.
void add_instrument(const TempFolder& folder) {
    // The configuration maps program 0 of bank 0 to sine.pat. Both callers write these files
    // before they build the machine on the folder.
    folder.write("sine.pat", patch_file({looped_sine()}));
    folder.write("timidity.cfg", "bank 0\n0 sine");
}

class Resumed : public testing::TestWithParam<std::tuple<std::string, SoundBoardType>> {};

INSTANTIATE_TEST_SUITE_P(Every, Resumed,
                         testing::Combine(testing::Values("VM", "VX", "EPSON"),
                                          testing::Values(none, pc9801_14, pc9801_26k, pc9801_86, pc9801_26k_86,
                                                          pc9801_118, pc9801_86_adpcm, speak, spark, amd98)),
                         [](const auto& test) {
                             // gtest needs unique names without spaces or punctuation, so the
                             // board appears as its number after the model. Three models and ten
                             // boards give 30 cases.
                             return std::get<0>(test.param) + std::to_string(static_cast<int>(std::get<1>(test.param)));
                         });

// Runs the same 15 frames twice from one save: first straight on, then after a load into a machine
// that was changed in between. The fingerprint, the sections and the floppy image must agree.
TEST_P(Resumed, MachineGoesOnAsIfItHadNeverStopped) {
    const auto& [model, board] = GetParam();
    const TempFolder folder;
    add_instrument(folder);
    TestMachine machine(machine_with(model.c_str(), board), &folder);
    ASSERT_TRUE(boot_busy_guest(machine));
    // The save falls after 10 to 16 frames, depending on the board, so the cases do not all stop
    // the guest at the same point.
    machine.run_frames(10 + static_cast<int>(board) % 7, true);

    ParsedState saved = save(folder);
    // The guest writes to its floppy while it runs, so the replay needs the image as it was at the
    // save.
    const Bytes disk = folder.read("busy.d88");
    const std::string at_save = machine_fingerprint();
    machine.run_frames(15, true);
    const std::string expected = machine_fingerprint();
    ParsedState expected_records = save(folder);
    // Ejecting first lets a track that still waits in memory reach the file before it is read.
    fdd_eject(0);
    const Bytes expected_disk = folder.read("busy.d88");
    // The 15 frames must change something, or a load that did nothing could pass. FMBOARD is the
    // exception: without a sound board it has to stay the same.
    ASSERT_NE(expected, at_save);
    ASSERT_NE(expected_disk, disk);
    ASSERT_EQ(expected_records["FMBOARD"] == saved["FMBOARD"], board == none);
    ASSERT_TRUE(expected_records["MPU98II"] != saved["MPU98II"]);

    // Leads the machine away from the saved one, so that what matches later came from the file. A
    // VM becomes an EPSON and the others a VM; spark becomes pc9801_118 and the other boards
    // spark.
    settings = machine_with(model == "VM" ? "EPSON" : "VM", board == spark ? pc9801_118 : spark);
    settings.clock_multiple = 5;
    settings.extended_memory_mb = 3;
    pccore_reset();
    ASSERT_TRUE(boot_busy_guest(machine));
    fdd_eject(0);

    // Put back after the ejection, which may still write to the file, and before the load, which
    // opens the image again.
    folder.write("busy.d88", disk);
    ASSERT_EQ(load(folder, saved), 0);
    machine.run_frames(15, true);
    EXPECT_EQ(machine_fingerprint(), expected);
    EXPECT_EQ(sections_that_differ(save(folder), expected_records), "");
    fdd_eject(0);
    EXPECT_TRUE(folder.read("busy.d88") == expected_disk);
}

TEST(StateFormat, HasItsSectionsInOrderAndAtTheirSizes) {
    TestMachine machine(machine_with("EPSON", pc9801_86_adpcm));
    const ParsedState saved = save(machine.folder());

    // The 15-letter name is padded with a zero to 16 bytes, and the 17-character text with zeros
    // to 48. Bytes 44 and 45 are then set inside that padding; byte 44 is the one that the "other
    // version" case changes.
    Bytes header = to_bytes("Orvalendrimatic");
    header.resize(16);
    for (const char c : std::string("create by OVX.EXE")) header.push_back(c);
    header.resize(48);
    header[44] = 0x2A;
    header[45] = 0x03;
    EXPECT_EQ(saved.header, header);

    std::string listing;
    for (const auto& section : saved.sections) {
        listing += section.tag + ":" + std::to_string(section.payload.size()) + " ";
    }
    // Sizes depend on the model and board chosen above. FMBOARD's 328936 is 1068 + 16 + 262228 +
    // 65624, the opn, psg, adpcm and pcm of the next test. EVENT's 24 is 8 bytes and one record of
    // 16.
    EXPECT_EQ(listing,
              "PCCORE:28 CPU286:104 MEMORY:1245184 EXTMEM:1048576 ARTIC:8 CGROM:12 CGWINDOW:12 CRTC:24 CRTC2:6 "
              "DMAC:140 EGC:636 EPSON:131074 FDC:32884 EMSIO:20 GDC1:768 GDC2:7 PIT:40 MOUSE:36 NECIO:1 NMIIO:4 "
              "OVXSYSPORT:48 PIC:24 RS232C:16 SYSTEMPORT:1 uPD4990:20 VRAMCTRL:4 TEXTRAM:12 GAIJI:8192 EVENT:24 "
              "CALENDAR:40 KEYSTAT:6 PALEVENT:8268 MPU98II:1312 FDD:1104 SXSI:12 FMBOARD:328936 BEEP:2084 "
              "MUSICGEN:20 AMD98:4 TERMINATE:0 ");
    EXPECT_TRUE(saved.bytes() == machine.folder().read("state"));  // the padding too
}

TEST(StateFormat, SizesTheSoundBoardByItsChips) {
    // opn already includes the 4 bytes that the section has even without a board, so it is added
    // once. For pc9801_26k_86 that gives 1068 + 2 * 16 + 65624 = 66724.
    constexpr size_t opn = 4 + 8 + 1040 + 16, psg = 16, adpcm = 262228, pcm = 65624;
    const std::map<SoundBoardType, size_t> sizes = {
        {none, 4},
        {pc9801_14, 24},
        {pc9801_26k, opn + psg},
        {pc9801_86, opn + psg + pcm},
        {pc9801_26k_86, opn + 2 * psg + pcm},
        {pc9801_118, opn + psg + 592},
        {speak, opn + psg + adpcm},
        {spark, opn + psg + adpcm},
        {amd98, 4 + 3 * psg},
    };
    for (const auto& [board, size] : sizes) {
        TestMachine machine(machine_with("VX", board));
        EXPECT_EQ(save(machine.folder())["FMBOARD"].size(), size) << static_cast<int>(board);
    }
}

TEST(StateLoad, SkipsWhatItDoesNotKnowAndRefusesWhatIsUnsafe) {
    // Offsets count from the start of the payload. In EVENT the number of events is at 0, the
    // first record's tag at 8 and its procedure at 20.
    const auto put = [](Bytes& payload, size_t offset, uint32_t word) {
        store_le<uint32_t>(&payload.at(offset), word);
    };
    // A count of 2, four more bytes, and two equal records of 16. The length 32 is spelled out
    // because the text contains zero bytes, at which it would otherwise end.
    const auto repeat_event = [](ParsedState& s) {
        s["EVENT"] = {2, 0, 0, 0, 0, 0, 0, 0};
        for (const char c : std::string("pit \1\0\0\0\0\0\0\0epitpit \1\0\0\0\0\0\0\0epit", 32)) {
            s["EVENT"].push_back(c);
        }
    };
    // `checked` is expected from statefile_check and `loaded` from statefile_load: 0 accepts, -1
    // refuses, and 0x80 goes on without the unknown part. The two may disagree in either
    // direction: a longer PIC block fails the check but loads, while a clock multiple of 0 passes
    // the check and is refused by the load.
    const struct {
        const char* name;
        std::function<void(ParsedState&)> edit;
        int checked, loaded;
    } cases[] = {
        {"untouched", [](ParsedState&) {}, 0, 0},
        {"other version", [](ParsedState& s) { ++s.header[44]; }, -1, -1},
        {"not led by the configuration", [](ParsedState& s) { std::swap(s.sections[0], s.sections[1]); }, 0, -1},
        {"no end", [](ParsedState& s) { s.sections.pop_back(); }, -1, -1},
        {"unknown section", [](ParsedState& s) { s.sections[4].tag = "NEWCHIP"; }, 0x80, 0x80},
        {"section version", [](ParsedState& s) { s.sections[9].version = 1; }, -1, 0},
        {"longer block", [](ParsedState& s) { s["PIC"].resize(28); }, -1, 0},
        {"shorter block", [](ParsedState& s) { s["PIC"].resize(20); }, -1, -1},
        {"unknown DMA procedure", [&](ParsedState& s) { put(s["DMAC"], 12, 1); }, 0, 0x80},
        {"unknown event", [&](ParsedState& s) { put(s["EVENT"], 8, 1); }, 0, 0x80},
        {"unknown event procedure", [&](ParsedState& s) { put(s["EVENT"], 20, 1); }, 0, 0x80},
        {"33 events", [&](ParsedState& s) { put(s["EVENT"], 0, 33); }, 0, -1},
        {"fired before it is due", [&](ParsedState& s) { put(s["EVENT"], 16, 2); }, 0, -1},
        {"one event twice", repeat_event, 0, -1},
        {"clock multiple 0", [&](ParsedState& s) { put(s["PCCORE"], 4, 0); }, 0, -1},
        {"segment base", [&](ParsedState& s) { put(s["CPU286"], 0x20, 0x7FFFFFFF); }, 0, -1},
        {"EGC position", [&](ParsedState& s) { put(s["EGC"], 60, 4000); }, 0, -1},
        {"reply index", [&](ParsedState& s) { put(s["OVXSYSPORT"], 36, 16); }, 0, -1},
        {"endless reply", [](ParsedState& s) { std::fill_n(&s["OVXSYSPORT"][16], 16, 'a'); }, 0, -1},
        {"endless path", [](ParsedState& s) { std::fill_n(s["FDD"].begin(), 260, 'a'); }, -1, -1},
        {"device type", [](ParsedState& s) { s["SXSI"][0] = 9; }, -1, -1},
    };
    TestMachine machine;
    const ParsedState saved = save(machine.folder());
    for (const auto& c : cases) {
        ParsedState edited = saved;
        c.edit(edited);
        EXPECT_EQ(load(machine.folder(), edited), c.loaded) << c.name;
        // Must follow load(), which has just written the file "edited".
        EXPECT_EQ(check(machine.folder().path("edited")).first, c.checked) << c.name;
        // The machine has to keep running after a refused load too, and the next case loads into
        // this same machine.
        machine.run_frames(1, true);
    }
}

TEST(StateLoad, KeepsWhatTheGuestWroteOverTheSoundRom) {
    constexpr uint32_t vector_table = 0xCEE00;
    TestMachine machine;
    // Save and load happen in one machine, so the byte is lost if loading puts ROM contents back
    // over the restored memory.
    mem_write8(vector_table, 0x77);
    ASSERT_EQ(load(machine.folder(), save(machine.folder())), 0);
    EXPECT_EQ(mem_read8(vector_table), 0x77);
}

TEST(StateLoad, RebuildsTheRomBanksThatTheFileLacks) {
    // Switches the bank through the ports and reads the 32 KB from 0xF8000 to 0xFFFFF.
    const auto second_bank = [] {
        ioport_out8(0xC07, 0x2A);  // an EPSON takes it from its backup
        ioport_out8(0x43D, 0x10);
        Bytes bytes(0x8000);
        mem_read_block_linear(0xF8000, bytes);
        return bytes;
    };
    const TempFolder folder;
    for (const char* model : {"VM", "EPSON"}) {
        std::optional<TestMachine> machine(std::in_place, machine_with(model, none));
        ioport_out8(0xC07, 0xA6);  // fills that backup
        // Saved before second_bank() touches the ports, so the bank has to be switched again after
        // the load.
        const ParsedState saved = save(folder);
        const Bytes expected = second_bank();

        // emplace destroys the first machine before it builds the next, so the two never overlap
        // in the global state, and the load meets a fresh VX.
        machine.emplace(machine_with("VX", none));
        ASSERT_EQ(load(folder, saved), 0);
        EXPECT_TRUE(second_bank() == expected) << model;
    }
}

TEST(StateLoad, TakesTheMidiDevicesSectionTwice) {
    const TempFolder folder;
    add_instrument(folder);
    TestMachine machine({}, &folder);
    ioport_in8(0xE0D2);
    const uint32_t sources = sound_stream.source_count;
    ParsedState saved = save(folder);
    // The copy goes in front of the last section, because a file that does not end with its
    // closing section is refused. Loading the device a second time must not add another sound
    // source.
    saved.sections.insert(saved.sections.end() - 1, {"CMMPU98", 0, saved["CMMPU98"]});
    ASSERT_EQ(load(folder, saved), 0);
    EXPECT_EQ(sound_stream.source_count, sources);
}

TEST(StateLoad, RunsNoLongerThanAFrameWhateverTheSavedSlice) {
    // Both signs are tried, as the clocks left may also be negative; hence the absolute value
    // below. The queued key makes sure that an event is pending in the file.
    for (const int32_t slice : {-500'000'000, 500'000'000}) {
        TestMachine machine;
        machine.run_frames(1);
        kbd_queue_key(0x1D);
        ParsedState saved = save(machine.folder());
        store_le<int32_t>(&saved["CPU286"][0x5C], slice);
        store_le<int32_t>(&saved["CPU286"][0x60], slice);
        ASSERT_EQ(load(machine.folder(), saved), 0);
        EXPECT_LE(std::abs(cpu.remaining_clocks), max_slice_clocks) << slice;
    }
}

TEST(StateLoad, TellsTheKeyboardsEventFromTheMouses) {
    TestMachine machine;
    kbd_queue_key(0x1D);
    const int32_t due = event_remaining(EventId::keyboard);
    ASSERT_GT(due, 0);
    ParsedState saved = save(machine.folder());
    // The record is tagged "mous" although the event is the keyboard's, so the tag alone does not
    // settle which event to restore.
    EXPECT_EQ(Bytes(&saved["EVENT"][8], &saved["EVENT"][12]), to_bytes("mous"));

    ASSERT_EQ(load(machine.folder(), saved), 0);
    EXPECT_EQ(event_remaining(EventId::keyboard), due);
    EXPECT_FALSE(event_is_pending(EventId::mouse));
}

TEST(StateCheck, ListsTheImagesThatChangedAfterTheSave) {
    namespace fs = std::filesystem;
    const TempFolder folder;
    EmulatorSettings chosen = machine_with("VX", none);
    sjis_copy(chosen.hdd_image[0], folder.write("hard.hdi", hdi_image({})).c_str());
    TestMachine machine(chosen, &folder);
    ASSERT_TRUE(boot_busy_guest(machine));
    diskmedia_insert_fdd(1, folder.write("second.fdi", fdi_image({})).c_str());

    // The guest has a track waiting to be written, and the file's date is long past.
    const auto age = [&](const char* name) {
        fs::last_write_time(folder.host_path(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    age("busy.d88");
    const ParsedState saved = save(folder);
    // A track that the save had left waiting would be written here and give busy.d88 a new date.
    // The empty list shows that this does not count as a change.
    fdd_eject(0);
    EXPECT_EQ(check(folder.path("state")), std::pair(0, std::string()));

    // This moves the date back, not forward, and still counts as "updated": a date that differs is
    // enough. Drives and disks are numbered from 1 in the text.
    age("hard.hdi");
    fs::remove(folder.host_path("second.fdi"));
    EXPECT_EQ(check(folder.path("state")), std::pair(1, std::string("FDD2: not found\r\nSASI1: updated\r\n")));

    fdd_eject(1);
    // An image that is gone does not make the load fail; its drive just stays empty.
    ASSERT_EQ(load(folder, saved), 0);
    EXPECT_TRUE(fdd_has_image(0));
    EXPECT_FALSE(fdd_has_image(1));
    EXPECT_EQ(sxsi_get_path(0), folder.path("hard.hdi"));
}

TEST(StateLoad, ReopensHostFilesOnlyAsTheSettingsAllow) {
    TestMachine machine;
    const TempFolder& folder = machine.folder();
    folder.write("root/first", "");
    folder.write("root/save", "old");
    folder.write("private", "secret");
    sjis_copy(settings.hostdrv_root, folder.path("root").c_str());
    settings.hostdrv_access = 3;

    DosRedirector dos(machine, 5);
    dos.command("open_hostdrv");
    ASSERT_EQ(dos.open("\\FIRST", 0), 0);
    ASSERT_EQ(dos.open("\\SAVE", 2), 0);
    // This word selects the open file for the next call: 0 is FIRST, which gets closed, and 1 is
    // SAVE. SAVE must keep its number across the load although the one before it is free.
    mem_write16(DosRedirector::sft + 0x0B, 0);
    ASSERT_EQ(dos.call(0x06), 0);
    mem_write16(DosRedirector::sft + 0x0B, 1);
    ParsedState saved = save(folder);
    ASSERT_EQ(saved["HOSTDRV"].size(), 12U + 12 + 4 + 4 + 268);

    ASSERT_EQ(load(folder, saved), 0);
    EXPECT_EQ(dos.write("new"), 0);
    EXPECT_EQ(folder.read_text("root/save"), "new");

    settings.hostdrv_access = 1;
    ASSERT_EQ(load(folder, saved), 0);
    // Raised again before the write, so error 29, a write fault, comes from how the load reopened
    // the file and not from the setting at the time of writing.
    settings.hostdrv_access = 3;
    EXPECT_EQ(dos.write("bad"), 29);

    // The first path lies outside the shared folder; the second begins with that folder's path but
    // leads out of it. Access is 3 here, so the path alone causes error 30, a read fault.
    for (const std::string& path : {folder.path("private"), folder.path("root/../private")}) {
        std::copy_n(path.c_str(), path.size() + 1, &saved["HOSTDRV"][40]);
        ASSERT_EQ(load(folder, saved), 0);
        dos.regs.cx = 3;
        EXPECT_EQ(dos.call(0x08), 30) << path;
    }
}

TEST(StateLoad, HostDriveGoesOnWithItsSearchAndItsFilesInFolders) {
    TestMachine machine;
    const TempFolder& folder = machine.folder();
    for (const char* name : {"root/one", "root/two", "root/three"}) folder.write(name, "");
    folder.write("root/表示/deep.txt", "deep");  // the first trail byte is that of '\'
    sjis_copy(settings.hostdrv_root, folder.path("root").c_str());
    settings.hostdrv_access = 3;

    DosRedirector dos(machine, 5);
    dos.command("open_hostdrv");
    ASSERT_EQ(dos.open("\\\x95\x5C\x8E\xA6\\DEEP.TXT", 0), 0);
    dos.set_path("\\????????.???", "???????????");
    mem_write8(DosRedirector::sda + dos.at.attribute, 0x10);
    ASSERT_EQ(dos.call(0x1B), 0);  // "."
    ASSERT_EQ(dos.call(0x1C), 0);  // ".."
    // Takes the first of the four real entries, three files and a folder, which leaves three for
    // the loop. Their order is up to the host, so the test compares the two runs and not names.
    ASSERT_EQ(dos.call(0x1C), 0);
    const ParsedState saved = save(folder);
    std::string rest;
    while (dos.call(0x1C) == 0) rest += DosRedirector::text_at(DosRedirector::sda + dos.at.found, 11) + "|";
    ASSERT_EQ(std::ranges::count(rest, '|'), 3);

    // Drops the open file and the search, so that both can only come back from the state file.
    hostdrv_reset();
    ASSERT_EQ(load(folder, saved), 0);
    std::string resumed;
    while (dos.call(0x1C) == 0) resumed += DosRedirector::text_at(DosRedirector::sda + dos.at.found, 11) + "|";
    EXPECT_EQ(resumed, rest);
    // Asks for more than the file's 4 bytes; the call leaves the number actually read in cx.
    dos.regs.cx = 10;
    ASSERT_EQ(dos.call(0x08), 0);
    EXPECT_EQ(DosRedirector::text_at(DosRedirector::transfer, dos.regs.cx), "deep");
}

}  // namespace
}  // namespace ovx
