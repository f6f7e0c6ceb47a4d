// Paths as the handheld writes them: Shift-JIS, with '\' between folders.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace ovx {

inline constexpr size_t max_path = 260;  // with the terminator
using HostPath = std::array<char, max_path>;

// For a path that comes from a file.
inline bool is_terminated(const HostPath& path) { return std::ranges::count(path, '\0') > 0; }

// The second byte of a double-byte character is none.
bool ends_with_separator(std::string_view path);

const char* hostfile_path_file_name(const char* path);
const char* hostfile_path_extension(const char* path);                      // without the dot; empty when there is none
bool hostfile_path_has_extension(const char* path, const char* extension);  // in any case
void hostfile_path_cut_file_name(char* path);
void hostfile_path_cut_extension(char* path);
void hostfile_path_cut_separator(char* path);

// False when a separator was needed and had no room.
bool hostfile_path_add_separator(std::span<char> path);

// folder + separator + name. A path that does not fit gives false and the empty path, which names no file.
bool hostfile_path_join(std::span<char> path, const char* folder, const char* name);

void hostfile_set_program_folder(const char* program_path);

// The name in the program's folder, or the empty path when that does not fit. The next call overwrites the result.
const char* hostfile_program_path(const char* name);

}  // namespace ovx
