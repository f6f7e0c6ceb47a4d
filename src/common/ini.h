// Ini text, read line by line.
//
//   [section]
//   key=value
//
// Spaces around a name or a value do not count. There are no comments: any other line is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ovx {

inline constexpr std::string_view ini_line_end = "\r\n";

// What double quotes around a value do.
enum class IniQuotes : uint8_t {
    ignored,  // they are removed, and the spaces inside them too
    protect,  // the text inside is kept as it is, with a doubled quote for each quote
};

struct IniLine {
    enum class Kind : uint8_t { ignored, section, key };

    Kind kind = Kind::ignored;
    std::string name{}, value{};
};

IniLine ini_parse_line(std::string_view line, IniQuotes quotes = IniQuotes::ignored);

// Visits every key, until the visitor returns something other than 0, which is then the result. A file that cannot be
// read has no keys.
using IniVisitor = std::function<int(const char* section, const char* key, const char* value)>;
int ini_enum_file(const char* path, const IniVisitor& visit, IniQuotes quotes = IniQuotes::ignored);

// Whole lines, with their ends.
std::string ini_format_section(std::string_view name);
std::string ini_format_key(std::string_view key, std::string_view value);

std::string_view ini_trim_part(std::string_view text);

// Copies the next word, and returns the text after it; null when only blanks remain.
const char* ini_next_token(const char* text, std::span<char> token);

// Values such as "3e 73 7b". Bytes that the text does not reach keep their values.
void ini_parse_hex_bytes(std::span<uint8_t> bytes, std::string_view text);
std::string ini_format_hex_bytes(std::span<const uint8_t> bytes);

bool ini_get_bit(const uint8_t* bytes, uint32_t bit);
void ini_set_bit(uint8_t* bytes, uint32_t bit, bool on);

}  // namespace ovx
