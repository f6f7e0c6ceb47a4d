/*
 * Drives a host folder that DOS sees as a network drive, run as DOS 3 and as DOS 5, and compares
 * what the guest is told with what lies on the host. The fixture fills a temporary folder, enters
 * the root in the global settings and opens the drive by command. A test then sets a path or
 * registers, calls a redirector function by number and reads the answer from registers and DOS's
 * tables in guest memory. Position and size in the file table entry carry over between calls, so
 * their order counts.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/sjis.h"
#include "support/headless/dos_redirector.h"

namespace ovx {
namespace {

using Dos = DosRedirector;

// The low bytes of INT 2Fh functions 11xxh, by which DOS hands file work to a network redirector.
enum Function : uint8_t {
    install_check = 0x00,
    change_directory = 0x05,
    close_file = 0x06,
    commit = 0x07,
    read_file = 0x08,
    set_attributes = 0x0E,
    get_attributes = 0x0F,
    rename_file = 0x11,
    delete_file = 0x13,
    create = 0x17,
    find_first = 0x1B,
    find_next = 0x1C,
    redirection = 0x1E,
    seek_from_end = 0x21,
    extended_open = 0x2E,
};

constexpr uint32_t sft_index = Dos::sft + 0x0B, sft_size = Dos::sft + 0x11, sft_position = Dos::sft + 0x15;

// "表示": the first character's trail byte is that of '\'.
const std::string hyouji = "\x95\x5C\x8E\xA6";

// The parameter is DOS's major version.
class HostDrive : public testing::TestWithParam<uint8_t> {
protected:
    // The settings must be complete before the drive is opened. The names include what a listing
    // has to change or leave out, and secret.txt lies beside the root, so a path that climbs out
    // would have something to find.
    HostDrive() {
        host.write("root/readme.txt", "hello, world");
        host.write("root/verylongname.html", "long");
        host.write("root/a b+c.d", "");
        host.write("root/.hidden", "");
        host.write("root/表示/ゲーム.dat", "game");
        host.write("secret.txt", "outside");
        sjis_copy(settings.hostdrv_root, host.path("root").c_str());
        settings.hostdrv_access = 3;
        EXPECT_EQ(dos.command("open_hostdrv"), "ok");
    }

    std::string read(uint16_t count) {
        dos.regs.cx = count;
        EXPECT_EQ(dos.call(read_file), 0);
        return Dos::text_at(Dos::transfer, dos.regs.cx);
    }

    // DOS puts the search template below the folder that it searches.
    std::set<std::string> search(std::string_view pattern, uint8_t attributes, const std::string& folder = "\\") {
        dos.set_path(folder + "????????.???", pattern);
        mem_write8(Dos::sda + dos.at.attribute, attributes);
        std::set<std::string> names;
        // The last answer stays in AX for the caller to check: 18 when the names ran out, 3 when
        // the folder was not found.
        for (int status = dos.call(find_first); status == 0; status = dos.call(find_next)) {
            names.insert(Dos::text_at(Dos::sda + dos.at.found, 11));
            if (attributes == 0x08) break;
        }
        return names;
    }

    // Takes in the whole temporary folder and not just the root, so changes outside the root show
    // too. Folders count as entries of their own.
    std::map<std::string, Bytes> host_files() const {
        std::map<std::string, Bytes> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(host.host_path())) {
            files[entry.path()] = read_host_file(entry.path());
        }
        return files;
    }

    TempFolder host;
    TestMachine machine;
    Dos dos{machine, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Dos, HostDrive, testing::Values(3, 5));

TEST_P(HostDrive, AnswersOnlyItsOwnCallsAndOnlyWhileOpen) {
    EXPECT_EQ(dos.command("check_hostdrv"), "0.74");
    EXPECT_EQ(dos.command("open_hostdrv"), "ng");
    EXPECT_EQ(dos.call(install_check), 0);
    EXPECT_EQ(dos.regs.ax, 0x11FF);
    EXPECT_EQ(dos.call(0x01), Dos::passed_on);
    EXPECT_EQ(dos.call(0x2F), Dos::passed_on);
    EXPECT_EQ(dos.call(get_attributes, false), 5);

    // The file table entry and the search block are another drive's.
    for (const uint8_t function : {0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x1C, 0x21, 0x2D}) {
        EXPECT_EQ(dos.call(function), Dos::passed_on) << int{function};
    }
    Dos::put_text(Dos::cds, "A:\\");
    EXPECT_EQ(dos.open("\\README.TXT", 0), Dos::passed_on);

    dos.command("close_hostdrv");
    EXPECT_EQ(dos.call(install_check), Dos::passed_on);
    settings.hostdrv_root = {};
    EXPECT_EQ(dos.command("open_hostdrv"), "ng");
}

TEST_P(HostDrive, NamesItsRedirection) {
    dos.regs.parameter = 0x5F02;
    EXPECT_EQ(dos.call(redirection), 0);
    EXPECT_EQ(Dos::text_at(0x23000, 2), "H:");
    EXPECT_EQ(Dos::text_at(Dos::sft, 10), R"(\\HOSTDRV\)");
    dos.regs.bx = 1;
    EXPECT_EQ(dos.call(redirection), 18);
}

TEST_P(HostDrive, ListsHostFilesUnderDosNames) {
    using Names = std::set<std::string>;
    // "a b+c.d" loses its blank and plus, the long name is cut to eight and three characters, and
    // .hidden is left out. Attribute 0 keeps the folder out as well.
    EXPECT_EQ(search("???????????", 0x00), (Names{"README  TXT", "VERYLONGHTM", "ABC     D  "}));
    EXPECT_EQ(dos.regs.ax, 18);
    EXPECT_EQ(search("????????   ", 0x10), (Names{".          ", "..         ", hyouji + "       "}));
    EXPECT_EQ(search("???????????", 0x08), Names{"_HOSTDRIVE_"});
    EXPECT_EQ(search("NOTHING ???", 0x00), Names{});

    // The folder searched is the template's, whichever is the current one.
    const std::string folder = "\\" + hyouji + "\\";
    EXPECT_EQ(search("????????DAT", 0x00, folder), Names{"\x83\x51\x81\x5B\x83\x80  DAT"});
    EXPECT_EQ(mem_read16(Dos::sda + dos.at.found + 28), 4);
    EXPECT_GE(mem_read16(Dos::sda + dos.at.found + 24) >> 9, 2020 - 1980);
    // The backslash and two characters of two bytes each. The trail byte 5Ch inside must not be
    // taken for a separator.
    dos.set_path(folder.substr(0, 5));
    ASSERT_EQ(dos.call(change_directory), 0);
    EXPECT_EQ(Dos::text_at(Dos::cds + 9, 6), folder.substr(0, 5) + '\0');
    EXPECT_EQ(search("README  ???", 0x00), Names{"README  TXT"});
    EXPECT_EQ(search("???????????", 0x00, "\\MISSING\\"), Names{});
    EXPECT_EQ(dos.regs.ax, 3);
}

TEST_P(HostDrive, AnswersPathCalls) {
    const struct {
        Function function;
        std::string path;
        int status;
    } cases[] = {
        {change_directory, "", 0},
        {change_directory, "\\", 3},
        {change_directory, "\\README.TXT", 3},
        {get_attributes, "\\VERYLONG.HTM", 0},
        {get_attributes, "\\VERYLONGNAME.HTML", 2},
        {get_attributes, "\\README.TXT\\", 2},
        {set_attributes, "\\README.TXT", 0},
        {set_attributes, "\\MISSING", 2},
        {rename_file, "\\README.TXT", 5},
        {rename_file, "\\MISSING", 3},
        {delete_file, "\\README.TXT", 5},
        {delete_file, "\\" + hyouji, 3},
    };
    // Setting attributes is accepted, while renaming and deleting are refused with 5 even at
    // access 3. Names and contents must come through all of it.
    const auto before = host_files();
    for (const auto& c : cases) {
        dos.set_path(c.path);
        EXPECT_EQ(dos.call(c.function), c.status) << int{c.function} << " " << c.path;
    }
    EXPECT_EQ(host_files(), before);
}

TEST_P(HostDrive, ReadsSeeksAndCloses) {
    ASSERT_EQ(dos.open("\\README.TXT", 0), 0);
    // Bit 15 marks a file on a network drive, bit 6 one not yet written to, and the low bits give
    // drive 7, H:.
    EXPECT_EQ(mem_read16(Dos::sft + 5), 0x8047);
    EXPECT_EQ(read(5), "hello");
    EXPECT_EQ(read(100), ", world");
    EXPECT_EQ(read(100), "");
    mem_write16(sft_position, 5000);
    EXPECT_EQ(read(100), "");

    // CX:DX counts back from the end: 12 - 5 = 7.
    dos.regs.cx = 0;
    dos.regs.dx = 5;
    EXPECT_EQ(dos.call(seek_from_end), 0);
    EXPECT_EQ(dos.regs.ax, 7);
    EXPECT_EQ(dos.write("no"), 5);
    EXPECT_EQ(dos.call(commit), 0);

    // The host has no locks and no extended attributes: these are claimed, and answered with the caller's registers.
    for (const uint8_t function : {0x0A, 0x0B, 0x2D}) {
        // With carry set beforehand, an answer that leaves the registers alone comes back as the
        // caller's own AX, 110Ah for function 0Ah.
        dos.regs.flags = flag::carry;
        EXPECT_EQ(dos.call(function), make_word(function, 0x11)) << int{function};
    }
    EXPECT_EQ(dos.call(close_file), 0);
    dos.regs.cx = 1;
    EXPECT_EQ(dos.call(read_file), 30);

    ASSERT_EQ(dos.open("\\" + hyouji + "\\\x83\x51\x81\x5B\x83\x80.DAT", 0), 0);
    EXPECT_EQ(mem_read16(sft_index), 0);  // the freed place
    EXPECT_EQ(read(100), "game");
}

TEST_P(HostDrive, CreatesWritesAndTruncates) {
    const std::string text = std::string(3000, 'x') + "end";
    ASSERT_EQ(dos.open("\\" + hyouji + "\\" + hyouji + ".SAV", 2, create), 0);
    EXPECT_EQ(dos.write(text), 0);
    EXPECT_EQ(host.read_text("root/表示/表示.SAV"), text);
    // A write of no bytes cuts the file at the position, here from 3,003 bytes to 2.
    mem_write16(sft_position, 2);
    EXPECT_EQ(dos.write(""), 0);
    EXPECT_EQ(host.read_text("root/表示/表示.SAV"), "xx");
    EXPECT_EQ(mem_read16(sft_size), 2);

    ASSERT_EQ(dos.open("\\README.TXT", 2, create), 0);
    EXPECT_EQ(mem_read16(sft_size), 0);
    EXPECT_EQ(host.read_text("root/readme.txt"), "");
}

TEST_P(HostDrive, OpensByTheExtendedAction) {
    // The action's low digit is for a file that exists (0 fails, 1 opens, 2 replaces), the next
    // digit for one that does not (0 fails, 1 creates). CX answers 1 for opened, 2 for created, 3
    // for replaced. The order of the cases matters: \NEW is missing only until the second, and
    // README.TXT has its 12 bytes only until action 12h empties it.
    const struct {
        const char* path;
        uint16_t action;
        int status;
        uint16_t result, size;
    } cases[] = {
        {"\\NEW", 0x01, 3, 0, 0},         {"\\NEW", 0x11, 0, 2, 0},        {"\\README.TXT", 0x10, 5, 0, 0},
        {"\\README.TXT", 0x11, 0, 1, 12}, {"\\README.TXT", 0x12, 0, 3, 0}, {"\\A{B", 0x11, 0, 1, 4},
    };
    host.write("root/A{B", "save");  // listed as AB
    for (const auto& c : cases) {
        mem_write16(Dos::sda + 0x2DD, c.action);
        mem_write8(Dos::sda + 0x2E1, 0x42);
        ASSERT_EQ(dos.open(c.path, 0, extended_open), c.status) << c.path << " " << c.action;
        if (c.status) continue;
        EXPECT_EQ(dos.regs.cx, c.result);
        EXPECT_EQ(mem_read16(sft_size), c.size);
        dos.call(close_file);
    }
}

TEST_P(HostDrive, NoNameLeadsOutOfTheRoot) {
    const auto before = host_files();
    for (const char* path : {"\\..\\SECRET.TXT", "\\../X", "\\A/../B", "\\/TMP/X", "\\C:X", "\\..", "\\.", "\\A\x01",
                             "\\\x81/X", "\\README X.TXT", "\\*", "SECRET.TXT", "\\"}) {
        // Creating comes first: had it made a file, the open after it would find that file instead
        // of answering 3.
        EXPECT_EQ(dos.open(path, 2, create), 3) << path;
        EXPECT_EQ(dos.open(path, 0), 3) << path;
    }
    EXPECT_EQ(host_files(), before);

    // Makes the folder's host path 250 bytes long, so "/TOOLONG.TXT" would bring it to 262. The
    // two entries added below are this folder and its file x.
    const std::string deep = "root/" + std::string(250 - host.path("root/").size(), 'd');
    host.write(deep + "/x", "");
    EXPECT_EQ(dos.open("\\DDDDDDDD\\TOOLONG.TXT", 2, create), 3);
    EXPECT_EQ(host_files().size(), before.size() + 2);
}

TEST_P(HostDrive, WithoutPermissionNothingChangesWhateverTheGuestSends) {
    settings.hostdrv_access = 1;
    const auto before = host_files();
    EXPECT_EQ(dos.open("\\README.TXT", 1), 5);
    EXPECT_EQ(dos.open("\\README.TXT", 2, create), 5);
    // Both calls use the path that the last open left behind. Without write permission the file is
    // reported as read-only, bit 0.
    EXPECT_EQ(dos.call(set_attributes), 5);
    EXPECT_EQ(dos.call(get_attributes), 0);
    EXPECT_EQ(dos.regs.ax & 1, 1);

    // Texts without an end, wild root offsets, forged table entries.
    std::minstd_rand random(GetParam());
    const auto noise = [&] { return static_cast<uint8_t>(random() % 255 + 1); };
    ASSERT_EQ(dos.open("\\README.TXT", 0), 0);
    // 2Fh is 47, so each function number is called ten times. As 47 is odd, five of those rounds
    // have the valid path that odd rounds set, and five have noise.
    for (int round = 0; round < 470; ++round) {
        std::ranges::generate(guest_bytes(Dos::sda + 0x10, 0x340), noise);
        // The first ten bytes stay, and the pointer to this structure is restored below. Otherwise
        // the drive would not be recognised and the calls would be passed on untested.
        std::ranges::generate(guest_bytes(Dos::cds + 10, 80), noise);
        mem_write16(Dos::sda + dos.at.cds_pointer, 0);
        mem_write16(Dos::sda + dos.at.cds_pointer + 2, Dos::cds >> 4);
        if (round % 2) dos.set_path("\\README.TXT");
        mem_write8(Dos::sft + 2, noise());
        dos.regs.cx = noise();
        dos.call(round % 0x2F);
    }
    EXPECT_EQ(host_files(), before);
}

// A name that DOS takes and that listings shorten, such as a game's "SAVE{1}.DAT", still reaches the file it made.
TEST_P(HostDrive, FindsAgainWhatItCreatedUnderAShortenedName) {
    ASSERT_EQ(dos.open("\\SAVE{1}.DAT", 2, create), 0);
    EXPECT_EQ(dos.write("progress"), 0);
    EXPECT_EQ(dos.call(close_file), 0);
    EXPECT_EQ(host.read_text("root/SAVE{1}.DAT"), "progress");

    ASSERT_EQ(dos.open("\\SAVE{1}.DAT", 0), 0);
    EXPECT_EQ(mem_read16(sft_size), 8);
    EXPECT_EQ(read(100), "progress");
    dos.set_path("\\SAVE{1}.DAT");
    EXPECT_EQ(dos.call(get_attributes), 0);
    // 5 and not 3 shows that the file was found and then refused.
    EXPECT_EQ(dos.call(delete_file), 5);
}

}  // namespace
}  // namespace ovx
