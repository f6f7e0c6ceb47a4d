/*
 * Runs the line reader and writer on real files in a temporary folder, and the conversions between
 * wide text, UTF-8 and code page 932 on small buffers. The file tests cover what buffering could
 * hide: the position after a read, and write errors that show late. The conversion tests are about
 * counts, cuts and damaged input.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/hosttext.h"
#include "common/report.h"
#include "common/textfile.h"
#include "support/code_page.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace ovx {
namespace {

using Lines = std::vector<std::string>;

// A CR LF pair is one ending, while LF CR is two and leaves an empty line between. An ending at
// the very end of the file adds no line. The rest of a line too long for the buffer is dropped, so
// "next" still comes second.
TEST(TextFile, ReadsLinesWithAnyEnding) {
    const std::string long_line = std::string(255, 'x') + "\r\nnext";  // its end spans two buffers
    const struct {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"A\r\r\nB", {"A", "", "B"}},     {"A\n\rB\n", {"A", "", "B"}}, {"\xEF\xBB\xBFkey", {"key"}}, {"", {}},
        {long_line, {"xxxxxxx", "next"}},
    };
    const TempFolder folder;
    for (const auto& c : cases) {
        const ScopedTextFile file = textfile_open_read(folder.write("t", c.text).c_str(), 0);
        Lines lines;
        for (std::array<char, 8> line; textfile_read_line(*file, line) == 0;) lines.emplace_back(line.data());
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_FALSE(textfile_open_read(folder.write("t", "\xFF\xFEx").c_str()));
    EXPECT_FALSE(textfile_open_read(folder.path("missing").c_str()));
}

TEST(TextFile, WritesWhereReadingStopped) {
    const TempFolder folder;
    ScopedTextFile file =
        textfile_make(ScopedFile(hostfile_open(folder.write("t", "a\r\nb\r\nccc\nd").c_str())), 0, {});
    std::array<char, 8> line;
    textfile_read_line(*file, line);
    textfile_read_line(*file, line);
    // Two lines of three bytes were read, so X lands at offset 6 and replaces the first c, however
    // far ahead the file was buffered.
    EXPECT_EQ(textfile_write(*file, "X"), 0);
    textfile_read_line(*file, line);
    EXPECT_STREQ(line.data(), "cc");
    textfile_write(*file, std::string(600, 'y'));
    // Closing brings out what is still buffered, so it must come before the file is read back.
    file.reset();
    EXPECT_EQ(folder.read_text("t"), "a\r\nb\r\nXcc\n" + std::string(600, 'y'));
}

TEST(TextFile, SaysWhenTheDiskIsFull) {
    const TempFolder folder;
    const ScopedTextFile file = textfile_create(folder.path("t").c_str(), 256);
    // Declared after the file, so the limit is lifted before the file closes. The write still
    // returns 0, and only the sync reports the failure.
    const FileSizeLimit full_disk(300);
    EXPECT_EQ(textfile_write(*file, std::string(400, 'x')), 0);
    EXPECT_EQ(textfile_sync(*file), 1);
}

TEST(HostText, CountsCutsAndTerminates) {
    std::array<char16_t, 4> wide{u'?', u'?', u'?', u'?'};
    // An empty buffer only measures: ten characters and the terminator make 11. With an explicit
    // length no terminator is added or counted.
    EXPECT_EQ(hosttext_to_wide({}, "0123456789"), 11u);
    EXPECT_EQ(hosttext_to_wide(wide, "ab", 1), 1u);
    EXPECT_EQ(wide[1], u'?');
    EXPECT_EQ(hosttext_to_wide(wide, "0123456789"), 4u);
    EXPECT_EQ(std::u16string(wide.data()), u"012");

    std::array<char, 4> bytes;
    EXPECT_EQ(ucs_to_utf8(bytes, u"Aあ"), 2u);
    EXPECT_STREQ(bytes.data(), "A");
    EXPECT_EQ(ucs_to_utf8(bytes, u"éx", 1), 2u);
    EXPECT_STREQ(bytes.data(), "é");
    // Conversion stops at the first sequence it can't take, so the z behind it is lost too. The
    // count of 2 is one character and the terminator.
    for (const char* damaged : {"あ\xF0\x9F\x98\x80z", "あ\x80z", "あ\xE3\x81z", "あ\xE3\x81"}) {
        EXPECT_EQ(ucs_from_utf8(wide, damaged), 2u);
        EXPECT_EQ(std::u16string(wide.data()), u"あ");
    }
}

TEST(HostText, ConvertsJapanese) {
    if (!has_code_page_932()) GTEST_SKIP() << "code page 932 is not installed";
    std::array<char, 16> text;
    hosttext_ansi_to_utf8(text, "\x95\x5C\\\xB1~");
    EXPECT_STREQ(text.data(), "表\\ｱ~");
    hosttext_utf8_to_ansi(text, "表é¥");
    EXPECT_STREQ(text.data(), "\x95\x5C??");
    // Two characters and the terminator need 5 bytes; in 4 the second is dropped whole.
    EXPECT_EQ(hosttext_to_ansi(std::span(text).first(4), u"ああ"), 3u);
    EXPECT_STREQ(text.data(), "\x82\xA0");

    testing::internal::CaptureStderr();
    report_failure("no %s", "\x95\x5C\x1B");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ovx: no 表?\n");
}

}  // namespace
}  // namespace ovx
