// What every image format asks of its file before it believes the file's size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/hostfile.h"

namespace ovx {

// Host files give their sizes to 32 bits. A longer file would pass for the shorter one that the low bits describe,
// and take its writes at the wrong places, so it has no size here.
inline std::optional<uint32_t> image_file_size(HostFileHandle file) {
    const uint32_t size = hostfile_get_size(file);
    std::array<uint8_t, 1> byte;
    if (hostfile_read_at(file, size, byte)) return std::nullopt;
    return size;
}

}  // namespace ovx
