// Writers of empty disk images. A new hard disk boots into a message that says it is not formatted.
//
// All return 0, or 1 with no file left behind. Sizes are in megabytes.
#pragma once

#include <cstdint>

namespace ovx {

// A header with no tracks.
int newdisk_write_d88(const char* path, uint8_t media, const char* name);

// THD and VHD files end after the boot block, and grow as they are written.
int newdisk_write_thd(const char* path, uint32_t size);  // 5-256
int newdisk_write_nhd(const char* path, uint32_t size);  // 5-512
int newdisk_write_vhd(const char* path, uint32_t size);  // 2-512

// One of the SASI drives, 0-6.
int newdisk_write_hdi(const char* path, uint32_t sasi_type);

}  // namespace ovx
