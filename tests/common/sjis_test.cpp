/*
 * Exercises the string helpers with Shift JIS text whose trail bytes can pass for lead bytes,
 * letters or a backslash. Most tests walk a table and compare both the returned value and the text
 * left in the buffer. The code conversion is tied to known pairs first and then run both ways over
 * the whole table.
 */
#include "common/sjis.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ovx {
namespace {

// The size includes the terminator: "A" and one double-byte character need 4, and with 3 the
// character is dropped whole. A lone lead byte is dropped even where there is room. Copying the
// joined text and appending the second part must agree.
TEST(Sjis, CopiesAndAppendsWholeCharacters) {
    const struct {
        const char *first, *second;
        size_t size;
        const char* result;
    } cases[] = {
        {"A", "\x88\x9F", 3, "A"},
        {"A", "\x88\x9F", 4, "A\x88\x9F"},
        {"\x81\x81", "\x81\x81", 4, "\x81\x81"},  // trail bytes that look like lead bytes
        {"", "abc", 1, ""},
        {"ab", "\x88", 9, "ab"},
    };
    for (const auto& c : cases) {
        const std::string whole = std::string(c.first) + c.second;
        std::vector<char> copied(c.size, '?'), appended(c.size, '?');
        EXPECT_EQ(sjis_copy(copied, whole.c_str()), whole == c.result);
        EXPECT_STREQ(copied.data(), c.result);
        sjis_copy(appended, c.first);
        EXPECT_EQ(sjis_append(appended, c.second), whole == c.result);
        EXPECT_STREQ(appended.data(), c.result);
    }
}

// Letters are folded to upper case, which puts "a" (0x41) before "_" (0x5F). Trail bytes 0x61 and
// 0x41 stay different. The prefix form gives 0 only when the first text starts with the second, so
// swapping the arguments matters.
TEST(Sjis, ComparesWithoutCaseButTrailBytesExactly) {
    const struct {
        const char *a, *b;
        int whole, prefix;
    } cases[] = {
        {"ABC", "abc", 0, 0},           {"abc", "ABD", -1, -1}, {"SASI1", "sasi", 1, 0},      {"sa", "sasi", -1, -1},
        {"\x83\x61", "\x83\x41", 1, 1}, {"a", "_", -1, -1},     {"\x88", "\x88\x9F", -1, -1}, {"\xB1", "z", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sjis_compare_nocase(c.a, c.b), c.whole) << c.a;
        EXPECT_EQ(sjis_compare_prefix_nocase(c.a, c.b), c.prefix) << c.a;
    }
    EXPECT_EQ(sjis_compare_alnum("PC-9801 vx", "pc9801"), 0);
    EXPECT_EQ(sjis_compare_alnum("PC-9821", "pc9801"), 1);
}

TEST(Sjis, FindsOnlySingleByteCharacters) {
    // The first character ends in 0x5C, the code of the backslash, so the real one is at offset 2.
    const char* const text = "\x95\x5C\\a";
    EXPECT_EQ(sjis_find_char(text, '\\'), text + 2);
    EXPECT_EQ(sjis_find_char(text, '\0'), text + 4);
    EXPECT_EQ(sjis_find_char(text, 'b'), nullptr);
    EXPECT_EQ(sjis_find_char("a\x95", '\0'), nullptr);
    EXPECT_STREQ(sjis_nth_string("a\0bc\0d", 2), "d");
}

TEST(Sjis, SplitsArgumentsAtBlanksOutsideQuotes) {
    // Has to be a writable array, as the arguments point into it. The array of four is full before
    // "over", which is left out.
    char text[] = "  a \"b c\"d \t\xB1 \"\" over";
    std::array<char*, 4> arguments;
    ASSERT_EQ(sjis_split_args(text, arguments), 4);
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end()),
              (std::vector<std::string>{"a", "b cd", "\xB1", ""}));
}

TEST(Sjis, ParsesNumbers) {
    EXPECT_EQ(sjis_parse_hex("1f7Zx"), 0x1F7u);
    EXPECT_EQ(sjis_parse_hex("123456789"), 0x12345678u);
    EXPECT_EQ(sjis_parse_int("+12a"), 12);
    EXPECT_EQ(sjis_parse_int("-2147483648"), INT32_MIN);
    // 4294967301 is 2^32 + 5, so the result wraps to 5.
    EXPECT_EQ(sjis_parse_int("4294967301"), 5);
}

TEST(Sjis, ConvertsEveryJisCodeBothWays) {
    const struct {
        uint16_t jis, sjis;
    } known[] = {{0x2121, 0x8140}, {0x215F, 0x817E}, {0x2160, 0x8180},
                 {0x3021, 0x889F}, {0x5F21, 0xE040}, {0x7426, 0xEAA4}};
    // Fixed pairs catch errors that would cancel out in the round trip below. They include the gap
    // at trail byte 0x7F and the jump of the lead byte to 0xE0.
    for (const auto& code : known) EXPECT_EQ(sjis_from_jis(code.jis), code.sjis);
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            ASSERT_EQ(sjis_to_jis(sjis_from_jis(row << 8 | cell)), row << 8 | cell);
        }
    }
}

}  // namespace
}  // namespace ovx
