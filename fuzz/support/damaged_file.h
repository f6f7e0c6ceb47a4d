// A valid file, spoiled as the input says.
#pragma once

#include <filesystem>
#include <string>

#include "support/target.h"
#include "support/temp_folder.h"

namespace ovx {

// Replaces a little-endian field of up to four bytes, or adds to it. Bytes outside the file are left out.
inline void damage_field(Bytes& file, size_t offset, FuzzInput& input) {
    const uint8_t how = input.byte();
    const uint32_t value = input.dword();
    uint32_t carry = 0;
    for (size_t i = 0; i <= how % 4U && offset + i < file.size(); ++i) {
        carry += (how & 4 ? file[offset + i] : 0) + low_byte(value >> 8 * i);
        file[offset + i] = low_byte(carry);
        carry >>= 8;
    }
}

// Cuts the file to `size`, or extends it with a hole, which costs nothing. Returns its path.
inline std::string write_sparse(const TempFolder& folder, const char* name, const Bytes& head, uint64_t size) {
    std::string path = folder.write(name, head);
    std::filesystem::resize_file(folder.host_path(name), size);
    return path;
}

}  // namespace ovx
