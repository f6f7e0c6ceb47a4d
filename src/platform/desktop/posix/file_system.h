// How the desktop's file system appears on the handheld: its root is the handheld's root, and its names are UTF-8.
// Only regular files and folders exist there, and the links that lead to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/files.h"

namespace ovx::desktop {

// The desktop's path of what the handheld means. Each name takes the case of the file that it finds, an exact match
// first; a name that finds none stays as given. Empty for a path that can name no file.
std::string host_path_of(std::u16string_view path);

// In the order of their bytes, without "." and "..".
std::vector<std::string> names_in(const std::string& folder);

// By its permission bits, which hold for the superuser too.
inline bool is_write_protected(const struct stat& status) { return !(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)); }

// `INVALID_FILE_ATTRIBUTES` when the handheld has no such file.
DWORD attributes_of(const std::string& host_path, struct stat& status);

FILETIME file_time_of(const timespec& time);

// A file that has lost its name keeps its number while it is open, so that no new file can take it.
inline DWORD object_id_of(const struct stat& status) {
    const uint64_t number = static_cast<uint64_t>(status.st_ino) ^ static_cast<uint64_t>(status.st_dev) << 40;
    return static_cast<DWORD>(number ^ number >> 32);
}

}  // namespace ovx::desktop
