// A row of a settings table: a key, the variable behind it, and how its value is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ovx {

enum class SettingsValueType : uint8_t {
    string,     // argument: the size of the buffer
    boolean,    // "true" or "false"
    bit,        // likewise; argument: the number of the bit in an array of bytes
    hex_bytes,  // argument: their count
    signed8,
    signed16,
    signed32,
    unsigned8,
    unsigned16,
    unsigned32,
    hex8,
    hex16,
    hex32,
    // Any higher code is for the owner of the table to convert.
};

struct SettingsEntry {
    const char* key;
    SettingsValueType type;
    void* variable;
    uint32_t argument = 0;
    bool read_only = false;
};

// False for a type that is not known. Numbers too large for the variable wrap.
bool settings_parse_value(const SettingsEntry& entry, const char* text);

// None for a type that is not known.
std::optional<std::string> settings_format_value(const SettingsEntry& entry);

}  // namespace ovx
