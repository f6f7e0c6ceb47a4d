/*
 * Edits an ini file as text in memory, so the lines that are not set stay as they were. `ini_open`
 * loads the text, each get or set searches it afresh, and `ini_close` writes it back if anything
 * was set. Until then the file is unchanged, and a profile dropped without `ini_close` loses its
 * edits. The table functions go through these steps for a whole list of settings.
 */
#include "common/ini_profile.h"

#include <array>
#include <vector>

#include "common/ini.h"
#include "common/sjis.h"
#include "common/textfile.h"

namespace ovx {
namespace {

constexpr size_t value_size = 512;

// Offsets into the profile's text, with `end` just past the last character. A change to the text
// makes them stale, so locate again after each one.
struct Span {
    size_t start = 0, end = 0;
};

struct IniLocation {
    bool has_section = false;
    std::optional<std::string> value{};
    Span line{};  // of the key, with its line end; without the key, the empty place where it belongs
};

IniProfile ini_create_empty() { return {}; }

std::optional<IniProfile> ini_load(HostFileHandle file) {
    std::vector<uint8_t> bytes(hostfile_get_size(file));
    if (!hostfile_read_all(file, bytes)) return std::nullopt;
    const int signature_length = textfile_signature_length(bytes);
    if (signature_length < 0) return std::nullopt;
    // The signature is kept apart so that the first line parses cleanly; `ini_close` puts it back
    // in front.
    const auto start = bytes.begin() + signature_length;
    return IniProfile{.signature = {bytes.begin(), start}, .text = {start, bytes.end()}};
}

// With its line end.
Span line_at(std::string_view text, size_t start) {
    const size_t end = text.find_first_of(ini_line_end, start);
    if (end == text.npos) return {start, text.size()};
    // A full line end counts as one, and a lone character of it ends a line too. In "a\r\nb" the
    // first line is 0 to 3.
    return {start, end + (text.substr(end).starts_with(ini_line_end) ? ini_line_end.size() : 1)};
}

// What a line holds between its blanks.
std::string_view ini_trim_span(std::string_view text, Span line) {
    const std::string_view whole = text.substr(line.start, line.end - line.start);
    return ini_trim_part(whole.substr(0, whole.find_first_of(ini_line_end)));
}

IniLocation ini_locate(const IniProfile& profile, const char* section, const char* key) {
    IniLocation location;
    for (Span span; span.end < profile.text.size();) {
        span = line_at(profile.text, span.end);
        const std::string_view content = ini_trim_span(profile.text, span);
        const IniLine line = ini_parse_line(content);
        if (line.kind == IniLine::Kind::section) {
            // The next section ends the search, so a second section of the same name is never
            // looked at.
            if (location.has_section) break;
            location.has_section = sjis_equal_nocase(line.name.c_str(), section);
        }
        if (location.has_section && line.kind == IniLine::Kind::key && sjis_equal_nocase(line.name.c_str(), key)) {
            return {true, line.value, span};
        }
        // Remembers the place after the last line with content. A new key thus goes before the
        // blank lines that close its section: in "[a]\r\nx=1\r\n\r\n[b]" it goes to 10. When the
        // section is not found, this is the place after the last content of the whole text.
        if (!content.empty()) location.line = {span.end, span.end};
    }
    return location;
}

void ini_replace_span(IniProfile& profile, Span span, std::string lines) {
    // The last line of a file may lack its end.
    if (span.start > 0 && ini_line_end.find(profile.text[span.start - 1]) == ini_line_end.npos) {
        lines.insert(0, ini_line_end);
    }
    // An empty span inserts the lines; the span of a key replaces its old line.
    profile.text.replace(span.start, span.end - span.start, lines);
    profile.changed = true;
}

}  // namespace

std::optional<IniProfile> ini_open(const char* path, IniAccess access) {
    std::optional<IniProfile> profile;
    if (const ScopedFile file(hostfile_open_read(path)); file.is_open()) {
        profile = ini_load(file);
    } else if (access == IniAccess::read_write && hostfile_get_attributes(path) == file_attribute::missing) {
        profile = ini_create_empty();
    }
    if (profile) {
        profile->path = path;
        profile->access = access;
    }
    return profile;
}

int ini_close(IniProfile&& profile) {
    return profile.changed ? textfile_replace(profile.path.c_str(), profile.signature + profile.text) : 0;
}

int ini_get_string(const IniProfile& profile, const char* section, const char* key, const char* fallback,
                   std::span<char> value) {
    const auto found = ini_locate(profile, section, key).value;
    // `value` is filled in either case; the result alone tells whether the key was there.
    sjis_copy(value, found.value_or(fallback ? fallback : "").c_str());
    return found ? 0 : 1;
}

int ini_set_string(IniProfile& profile, const char* section, const char* key, const char* value) {
    if (profile.access == IniAccess::read_only) return 1;
    const IniLocation location = ini_locate(profile, section, key);
    std::string lines;
    if (!location.has_section) lines = ini_format_section(section);
    // A new section and its key go in together. An existing line is replaced whole, so it takes
    // the caller's spelling of the key and loses its old spacing.
    ini_replace_span(profile, location.line, lines + ini_format_key(key, value));
    return 0;
}

void ini_read_table(const char* path, const char* section, std::span<const SettingsEntry> table,
                    const std::function<void(const SettingsEntry&, const char*)>& parse_own) {
    const auto profile = ini_open(path, IniAccess::read_only);
    if (!profile) return;
    for (const SettingsEntry& entry : table) {
        std::array<char, value_size> value;
        // A setting whose key is absent keeps the value it had.
        if (ini_get_string(*profile, section, entry.key, nullptr, value) != 0) continue;
        if (!settings_parse_value(entry, value.data()) && parse_own) parse_own(entry, value.data());
    }
}

int ini_write_table(const char* path, const char* section, std::span<const SettingsEntry> table,
                    const std::function<std::optional<std::string>(const SettingsEntry&)>& format_own) {
    auto profile = ini_open(path, IniAccess::read_write);
    if (!profile) return 1;
    for (const SettingsEntry& entry : table) {
        if (entry.read_only) continue;
        auto value = settings_format_value(entry);
        // Relies on the order of SettingsValueType: types after `hex32` are formatted by
        // `format_own` when it is given. If that returns nothing, the key's line is left alone.
        if (entry.type > SettingsValueType::hex32 && format_own) value = format_own(entry);
        // The result can be dropped, as setting fails only for a read-only profile and this one
        // was opened for writing.
        if (value) ini_set_string(*profile, section, entry.key, value->c_str());
    }
    return ini_close(std::move(*profile));
}

}  // namespace ovx
