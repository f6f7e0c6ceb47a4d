/*
 * Runs the host file layer on files in a temporary folder: path strings, name lookup, sharing
 * between handles, stamps, permissions, listings and local times. The fixture turns short names
 * into full paths and wraps handles in ScopedFile. How long such an object lives matters, because
 * an open handle decides which later opens, deletes and replacements succeed. Files are planted
 * and checked through the folder itself, so the layer's answers are compared with what is really
 * on disk.
 */
#include "common/hostfile.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "common/sjis.h"
#include "support/code_page.h"
#include "support/temp_folder.h"

namespace ovx {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class HostFile : public testing::Test {
protected:
    // The handle closes with the returned object. Inside an expression such as
    // hostfile_get_size(open(name)) that is the end of the statement, so the next check starts
    // without it.
    ScopedFile open(const char* name) const { return ScopedFile(hostfile_open(folder.path(name).c_str())); }
    ScopedFile open_read(const char* name) const { return ScopedFile(hostfile_open_read(folder.path(name).c_str())); }
    ScopedFile create(const char* name) const { return ScopedFile(hostfile_create(folder.path(name).c_str())); }
    uint16_t attributes(const char* name) const { return hostfile_get_attributes(folder.path(name).c_str()); }
    int remove(const char* name) const { return hostfile_delete(folder.path(name).c_str()); }

    // The first call already fills an entry, hence the loop that tests at its end. An invalid
    // handle means that there is nothing to list. Names keep the order in which the layer gives
    // them.
    Names list() const {
        Names names;
        HostDirEntry entry;
        const HostFileHandle listing = hostfile_list_first(folder.path().c_str(), entry);
        if (listing == HostFileHandle::invalid) return names;
        do {
            names.emplace_back(entry.name.data());
        } while (hostfile_list_next(listing, entry) == 0);
        hostfile_list_close(listing);
        return names;
    }

