// The host's files, as tests make and read them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/bytes.h"

namespace ovx {

// An empty folder that is removed, with all it holds, when it goes out of scope. Names are the host's: UTF-8, with '/'.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path for the host's own tools.
    std::string host_path(std::string_view name = "") const;

    // The path as the emulator writes it, with '\'. The name is taken as it stands, so Japanese must be Shift-JIS.
    std::string path(std::string_view name = "") const;

    // Both make missing folders, and return path(name).
    std::string write(std::string_view name, std::span<const uint8_t> bytes) const;
    std::string write(std::string_view name, std::string_view text) const;

    // As the user puts another file in the place of one: written over it a second later, or moved onto its name.
    std::string write_over(std::string_view name, std::span<const uint8_t> bytes) const;
    std::string move_over(std::string_view name, std::span<const uint8_t> bytes) const;

    Bytes read(std::string_view name) const;
    std::string read_text(std::string_view name) const;
    bool has(std::string_view name) const;

private:
    std::string root_;
};

// Empty when the file cannot be read.
Bytes read_host_file(const std::string& host_path);

}  // namespace ovx
