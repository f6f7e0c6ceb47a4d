/*
 * Takes ini text apart and puts it together. `ini_enum_file` reads a file line by line, has
 * `ini_parse_line` classify each line, and carries the current section along to the visitor of its
 * keys. The formatting functions write names and values as they get them, so quoting is left to
 * the caller. The last functions handle values that hold bytes or single bits.
 */
#include "common/ini.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/bytes.h"
#include "common/sjis.h"
#include "common/textfile.h"

namespace ovx {
namespace {

constexpr size_t line_size = 512;
constexpr size_t protected_line_size = 2 * line_size;  // doubling its quotes must not push a value off the line
constexpr size_t section_name_size = 256;

bool is_enclosed(std::string_view text, char first, char last) {
    // Two characters are required, so that a lone quote does not count as both ends and `inside`
    // has something to take off.
    return text.size() >= 2 && text.front() == first && text.back() == last;
}

std::string_view inside(std::string_view text) { return text.substr(1, text.size() - 2); }

std::string unquote(std::string_view value, IniQuotes quotes) {
    if (!is_enclosed(value, '"', '"')) return std::string(value);
    if (quotes == IniQuotes::ignored) return std::string(ini_trim_part(inside(value)));

    std::string text(inside(value));
    // Stepping past the quote that was kept stops it from pairing with the next one: four quotes
    // in a row become two.
    for (size_t at = 0; (at = text.find("\"\"", at)) != text.npos; ++at) text.erase(at, 1);
    return text;
}

}  // namespace

// The result points into the caller's text and is valid only as long as that is. Tabs are not
// trimmed.
std::string_view ini_trim_part(std::string_view text) {
    while (text.starts_with(' ')) text.remove_prefix(1);
    while (text.ends_with(' ')) text.remove_suffix(1);
    return text;
}

IniLine ini_parse_line(std::string_view line, IniQuotes quotes) {
    line = ini_trim_part(line);
    // Tested before the equals sign, so "[a=b]" is a section.
    if (is_enclosed(line, '[', ']')) return {IniLine::Kind::section, std::string(ini_trim_part(inside(line)))};

    // The first equals sign divides the line: "a=b=c" is the key "a" with the value "b=c".
    const size_t equals = line.find('=');
    if (equals == line.npos) return {};
    return {IniLine::Kind::key, std::string(ini_trim_part(line.substr(0, equals))),
            unquote(ini_trim_part(line.substr(equals + 1)), quotes)};
}

int ini_enum_file(const char* path, const IniVisitor& visit, IniQuotes quotes) {
    const ScopedTextFile file = textfile_open_read(path);
    if (!file || !visit) return 0;

    std::array<char, section_name_size> section{};
    std::vector<char> text(quotes == IniQuotes::protect ? protected_line_size : line_size);
    while (textfile_read_line(*file, text) == 0) {
        const IniLine line = ini_parse_line(text.data(), quotes);
        // Copied because `line` lasts for one turn only. Keys ahead of the first section are
        // visited with an empty section name.
        if (line.kind == IniLine::Kind::section) sjis_copy(section, line.name.c_str());
        if (line.kind != IniLine::Kind::key) continue;
        if (const int result = visit(section.data(), line.name.c_str(), line.value.c_str())) return result;
    }
    return 0;
}

std::string ini_format_section(std::string_view name) {
    return std::string("[").append(name).append("]").append(ini_line_end);
}

std::string ini_format_key(std::string_view key, std::string_view value) {
    return std::string(key).append("=").append(value).append(ini_line_end);
}

const char* ini_next_token(const char* text, std::span<char> token) {
    const char* const start = sjis_skip_blanks(text);
    if (!*start) return nullptr;
    const char* end = start;
    while (static_cast<uint8_t>(*end) > ' ') ++end;
    sjis_copy(token, std::string(start, end).c_str());
    return end;
}

void ini_parse_hex_bytes(std::span<uint8_t> bytes, std::string_view text) {
    for (uint8_t& byte : bytes) {
        text = ini_trim_part(text);
        const std::string_view token = text.substr(0, text.find(' '));
        text.remove_prefix(token.size());

        const auto is_digit = [](char c) { return sjis_hex_digit(c) >= 0; };
        // An empty token, at the end of the text, has no digits either, so the remaining bytes
        // keep their values.
        if (std::ranges::none_of(token, is_digit)) return;
        byte = 0;
        for (const char c : token) {
            // Other characters are skipped and the last two digits win: "0x3e" goes through 0 and
            // 3 to 0x3e, and "123" gives 0x23.
            if (is_digit(c)) byte = low_byte(byte << 4 | sjis_hex_digit(c));
        }
    }
}

std::string ini_format_hex_bytes(std::span<const uint8_t> bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += {digits[byte >> 4], digits[byte & 0x0F]};
    }
    return text;
}

// Bits count from the lowest bit of the first byte: bit 10 is bit 2 of byte 1.
bool ini_get_bit(const uint8_t* bytes, uint32_t bit) { return bytes[bit / 8] >> bit % 8 & 1; }
void ini_set_bit(uint8_t* bytes, uint32_t bit, bool on) { set_bits(bytes[bit / 8], 1U << bit % 8, on); }

}  // namespace ovx
