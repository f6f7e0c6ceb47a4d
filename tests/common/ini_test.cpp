/*
 * Checks the INI code at two levels: the walk over a file's lines with its small parsers, and the
 * profile layer that edits a file in place and moves tables of settings in and out. Files are
 * compared as raw text, so line ends and untouched lines count too.
 */
#include "common/ini.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "common/ini_profile.h"
#include "support/temp_folder.h"

namespace ovx {
namespace {

TEST(Ini, EnumeratesKeysWithTheirSections) {
    const TempFolder folder;
    const std::string path =
        folder.write("t.ini", "early=1\n[ one ]\n  key =  \"  x \"  \n;c=a=b\nnoise\n[\n[]\n\tt=\"\n" +
                                  ("long=" + std::string(506, 'x') + "cut=1\nstop=\nlate=1"));
    std::vector<std::string> seen;
    // A result other than 0 stops the walk and is passed on, so late is never seen. The long line
    // keeps 511 characters, 5 + 506; its cut=1 is dropped and not read as a line of its own.
    const int result = ini_enum_file(path.c_str(), [&](const char* section, const char* key, const char* value) {
        seen.push_back(std::string(section) + '|' + key + '|' + value);
        return seen.back() == "|stop|" ? 7 : 0;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"|early|1", "one|key|x", "one|;c|a=b", "|\tt|\"",
                                              "|long|" + std::string(506, 'x'), "|stop|"}));
}

TEST(Ini, ParsesHexBytesAndTokens) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {{"3e 73 7B 1", {0x3E, 0x73, 0x7B}}, {"  1g2  abc", {0x12, 0xBC, 9}}, {"1 zz 3", {1, 9, 9}}};
    // A stray g inside a number is skipped, and abc keeps its low byte BCh. A word without hex
    // digits ends the parsing, so bytes not reached keep their 9.
    for (const auto& c : cases) {
        Bytes bytes(3, 9);
        ini_parse_hex_bytes(bytes, c.text);
        EXPECT_EQ(bytes, c.bytes);
    }
    std::array<char, 3> token;
    // Three characters hold wo and the null, yet the whole word is passed over.
    EXPECT_STREQ(ini_next_token("\t word next", token), " next");
    EXPECT_STREQ(token.data(), "wo");
    EXPECT_EQ(ini_next_token(" \t", token), nullptr);
}

TEST(IniProfile, ChangesOnlyTheLinesItMust) {
    const TempFolder folder;
    const std::string path = folder.write("t.ini", "\xEF\xBB\xBF[a]\nkeys=0\nKey = old\n\n[b]\nkey=b");
    auto profile = ini_open(path.c_str(), IniAccess::read_write);
    // Matches [a] and Key without regard to case, but not the longer name keys.
    ini_set_string(*profile, "A", "key", "new");
    ini_set_string(*profile, "a", "more", "1");
    ini_set_string(*profile, "c", "key", "c");
    EXPECT_EQ(ini_close(std::move(*profile)), 0);
    // Only written lines end in CR LF. The new key goes before the blank line that closes its
    // section, and the unfinished last line gets an end before [c] follows.
    EXPECT_EQ(folder.read_text("t.ini"),
              "\xEF\xBB\xBF[a]\nkeys=0\nkey=new\r\nmore=1\r\n\n[b]\nkey=b\r\n[c]\r\nkey=c\r\n");

    profile = ini_open(path.c_str(), IniAccess::read_only);
    std::array<char, 8> value;
    // A missing key gives 1 and copies the default.
    EXPECT_EQ(ini_get_string(*profile, "b", "more", "none", value), 1);
    EXPECT_STREQ(value.data(), "none");
    EXPECT_EQ(ini_set_string(*profile, "a", "key", "x"), 1);
    EXPECT_FALSE(ini_open(folder.path("missing").c_str(), IniAccess::read_only));
}

TEST(IniProfile, WritesAndReadsATable) {
    using Type = SettingsValueType;
    int8_t small = -5;
    uint32_t large = 4000000000;
    std::array<uint8_t, 2> bits{0xFF, 0x02};
    std::string own;
    // Bit 9 is bit 1 of the second byte. The entry marked true at its end is not written, and the
    // type 40, unknown to the table code, is left to the callbacks.
    const SettingsEntry table[] = {
        {"small", Type::signed8, &small},   {"large", Type::unsigned32, &large},
        {"bit", Type::bit, bits.data(), 9}, {"unsaved", Type::hex8, &small, 0, true},
        {"own", Type{40}, nullptr},
    };
    const TempFolder folder;
    const std::string path = folder.path("t.ini");
    EXPECT_EQ(ini_write_table(path.c_str(), "s", table, [](const SettingsEntry&) { return "mine"; }), 0);
    EXPECT_EQ(folder.read_text("t.ini"), "[s]\r\nsmall=-5\r\nlarge=4000000000\r\nbit=true\r\nown=mine\r\n");

    large = small = 0;
    bits = {};
    ini_read_table(path.c_str(), "s", table, [&](const SettingsEntry&, const char* value) { own = value; });
    EXPECT_EQ(small, -5);
    EXPECT_EQ(large, 4000000000u);
    // Reading sets bit 9 alone, so the first byte stays 0 although it was FFh when saved.
    EXPECT_EQ(bits, (std::array<uint8_t, 2>{0x00, 0x02}));
    EXPECT_EQ(own, "mine");
}

}  // namespace
}  // namespace ovx
