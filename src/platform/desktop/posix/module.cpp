/*
 * Keeps the program's path for program_folder and GetModuleFileNameW, which find it empty until
 * set_program_path has run.
 */
#include "platform/desktop/posix/module.h"

#include <algorithm>
#include <filesystem>

#include "platform/desktop/posix/unicode.h"
#include "platform/device.h"

namespace ovx {
namespace {

std::filesystem::path program_path;

}  // namespace

void desktop::set_program_path(const char* path) {
    std::error_code ignored;
    program_path = path ? std::filesystem::path(path) : std::filesystem::read_symlink("/proc/self/exe", ignored);
}

std::string desktop::program_folder() { return program_path.parent_path(); }

BOOL GetVersionExW(OSVERSIONINFOW* version) {
    *version = {4, 20};
    return true;
}

DWORD GetModuleFileNameW(HINSTANCE, WCHAR* path, DWORD capacity) {
    std::u16string wide = desktop::from_utf8(program_path.string()).value_or(u"");
    // The terminator needs room too: 10 units take a capacity of 11. A path that is not valid
    // UTF-8 became empty above and also gives 0.
    if (wide.size() >= capacity) return 0;
    std::ranges::replace(wide, u'/', u'\\');
    std::copy_n(wide.c_str(), wide.size() + 1, path);
    return static_cast<DWORD>(wide.size());
}

}  // namespace ovx
