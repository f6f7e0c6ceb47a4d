/*
 * Finds the desktop file that a handheld path means, although the handheld ignores case and the
 * desktop may not. host_path_of tries the path as given, and only then walks it name by name,
 * reading each folder where a name has no exact match. attributes_of takes the resulting path and
 * reports what the handheld would see there.
 */
#include "platform/desktop/posix/file_system.h"

#include <algorithm>

#include <dirent.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/desktop/posix/unicode.h"

namespace ovx::desktop {
namespace {

// lstat does not follow links, so a link that leads nowhere still counts as a name in use.
bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Folds only a to z; bytes of other UTF-8 characters must match exactly.
bool equal_without_case(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return upper(x) == upper(y); });
}

std::string spelling_in(const std::string& folder, const std::string& name) {
    if (exists(folder + name)) return name;
    // The names come sorted, so the choice is repeatable: with README and Readme present, readme
    // finds README.
    for (const std::string& other : names_in(folder)) {
        if (equal_without_case(name, other)) return other;
    }
    return name;
}

}  // namespace

std::string host_path_of(std::u16string_view path) {
    if (path.empty() || path.find(replacement_character) != path.npos) return {};
    std::string given = to_utf8(path);
    std::ranges::replace(given, '\\', '/');
    if (given[0] != '/') given.insert(0, 1, '/');

    // Floppy images are opened for every access, so the usual case must not read any folder.
    if (exists(given)) return given;

    std::string found;
    // For "/a/b", start is 1 and then 3, and the loop ends at 5. Each name is looked up in the
    // folder already found, so a corrected parent serves its children.
    for (size_t start = 1; start <= given.size();) {
        const size_t end = std::min(given.find('/', start), given.size());
        found += '/';
        found += spelling_in(found, given.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    DIR* const stream = opendir(folder.c_str());
    if (!stream) return names;
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(stream);
    std::ranges::sort(names);
    return names;
}

DWORD attributes_of(const std::string& host_path, struct stat& status) {
    if (stat(host_path.c_str(), &status) != 0) return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(status.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISREG(status.st_mode)) return INVALID_FILE_ATTRIBUTES;
    // access alone would let the superuser write to a file without any write bit.
    const bool writable = !is_write_protected(status) && access(host_path.c_str(), W_OK) == 0;
    return FILE_ATTRIBUTE_ARCHIVE | (writable ? 0 : FILE_ATTRIBUTE_READONLY);
}

}  // namespace ovx::desktop
