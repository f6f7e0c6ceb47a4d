// The block devices behind the hard-disk BIOS: each is empty, a hard disk or a CD-ROM.
//
//   drive code  --x----- SCSI, which has no devices here    ----xxxx SASI unit
//
// Image files stay open between accesses. One that has been closed is opened again by the next access.
#pragma once

#include <cstdint>
#include <span>

#include "common/hostfile.h"
#include "disk/disk_status.h"

namespace ovx {

inline constexpr uint8_t sasi_devices = 4;
inline constexpr uint8_t scsi_devices = 8;
inline constexpr uint8_t scsi_code = 0x20;

constexpr bool sxsi_is_scsi(uint8_t code) { return code & scsi_code; }
constexpr uint8_t sxsi_unit(uint8_t code) { return code & 0x0F; }

enum class SxsiDeviceType : uint8_t { none, hard_disk, cdrom };

// What the disk BIOS's status codes mean here.
namespace sxsi_status {
inline constexpr uint8_t ok = disk_status::ok;
inline constexpr uint8_t out_of_range = disk_status::equipment_check;
inline constexpr uint8_t not_ready = disk_status::not_ready;
inline constexpr uint8_t write_failed = disk_status::not_writable;
inline constexpr uint8_t read_failed = disk_status::bad_address;
}  // namespace sxsi_status

struct SxsiDevice;
struct CdImageBlock;

// What a kind of image does.
struct SxsiOperations {
    int (*reopen)(SxsiDevice& device);
    uint8_t (*read)(SxsiDevice& device, uint32_t sector, std::span<uint8_t> buffer);
    uint8_t (*write)(SxsiDevice& device, uint32_t sector, std::span<const uint8_t> bytes);
    uint8_t (*format)(SxsiDevice& device, uint32_t sector);
    void (*close)(SxsiDevice& device);
    void (*destroy)(SxsiDevice& device);
};

struct SxsiGeometry {
    uint32_t header_size;
    uint32_t total_sectors;
    uint16_t cylinders;
    uint16_t sector_size;
    uint8_t sectors;  // to a track
    uint8_t surfaces;
};

struct SxsiDevice {
    uint8_t code;
    SxsiDeviceType type;
    bool has_medium;
    bool is_open;
    const SxsiOperations* operations;
    HostFileHandle file;  // a hard disk's
    CdImageBlock* cd;     // a CD-ROM's
    SxsiGeometry geometry;
    uint8_t media_type;
    HostPath path;
};

void sxsi_init();

// These take the medium out, and keep the device's type.
void sxsi_reset_all();
void sxsi_reset_drive(uint8_t code);
void sxsi_reset_device(SxsiDevice& device);

// Null when the code names no device.
SxsiDevice* sxsi_get_device(uint8_t code);

// A change of type takes the medium out. This and sxsi_open_image return 0, or 1 on failure.
int sxsi_set_type(uint8_t code, SxsiDeviceType type);
SxsiDeviceType sxsi_get_type(uint8_t code);

int sxsi_open_image(uint8_t code, const char* path);
const char* sxsi_get_path(uint8_t code);  // null without a medium
void sxsi_close_files();

// These return an sxsi_status, and charge the CPU one clock for each byte. A format fills one track's worth of sectors.
uint8_t sxsi_read(uint8_t code, uint32_t sector, std::span<uint8_t> buffer);
uint8_t sxsi_write(uint8_t code, uint32_t sector, std::span<const uint8_t> bytes);
uint8_t sxsi_format(uint8_t code, uint32_t sector);

// A hard disk with a medium, or any CD-ROM drive.
bool sxsi_is_present(const SxsiDevice& device);
bool sxsi_any_sasi();
bool sxsi_any_scsi();

// Whether a plain SASI interface, with its two drives of standard sizes, could serve all the devices.
bool sxsi_sasi_only();

// ---- For the image formats

int sxsi_ensure_open(SxsiDevice& device);
void sxsi_close_file(SxsiDevice& device);

// What every access starts with: the file is open and the sector exists, or the status says why not.
uint8_t sxsi_begin_access(SxsiDevice& device, uint32_t sector);

// Reads from the file as a device does, at the CPU's expense.
uint8_t sxsi_read_file(HostFileHandle file, uint32_t position, std::span<uint8_t> buffer);

uint8_t sxsi_null_write(SxsiDevice& device, uint32_t sector, std::span<const uint8_t> bytes);
uint8_t sxsi_null_format(SxsiDevice& device, uint32_t sector);
void sxsi_null_destroy(SxsiDevice& device);

}  // namespace ovx
