// An ini file held in memory, for changing single keys while every other line stays as it is.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/settings_entry.h"

namespace ovx {

enum class IniAccess : uint8_t { read_write, read_only };

struct IniProfile {
    std::string signature{}, text{}, path{};
    IniAccess access = IniAccess::read_write;
    bool changed = false;
};

// None for a file that cannot be read or is UTF-16. A missing file that may be written is an empty profile.
std::optional<IniProfile> ini_open(const char* path, IniAccess access);

// Writes the file if anything changed. 0, or 1 on failure.
int ini_close(IniProfile&& profile);

// 0, or 1 when the key is absent and `value` got the fallback.
int ini_get_string(const IniProfile& profile, const char* section, const char* key, const char* fallback,
                   std::span<char> value);

// 0, or 1 when the profile is read-only.
int ini_set_string(IniProfile& profile, const char* section, const char* key, const char* value);

// The procedures convert the rows whose types are the caller's own. Writing returns 0, or 1 on failure.
void ini_read_table(const char* path, const char* section, std::span<const SettingsEntry> table,
                    const std::function<void(const SettingsEntry&, const char* value)>& parse_own = {});
int ini_write_table(const char* path, const char* section, std::span<const SettingsEntry> table,
                    const std::function<std::optional<std::string>(const SettingsEntry&)>& format_own = {});

}  // namespace ovx
