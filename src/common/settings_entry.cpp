/*
 * Turns the values of settings table rows into text and back. Both public procedures look the type
 * up in one table of parse and format pairs, which read or write the row's variable as that type,
 * so it must point to storage of matching size. A type beyond the table or a null variable touches
 * nothing and gives false or none.
 */
#include "common/settings_entry.h"

#include <array>
#include <charconv>

#include "common/bytes.h"
#include "common/ini.h"
#include "common/sjis.h"

namespace ovx {
namespace {

using Entry = SettingsEntry;

uint8_t* bytes_in(const Entry& entry) { return static_cast<uint8_t*>(entry.variable); }
// Other texts, such as "1" or "yes", read as false.
bool is_true(const char* text) { return sjis_equal_nocase(text, "true"); }
std::string spell(bool value) { return value ? "true" : "false"; }

void settings_parse_string(const Entry& entry, const char* text) {
    // A text too long for the buffer is cut without splitting a double-byte character, and the cut
    // is not reported.
    sjis_copy({static_cast<char*>(entry.variable), entry.argument}, text);
}
std::string settings_format_string(const Entry& entry) { return static_cast<const char*>(entry.variable); }

void settings_parse_boolean(const Entry& entry, const char* text) { *bytes_in(entry) = is_true(text); }
std::string settings_format_boolean(const Entry& entry) { return spell(*bytes_in(entry)); }

void settings_parse_bit(const Entry& entry, const char* text) {
    ini_set_bit(bytes_in(entry), entry.argument, is_true(text));
}
std::string settings_format_bit(const Entry& entry) { return spell(ini_get_bit(bytes_in(entry), entry.argument)); }

void settings_parse_hex_bytes(const Entry& entry, const char* text) {
    ini_parse_hex_bytes({bytes_in(entry), entry.argument}, text);
}
std::string settings_format_hex_bytes(const Entry& entry) {
    return ini_format_hex_bytes({bytes_in(entry), entry.argument});
}

struct Conversion {
    void (*parse)(const Entry& entry, const char* text);
    std::string (*format)(const Entry& entry);
};

template <class Number, int base>
constexpr Conversion number{
    [](const Entry& entry, const char* text) {
        // The text passes through 32 bits and is then cut to the variable: 300 becomes 44 in an
        // unsigned8. A decimal 4294967295 goes through int32_t as -1 and comes back whole.
        const uint32_t value = base == 16 ? sjis_parse_hex(text) : static_cast<uint32_t>(sjis_parse_int(text));
        store_le<Number>(entry.variable, static_cast<Number>(value));
    },
    [](const Entry& entry) {
        // The longest text, -2147483648, takes 11 characters. to_chars writes no terminator, so
        // the string ends at the pointer it returns.
        std::array<char, 12> text;
        return std::string(text.data(),
                           std::to_chars(text.begin(), text.end(), load_le<Number>(entry.variable), base).ptr);
    },
};

// By SettingsValueType.
constexpr std::array conversions{
    Conversion{settings_parse_string, settings_format_string},
    Conversion{settings_parse_boolean, settings_format_boolean},
    Conversion{settings_parse_bit, settings_format_bit},
    Conversion{settings_parse_hex_bytes, settings_format_hex_bytes},
    number<int8_t, 10>,
    number<int16_t, 10>,
    number<int32_t, 10>,
    number<uint8_t, 10>,
    number<uint16_t, 10>,
    number<uint32_t, 10>,
    number<uint8_t, 16>,
    number<uint16_t, 16>,
    number<uint32_t, 16>,
};

const Conversion* conversion_of(const Entry& entry) {
    const auto type = static_cast<size_t>(entry.type);
    return type < conversions.size() && entry.variable ? &conversions[type] : nullptr;
}

}  // namespace

// True means that the type is known, not that the text was well formed: a number without digits is
// stored as 0.
bool settings_parse_value(const SettingsEntry& entry, const char* text) {
    const Conversion* const conversion = conversion_of(entry);
    if (conversion) conversion->parse(entry, text);
    return conversion != nullptr;
}

std::optional<std::string> settings_format_value(const SettingsEntry& entry) {
    if (const Conversion* const conversion = conversion_of(entry)) return conversion->format(entry);
    return std::nullopt;
}

}  // namespace ovx
