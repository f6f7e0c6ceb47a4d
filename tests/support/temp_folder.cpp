/*
 * Gives a test a folder of its own under the host's temporary one, and the file operations on it.
 * Names are joined to the root by host_path for the host's calls, and path turns the result into
 * the emulator's form. The methods that write return that form, ready to be handed to the
 * emulator.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ovx {

namespace fs = std::filesystem;

TempFolder::TempFolder() : root_(fs::temp_directory_path() / "ovx-XXXXXX") {
    // mkdtemp puts the unique name over the six X's, so root_ holds the real path from here on.
    if (!mkdtemp(root_.data())) std::abort();
}

TempFolder::~TempFolder() {
    // The overload with an error code reports a failure without throwing; an exception that left a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string TempFolder::host_path(std::string_view name) const {
    return name.empty() ? root_ : root_ + '/' + std::string(name);
}

std::string TempFolder::path(std::string_view name) const {
    std::string result = host_path(name);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::string TempFolder::write(std::string_view name, std::span<const uint8_t> bytes) const {
    return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempFolder::write(std::string_view name, std::string_view text) const {
    const fs::path file = host_path(name);
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return path(name);
}

// A file system's clock may not move on between two writes in quick succession, where the user's would have.
std::string TempFolder::write_over(std::string_view name, std::span<const uint8_t> bytes) const {
    // Read before the write changes it. The file must exist already, or this throws.
    const fs::file_time_type before = fs::last_write_time(host_path(name));
    write(name, bytes);
    fs::last_write_time(host_path(name), before + std::chrono::seconds(1));
    return path(name);
}

std::string TempFolder::move_over(std::string_view name, std::span<const uint8_t> bytes) const {
    const std::string moved = std::string(name) + ".new";
    write(moved, bytes);
    // The rename replaces the old file in one step, and a handle still open on that one keeps the
    // old contents.
    fs::rename(host_path(moved), host_path(name));
    return path(name);
}

Bytes TempFolder::read(std::string_view name) const { return read_host_file(host_path(name)); }

std::string TempFolder::read_text(std::string_view name) const {
    const Bytes bytes = read(name);
    return {bytes.begin(), bytes.end()};
}

bool TempFolder::has(std::string_view name) const { return fs::exists(host_path(name)); }

Bytes read_host_file(const std::string& host_path) {
    std::error_code error;
    const auto size = fs::file_size(host_path, error);
    if (error) return {};
    Bytes bytes(size);
    std::ifstream(host_path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return bytes;
}

}  // namespace ovx
