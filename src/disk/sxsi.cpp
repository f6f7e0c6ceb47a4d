/*
 * Keeps the four SASI devices and routes each request to the operations table of whatever image is
 * in them. An empty device has a table whose reads, writes and formats report not_ready, so the
 * public calls look only for a missing device. sxsi_init must run first, since it puts those
 * tables in place. has_medium says that an image is mounted and is_open that its file is open now:
 * closing clears only is_open, and sxsi_begin_access opens the file again through reopen.
 */
#include "disk/sxsi.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/sjis.h"
#include "cpu/state.h"
#include "disk/cdimage.h"
#include "disk/hdimage.h"

namespace ovx {
namespace {

std::array<SxsiDevice, sasi_devices> devices;

int sxsi_null_reopen(SxsiDevice&) { return 1; }
uint8_t sxsi_null_read(SxsiDevice&, uint32_t, std::span<uint8_t>) { return sxsi_status::not_ready; }
void sxsi_null_close(SxsiDevice&) {}

constexpr SxsiOperations null_operations = {sxsi_null_reopen, sxsi_null_read,  sxsi_null_write,
                                            sxsi_null_format, sxsi_null_close, sxsi_null_destroy};

// The code and type come by value because sxsi_reset_device passes the device's own fields, which
// the first assignment wipes.
void make_empty(SxsiDevice& device, uint8_t code, SxsiDeviceType type) {
    device = {};
    device.code = code;
    device.type = type;
    device.operations = &null_operations;
    device.file = HostFileHandle::invalid;
}

bool any_present(uint8_t first_code, uint8_t count) {
    for (uint8_t unit = 0; unit < count; ++unit) {
        // The lookup gives null for every SCSI code, so sxsi_any_scsi is false.
        const SxsiDevice* device = sxsi_get_device(first_code + unit);
        if (device && sxsi_is_present(*device)) return true;
    }
    return false;
}

}  // namespace

uint8_t sxsi_null_write(SxsiDevice&, uint32_t, std::span<const uint8_t>) { return sxsi_status::not_ready; }
uint8_t sxsi_null_format(SxsiDevice&, uint32_t) { return sxsi_status::not_ready; }
void sxsi_null_destroy(SxsiDevice&) {}

void sxsi_init() {
    for (uint8_t code = 0; code < sasi_devices; ++code) make_empty(devices[code], code, SxsiDeviceType::none);
}

void sxsi_reset_all() { std::ranges::for_each(devices, sxsi_reset_device); }

void sxsi_reset_drive(uint8_t code) {
    if (SxsiDevice* device = sxsi_get_device(code)) sxsi_reset_device(*device);
}

void sxsi_reset_device(SxsiDevice& device) {
    // Closing and destroying both go through the current operations table, so they must come
    // before make_empty swaps it for the null one.
    sxsi_close_file(device);
    device.operations->destroy(device);
    make_empty(device, device.code, device.type);
}

SxsiDevice* sxsi_get_device(uint8_t code) {
    // Bits 4, 6 and 7 are ignored: 81h and 01h name the same device. Units 4 to 15 give null.
    return sxsi_is_scsi(code) || sxsi_unit(code) >= sasi_devices ? nullptr : &devices[sxsi_unit(code)];
}

int sxsi_set_type(uint8_t code, SxsiDeviceType type) {
    SxsiDevice* device = sxsi_get_device(code);
    if (!device) return 1;
    // The new type is stored before the reset, which keeps whatever type it finds. Setting the
    // same type again leaves the medium in.
    if (std::exchange(device->type, type) != type) sxsi_reset_device(*device);
    return 0;
}

SxsiDeviceType sxsi_get_type(uint8_t code) {
    const SxsiDevice* device = sxsi_get_device(code);
    return device ? device->type : SxsiDeviceType::none;
}

int sxsi_open_image(uint8_t code, const char* path) {
    SxsiDevice* device = sxsi_get_device(code);
    HostPath copy{};
    // The path is copied before the reset because it may point into device->path, which the reset
    // clears. Failures up to here leave the old medium in; later ones leave the device without a
    // medium.
    if (!device || !path || !*path || !sjis_copy(copy, path)) return 1;

    sxsi_reset_device(*device);
    switch (device->type) {
        case SxsiDeviceType::hard_disk: device->has_medium = hdimage_open(*device, copy.data()) == 0; break;
        case SxsiDeviceType::cdrom: device->has_medium = cdimage_open(*device, copy.data()) == 0; break;
        default: break;
    }
    if (!device->has_medium) return 1;
    device->is_open = true;
    device->path = copy;
    return 0;
}

const char* sxsi_get_path(uint8_t code) {
    const SxsiDevice* device = sxsi_get_device(code);
    // The pointer is into the device itself, so a reset or a newly opened image changes the text
    // behind it.
    return device && device->has_medium ? device->path.data() : nullptr;
}

void sxsi_close_files() { std::ranges::for_each(devices, sxsi_close_file); }

uint8_t sxsi_read(uint8_t code, uint32_t sector, std::span<uint8_t> buffer) {
    SxsiDevice* device = sxsi_get_device(code);
    return device ? device->operations->read(*device, sector, buffer) : sxsi_status::not_ready;
}

uint8_t sxsi_write(uint8_t code, uint32_t sector, std::span<const uint8_t> bytes) {
    SxsiDevice* device = sxsi_get_device(code);
    return device ? device->operations->write(*device, sector, bytes) : sxsi_status::not_ready;
}

uint8_t sxsi_format(uint8_t code, uint32_t sector) {
    SxsiDevice* device = sxsi_get_device(code);
    return device ? device->operations->format(*device, sector) : sxsi_status::not_ready;
}

bool sxsi_is_present(const SxsiDevice& device) {
    return device.type == SxsiDeviceType::cdrom || (device.type == SxsiDeviceType::hard_disk && device.has_medium);
}

bool sxsi_any_sasi() { return any_present(0, sasi_devices); }
bool sxsi_any_scsi() { return any_present(scsi_code, scsi_devices); }

bool sxsi_sasi_only() {
    const auto is_plain_sasi = [](const SxsiDevice& device) {
        return device.type == SxsiDeviceType::hard_disk && device.code < 2 && device.media_type != sasi_other_geometry;
    };
    return std::ranges::all_of(devices, is_plain_sasi) && std::ranges::any_of(devices, &SxsiDevice::has_medium);
}

// ---- For the image formats

int sxsi_ensure_open(SxsiDevice& device) {
    // A failed reopen leaves is_open false and the medium in, so the next access tries again.
    if (!device.is_open) device.is_open = device.has_medium && device.operations->reopen(device) == 0;
    return device.is_open ? 0 : 1;
}

void sxsi_close_file(SxsiDevice& device) {
    // Clearing the flag as it is tested makes a second close do nothing.
    if (std::exchange(device.is_open, false)) device.operations->close(device);
}

uint8_t sxsi_begin_access(SxsiDevice& device, uint32_t sector) {
    if (sxsi_ensure_open(device) != 0) return sxsi_status::not_ready;
    return sector < device.geometry.total_sectors ? sxsi_status::ok : sxsi_status::out_of_range;
}

uint8_t sxsi_read_file(HostFileHandle file, uint32_t position, std::span<uint8_t> buffer) {
    // Charged before the read, so a failed read costs the same clocks.
    cpu.remaining_clocks -= static_cast<int32_t>(buffer.size());
    return buffer.empty() || hostfile_read_at(file, position, buffer) ? sxsi_status::ok : sxsi_status::read_failed;
}

}  // namespace ovx
