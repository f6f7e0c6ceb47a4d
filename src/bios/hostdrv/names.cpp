/*
 * Converts names between three forms: host names, components of guest paths and the padded eleven
 * bytes of DOS. Going from host to DOS is lenient and drops what does not fit, while going from
 * DOS to host refuses doubtful names. Text is walked by Shift-JIS character, because a second byte
 * can have the value of a backslash or a letter.
 */
#include "bios/hostdrv/names.h"

#include <algorithm>
#include <span>

#include "common/sjis.h"

namespace ovx {
namespace {

constexpr FcbName blank_name = fcb_name("           ");
constexpr size_t base_length = 8;

auto base_of(auto& name) { return std::span(name).first(base_length); }
auto extension_of(auto& name) { return std::span(name).subspan(base_length); }

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool is_katakana(uint8_t byte) { return byte >= 0xA0 && byte <= 0xDF; }
bool is_trail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// The text must not be empty. The result is 2 even when just the lead byte is left, so callers
// compare it with the size.
size_t first_char_length(std::string_view text) { return sjis_is_lead(text[0]) ? 2 : 1; }

bool is_dos_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || is_one_of(c, "!#$%&'()-@[]^_`~") || is_katakana(c);
}

void hostdrv_copy_name_part(std::span<char> part, std::string_view text) {
    size_t used = 0;
    while (!text.empty()) {
        const size_t length = first_char_length(text);
        // A double-byte character is not split: with seven of eight bytes used it is left out, and
        // the last place stays blank.
        if (length > text.size() || used + length > part.size()) return;

        const char first = text[0] >= 'a' && text[0] <= 'z' ? static_cast<char>(text[0] - 'a' + 'A') : text[0];
        if (length == 2 || is_dos_char(first)) part[used++] = first;
        if (length == 2) part[used++] = text[1];
        text.remove_prefix(length);
    }
}

void hostdrv_copy_guest_name(std::span<char> part, std::string_view& path) {
    while (!path.empty() && path[0] != '.' && path[0] != '\\') {
        const size_t length = first_char_length(path);
        // What does not fit stays in the path. "LONGFILENAME.TXT" gives "LONGFILE" and leaves
        // "NAME.TXT", which hostdrv_resolve_parent then refuses, as it is neither empty nor starts
        // with a backslash.
        if (length > path.size() || length > part.size()) return;
        part = part.subspan(path.copy(part.data(), length));
        path.remove_prefix(length);
    }
}

std::string_view without_padding(std::span<const char> part) {
    const std::string_view text(part.data(), part.size());
    // For an all-blank part the search gives npos, and npos + 1 is 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A broken double-byte character is refused too: the host would see its second byte as a character of its own.
bool is_plain_name(std::string_view text) {
    for (; !text.empty(); text.remove_prefix(first_char_length(text))) {
        const uint8_t byte = text[0];
        // Lead bytes are tested first, so a second byte of 0x5C passes as part of its character,
        // while a backslash of its own is refused.
        if (sjis_is_lead(byte)) {
            if (text.size() < 2 || !is_trail(text[1])) return false;
        } else if (!is_katakana(byte) && (byte <= ' ' || byte > '~' || is_one_of(text[0], "\"*./:<>?\\|"))) {
            return false;
        }
    }
    return true;
}

}  // namespace

FcbName hostdrv_make_dos_name(const char* host_name) {
    const std::string_view text = host_name;
    // The last dot divides: "a.tar.gz" becomes "ATAR" with the extension "GZ", the inner dot being
    // dropped. ".profile" gets a blank base, and listings leave it out.
    const size_t dot = text.rfind('.');  // never a trail byte

    FcbName name = blank_name;
    hostdrv_copy_name_part(base_of(name), text.substr(0, dot));
    if (dot != std::string_view::npos) hostdrv_copy_name_part(extension_of(name), text.substr(dot + 1));
    return name;
}

FcbName hostdrv_parse_name(std::string_view& path) {
    FcbName name = blank_name;
    hostdrv_copy_guest_name(base_of(name), path);
    if (path.starts_with('.')) {
        path.remove_prefix(1);
        hostdrv_copy_guest_name(extension_of(name), path);
    }
    return name;
}

bool hostdrv_make_host_name(HostPath& host_name, const FcbName& name) {
    const std::string_view base = without_padding(base_of(name)), extension = without_padding(extension_of(name));
    if (base.empty() || !is_plain_name(base) || !is_plain_name(extension)) return false;

    // The zero fill supplies the terminator. At most 8 + 1 + 3 characters follow, and a blank
    // extension brings no dot.
    host_name = {};
    char* end = std::ranges::copy(base, host_name.data()).out;
    if (!extension.empty()) *end++ = '.';
    std::ranges::copy(extension, end);
    return true;
}

bool hostdrv_match_name(const FcbName& pattern, const FcbName& name) {
    // Compares byte by byte, padding included, so '?' also matches a blank. A '*' has no special
    // meaning here.
    return std::ranges::equal(pattern, name, [](char wanted, char c) { return wanted == '?' || wanted == c; });
}

}  // namespace ovx
