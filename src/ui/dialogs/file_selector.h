// The modal dialog in which the user picks a disk image. The machine stands still, and is silent, while it is open.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/host_path.h"

namespace ovx {

struct FileSelectorParams {
    const char* title;
    const char* filter_name;
    std::span<const char* const> extensions;  // without the dot
};

// Starts in the folder of `start_path`, or in the program's when that is empty.
std::optional<HostPath> filesel_run(const FileSelectorParams& params, const char* start_path);

// Both give the chosen image to the drive.
void filesel_floppy(uint32_t drive);
void filesel_hdd(uint8_t drive_code);

}  // namespace ovx
