/*
 * Takes paths apart and puts them together in Shift-JIS, where the second byte of a character can
 * equal '\\'. Searches therefore step by whole characters from the start of the text. Joined paths
 * are stored whole or not at all, and the program's folder is remembered as a prefix for names.
 */
#include "common/host_path.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/sjis.h"

namespace ovx {
namespace {

constexpr char separator = '\\';

// Ends with its separator, if it has one, so a name can be appended directly.
std::string program_folder;

// The last character that is one of the ASCII ones in `wanted`, or null.
const char* find_last(const char* text, std::string_view wanted) {
    const char* last = nullptr;
    for (; sjis_char_len(text) > 0; text += sjis_char_len(text)) {
        if (wanted.find(*text) != wanted.npos) last = text;
    }
    return last;
}

// Searches the file name alone, so the dot in "A:\GAME.D\DISK" is no extension.
const char* find_extension_dot(const char* path) { return find_last(hostfile_path_file_name(path), "."); }

bool is_drive(std::string_view path) { return path.size() == 2 && path[1] == ':'; }

// A bare drive gets none: "A:" and "DISK" join to "A:DISK", as a separator would turn it into a
// path from the root.
bool needs_separator(std::string_view path) { return !path.empty() && !is_drive(path) && !ends_with_separator(path); }

bool store_whole(std::span<char> path, const std::string& text) {
    if (sjis_copy(path, text.c_str())) return true;
    sjis_copy(path, "");
    return false;
}

}  // namespace

bool ends_with_separator(std::string_view path) {
    return path.ends_with(separator) && !sjis_lead_parity_n(path.data(), path.size() - 1);
}

const char* hostfile_path_file_name(const char* path) {
    const char* const last = find_last(path, "\\/:");
    return last ? last + 1 : path;
}

const char* hostfile_path_extension(const char* path) {
    const char* const dot = find_extension_dot(path);
    return dot ? dot + 1 : path + std::strlen(path);
}

bool hostfile_path_has_extension(const char* path, const char* extension) {
    return sjis_equal_nocase(hostfile_path_extension(path), extension);
}

void hostfile_path_cut_file_name(char* path) { path[hostfile_path_file_name(path) - path] = '\0'; }

void hostfile_path_cut_extension(char* path) {
    if (const char* const dot = find_extension_dot(path)) path[dot - path] = '\0';
}

void hostfile_path_cut_separator(char* path) {
    const std::string_view whole = path;
    if (!ends_with_separator(whole)) return;
    const std::string_view rest = whole.substr(0, whole.size() - 1);
    // "\" and "A:\" keep their separator, since without it they would no longer name the root;
    // "A:\GAME\" loses it.
    const bool is_root = rest.empty() || rest == "\\" || is_drive(rest);
    if (!is_root) path[rest.size()] = '\0';
}

bool hostfile_path_add_separator(std::span<char> path) {
    return !needs_separator(path.data()) || sjis_append(path, "\\");
}

bool hostfile_path_join(std::span<char> path, const char* folder, const char* name) {
    // The text is complete before `path` is written, so `folder` or `name` may point into `path`.
    return store_whole(path, std::string(folder) + (needs_separator(folder) ? "\\" : "") + name);
}

void hostfile_set_program_folder(const char* program_path) {
    program_folder.assign(program_path, hostfile_path_file_name(program_path));
}

const char* hostfile_program_path(const char* name) {
    static HostPath path;
    store_whole(path, program_folder + name);
    return path.data();
}

}  // namespace ovx