    TempFolder folder;
};

TEST(HostPath, SplitsAtSeparatorsButNotAtTrailBytes) {
    const struct {
        // 95h 5Ch is one Shift-JIS character whose second byte equals a backslash, so it must not
        // split a path. A dot in a folder's name starts no extension. A root keeps its separator,
        // and neither C: nor an empty path is given one.
        const char *path, *name, *extension, *without_extension, *without_separator, *with_separator;
    } cases[] = {
        {"A:\\D.X\\F", "F", "", "A:\\D.X\\F", "A:\\D.X\\F", "A:\\D.X\\F\\"},
        {"d/a.tar.gz", "a.tar.gz", "gz", "d/a.tar", "d/a.tar.gz", "d/a.tar.gz\\"},
        {"C:\\G\\", "", "", "C:\\G\\", "C:\\G", "C:\\G\\"},
        {"C:\\", "", "", "C:\\", "C:\\", "C:\\"},
        {"C:", "", "", "C:", "C:", "C:"},
        {"\\", "", "", "\\", "\\", "\\"},
        {"\\\\", "", "", "\\\\", "\\\\", "\\\\"},
        {"", "", "", "", "", ""},
        {"\\\x95\x5C", "\x95\x5C", "", "\\\x95\x5C", "\\\x95\x5C", "\\\x95\x5C\\"},
    };
    for (const auto& c : cases) {
        // The functions edit in place, so each one gets a fresh copy and no edit builds on
        // another.
        const auto edited = [&](auto edit) {
            HostPath path;
            sjis_copy(path, c.path);
            edit(path);
            return std::string(path.data());
        };
        EXPECT_STREQ(hostfile_path_file_name(c.path), c.name);
        EXPECT_STREQ(hostfile_path_extension(c.path), c.extension);
        EXPECT_EQ(edited([](HostPath& p) { hostfile_path_cut_extension(p.data()); }), c.without_extension);
        EXPECT_EQ(edited([](HostPath& p) { hostfile_path_cut_separator(p.data()); }), c.without_separator);
        EXPECT_EQ(edited([](HostPath& p) { hostfile_path_add_separator(p); }), c.with_separator);
    }
}

TEST_F(HostFile, ReadsWritesSeeksAndTruncates) {
    const ScopedFile file = create("f");
    // Starting at 2 leaves two zero bytes in front and makes the file 8 bytes long.
    EXPECT_TRUE(hostfile_write_at(file, 2, to_bytes("abcdef")));
    EXPECT_TRUE(hostfile_write_at(file, 0, {}));
    // 8 - 3 = 5. The next seek would reach -1; it fails and leaves the position at 5.
    EXPECT_EQ(hostfile_seek(file, -3, Seek::from_end), 5u);
    EXPECT_EQ(hostfile_seek(file, -6, Seek::from_current), seek_failed);
    // An empty write at the position cuts the file there, to 5 bytes. The empty hostfile_write_at
    // above must not do that.
    EXPECT_EQ(hostfile_write(file, {}), 0u);
    EXPECT_EQ(hostfile_get_size(file), 5u);
    Bytes bytes(4);
    // Only three bytes follow offset 2, and a short read counts as a failure. From offset 1 there
    // are exactly four.
    EXPECT_FALSE(hostfile_read_at(file, 2, bytes));
    EXPECT_TRUE(hostfile_read_at(file, 1, bytes));
    EXPECT_EQ(bytes, (Bytes{0, 'a', 'b', 'c'}));
}

TEST_F(HostFile, FindsNamesWithoutCaseAndPrefersTheExactOne) {
    // The two names differ only in case; the sizes 1 and 2 tell which file was opened.
    folder.write("Games/DISK.D88", "1");
    folder.write("Games/disk.d88", "22");
    EXPECT_EQ(hostfile_get_size(open("GAMES\\disk.d88")), 2u);
    EXPECT_EQ(hostfile_get_size(open("games\\DISK.D88")), 1u);
    EXPECT_TRUE(open("games\\Disk.d88").is_open());
    // The new file must land in the existing Games folder, not in a second one spelled games.
    EXPECT_TRUE(create("games\\New").is_open());
    EXPECT_TRUE(folder.has("Games/New"));
    // Games already takes this name, whatever the case.
    EXPECT_EQ(hostfile_create_folder(folder.path("GAMES").c_str()), -1);
}

TEST_F(HostFile, OnlyReadersShareAFile) {
    folder.write("f", "data");
    {
        const ScopedFile reader = open_read("f");
        // The lock belongs to the file and not to the spelling, so F and f count as one.
        EXPECT_TRUE(open_read("F").is_open());
        EXPECT_FALSE(open("f").is_open());
    }
    {
        const ScopedFile writer = open("f");
        EXPECT_FALSE(open_read("F").is_open());
        EXPECT_FALSE(create("f").is_open());
        EXPECT_EQ(remove("f"), -1);
        // Replacing is refused as well while a handle is open on the target.
        EXPECT_EQ(hostfile_replace(folder.path("f").c_str(), folder.write("g", "other").c_str()), -1);
    }
    // Had the refused create got as far as emptying the file, the text would be gone.
    EXPECT_EQ(folder.read_text("f"), "data");
    EXPECT_EQ(remove("f"), 0);
    EXPECT_EQ(attributes("f"), file_attribute::missing);
}

// A file that stays open while it is in use: one handle writes it, and others may only read it meanwhile.
TEST_F(HostFile, ASoleWriterLetsOthersOnlyRead) {
    using Open = HostFileHandle (*)(const char* path);
    // A plain reader and a sole writer exclude each other in either order. Only the reader made
    // for this case may stand beside a writer, and it too is refused while hostfile_open holds the
    // file.
    const struct {
        Open first, second;
        bool both;
    } cases[] = {
        {hostfile_open_sole_writer, hostfile_open_sole_writer, false},
        {hostfile_open_sole_writer, hostfile_open, false},
        {hostfile_open_sole_writer, hostfile_open_read, false},
        {hostfile_open_sole_writer, hostfile_open_read_beside_writer, true},
        {hostfile_open_read_beside_writer, hostfile_open_sole_writer, true},
        {hostfile_open_read_beside_writer, hostfile_open_read, true},
        {hostfile_open_read, hostfile_open_sole_writer, false},
        {hostfile_open, hostfile_open_read_beside_writer, false},
    };
    const std::string path = folder.write("f", "data");
    for (const auto& c : cases) {
        // Both handles close at the end of each turn, so no row affects the next.
        const ScopedFile first(c.first(path.c_str()));
        const ScopedFile second(c.second(path.c_str()));
        EXPECT_TRUE(first.is_open());
        EXPECT_EQ(second.is_open(), c.both) << &c - cases;
    }
    const ScopedFile writer(hostfile_open_sole_writer(path.c_str()));
    EXPECT_TRUE(hostfile_write_at(writer, 4, to_bytes("!")));
    EXPECT_EQ(remove("f"), -1);
    EXPECT_EQ(folder.read_text("f"), "data!");
}

// A path's stamp is its file's, and another file under the name has another, even with the same bytes and time.
TEST_F(HostFile, StampOfAPathIsThatOfTheFileItNames) {
    // Sets the access and the modification time in whole seconds, so a test can give two files
    // exactly the same time.
    const auto set_time = [&](const char* name, time_t seconds) {
        const utimbuf times{seconds, seconds};
        utime(folder.host_path(name).c_str(), &times);
    };
    const auto stamp_of = [&](const char* name) {
        HostFileStamp stamp{};
        EXPECT_EQ(hostfile_get_path_stamp(folder.path(name).c_str(), stamp), 0) << name;
        return stamp;
    };
    folder.write("f", "data");
    set_time("f", 1'000'000'000);
    const ScopedFile file(hostfile_open_read_beside_writer(folder.path("f").c_str()));
    HostFileStamp opened{};
    ASSERT_EQ(hostfile_get_stamp(file, opened), 0);
    EXPECT_EQ(stamp_of("F"), opened);

    set_time("f", 1'000'000'001);
    EXPECT_NE(stamp_of("f"), opened);
    // Putting the time back brings the old stamp back, so the stamp depends on the file's state
    // and not on how often it was touched.
    set_time("f", 1'000'000'000);
    EXPECT_EQ(stamp_of("f"), opened);

    folder.write("g", "data");
    set_time("g", 1'000'000'000);
    // The file opened above is still held, so the system cannot give its identity to another. The
    // new f has the same bytes and time and differs only in being another file.
    fs::rename(folder.host_path("g"), folder.host_path("f"));
    EXPECT_NE(stamp_of("f"), opened);
    HostFileStamp none{};
    // The rename has taken g away, and a pattern must not be matched against f.
    for (const char* name : {"g", "", "*.*", "f?"})
        EXPECT_EQ(hostfile_get_path_stamp(folder.path(name).c_str(), none), -1);
}

TEST_F(HostFile, AFileWithoutWritePermissionIsReadOnly) {
    folder.write("f", "data");
    EXPECT_FALSE(attributes("f") & file_attribute::read_only);
    fs::permissions(folder.host_path("f"), fs::perms::owner_read);
    EXPECT_TRUE(attributes("f") & file_attribute::read_only);
    // Opening still succeeds and allows reading; it is the write that yields 0 bytes. Create and
    // delete are refused outright, and the text stays as it was.
    EXPECT_EQ(hostfile_get_size(open("f")), 4u);
    EXPECT_EQ(hostfile_write(open("f"), to_bytes("x")), 0u);
    EXPECT_FALSE(create("f").is_open());
    EXPECT_EQ(remove("f"), -1);
    EXPECT_EQ(folder.read_text("f"), "data");
}

TEST_F(HostFile, APathThatIsTooLongNamesNoFile) {
    // The 2 leaves room for a separator and the closing null, so longest just fits and one more
    // character does not.
    const std::string longest(max_path - 2 - folder.path().size(), 'n'), too_long = longest + 'x';
    folder.write(longest, "data");
    // The argument is the path of a program, whose last part is dropped: files are then looked up
    // beside ovx.
    hostfile_set_program_folder(folder.path("ovx").c_str());
    EXPECT_EQ(hostfile_get_size(ScopedFile(hostfile_open_in_program_folder(longest.c_str()))), 4u);
    EXPECT_STREQ(hostfile_program_path(too_long.c_str()), "");
    EXPECT_FALSE(open(too_long.c_str()).is_open());
    EXPECT_FALSE(create(too_long.c_str()).is_open());
    EXPECT_EQ(remove(too_long.c_str()), -1);
    EXPECT_EQ(hostfile_delete_in_program_folder(too_long.c_str()), -1);
    // If a long path were cut to fit, it would name this very file, and the create or delete above
    // would have destroyed it.
    EXPECT_EQ(folder.read_text(longest), "data");
}

TEST_F(HostFile, OnlyFilesAndFoldersExist) {
    EXPECT_EQ(list(), Names{});
    folder.write("folder/f", "");
    folder.write("plain", "");
    fs::create_symlink("plain", folder.host_path("link"));
    // A link to itself, which leads to no file.
    fs::create_symlink("loop", folder.host_path("loop"));
    // A plain open of a pipe can wait for its other end, so the layer has to turn it away without
    // blocking.
    ASSERT_EQ(mkfifo(folder.host_path("pipe").c_str(), 0666), 0);

    // The link is listed like the file it leads to, while the pipe and the loop are left out.
    EXPECT_EQ(list(), (Names{"folder", "link", "plain"}));
    EXPECT_EQ(attributes("folder"), file_attribute::folder);
    EXPECT_TRUE(open("link").is_open());
    for (const char* name : {"pipe", "loop", "folder"}) {
        EXPECT_FALSE(open(name).is_open() || open_read(name).is_open() || create(name).is_open()) << name;
    }
}

TEST_F(HostFile, ListsOnlyNamesThatLeadBackToTheirFiles) {
    if (!has_code_page_932()) GTEST_SKIP() << "code page 932 is not installed";
    // Only the first name has a form in code page 932 that leads back to it. 0xFF and 0xC1 0x81
    // are not valid UTF-8, é and 😀 are not in that code page, and a backslash inside a name would
    // read as a separator.
    for (const char* name : {"表.d88", "é", "¥", "〜", "\xFF", "\xC1\x81", "😀", "a\\b", "a\nb"}) {
        folder.write(name, "x");
    }
    EXPECT_EQ(list(), Names{"\x95\x5C.d88"});
    EXPECT_TRUE(open("\x95\x5C.D88").is_open());
    // 81h starts a two-byte character, but a space cannot be its second byte, so the name is
    // refused.
    EXPECT_FALSE(create("\x81 ").is_open());
}

TEST_F(HostFile, TimesAreLocal) {
    // The zone belongs to the whole process, so the old one is kept and put back at the end for
    // the tests that follow.
    const std::string zone_before = getenv("TZ") ? getenv("TZ") : ":/etc/localtime";
    setenv("TZ", "JST-9", 1);
    tzset();
    folder.write("f", "abc");
    // Nine hours on, 15:05:06 becomes 00:05:06 on the next day, 29 February in a leap year. The
    // access time is 0, so using it by mistake would show 1970.
    const utimbuf times{0, 951'750'306};  // 2000-02-28 15:05:06 UTC
    utime(folder.host_path("f").c_str(), &times);

    HostDirEntry entry{};
    // The first call has already filled the entry, which stays usable after the listing is closed.
    hostfile_list_close(hostfile_list_first(folder.path().c_str(), entry));
    HostFileDate date{};
    HostFileTime time{};
    EXPECT_EQ(hostfile_get_datetime(open("f"), &date, &time), 0);
    EXPECT_EQ(date, (HostFileDate{2000, 2, 29}));
    EXPECT_EQ(time, (HostFileTime{0, 5, 6}));
    EXPECT_TRUE(entry.date == date && entry.time == time && entry.size == 3);
    setenv("TZ", zone_before.c_str(), 1);
    tzset();
}

}  // namespace
}  // namespace ovx
