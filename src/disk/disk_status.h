// The disk BIOS's status codes, in which the image formats answer too.
#pragma once

#include <cstdint>

namespace ovx {

namespace disk_status {
inline constexpr uint8_t ok = 0x00;
inline constexpr uint8_t write_protected = 0x10;
inline constexpr uint8_t first_error = 0x20;
inline constexpr uint8_t end_of_cylinder = 0x30;
inline constexpr uint8_t equipment_check = 0x40;
inline constexpr uint8_t not_ready = 0x60;
inline constexpr uint8_t not_writable = 0x70;
inline constexpr uint8_t data_crc_error = 0xB0;
inline constexpr uint8_t no_data = 0xC0;
inline constexpr uint8_t bad_address = 0xD0;
inline constexpr uint8_t seek_failed = 0xE0;
}  // namespace disk_status

}  // namespace ovx
