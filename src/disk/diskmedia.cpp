/*
 * Changes the disks of the floppy drives and holds the paths of the hard disks. A floppy change
 * ejects at once and leaves the new disk in a pending entry for its drive, which the frame tick
 * counts down before inserting it. Eject and insert both end by raising a floppy controller
 * interrupt, through which the guest learns of them. Paths for the first SASI drives go into the
 * settings and are opened together later, while other devices go straight to the sxsi layer.
 */
#include "disk/diskmedia.h"

#include <array>

#include "common/sjis.h"
#include "disk/d88_cache.h"
#include "disk/sxsi.h"
#include "machine/settings.h"

namespace ovx {
namespace {

constexpr uint32_t frames_without_disk = 20;

struct PendingFloppy {
    HostPath path;
    FloppyType type;
    bool read_only;
    uint32_t frames_left;  // 0 when nothing is pending
};

std::array<PendingFloppy, floppy_drives> pending;

void report_ready_change(uint32_t drive, uint32_t state) {
    fdc.results[drive] = drive | fdc_result::ready_changed | state;
    fdc_schedule_interrupt();
    settings_changed |= changed::floppy;
}

// Null for a device whose image is not a setting.
HostPath* hdd_setting(uint8_t code) {
    if (sxsi_is_scsi(code) || sxsi_unit(code) >= settings.hdd_image.size()) return nullptr;
    return &settings.hdd_image[sxsi_unit(code)];
}

}  // namespace

void diskmedia_init() { pending = {}; }

void diskmedia_tick() {
    d88_age_cache();
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) {
        PendingFloppy& floppy = pending[drive];
        // Testing for 0 first keeps an idle entry from wrapping round. A count of 20 reaches 0 on
        // the twentieth tick, and the disk goes in once.
        if (floppy.frames_left != 0 && --floppy.frames_left == 0) {
            diskmedia_insert_fdd(drive, floppy.path.data(), floppy.type, floppy.read_only);
        }
    }
}

void diskmedia_change_fdd(uint32_t drive, const char* path, FloppyType type, bool read_only) {
    if (!fdc.is_equipped(drive)) return;

    // The path may be the drive's own, which the eject clears.
    pending[drive] = {{}, type, read_only, 0};
    // A null path, or one that sjis_copy refuses, leaves the count at 0, so the drive stays empty.
    if (path && sjis_copy(pending[drive].path, path)) pending[drive].frames_left = frames_without_disk;

    fdd_eject(drive);
    report_ready_change(drive, fdc_result::not_ready);
}

void diskmedia_insert_fdd(uint32_t drive, const char* path, FloppyType type, bool read_only) {
    if (!fdc.is_equipped(drive) || !path || !*path) return;
    fdd_open(drive, path, type, read_only);
    report_ready_change(drive, 0);
}

void diskmedia_set_hdd_image(uint8_t code, const char* path) {
    if (HostPath* setting = hdd_setting(code)) {
        // The path may be the setting's own text, as diskmedia_get_hdd_image returns it, so it is
        // copied before the setting is overwritten.
        HostPath copy{};
        *setting = path && sjis_copy(copy, path) ? copy : HostPath{};
        settings_changed |= changed::hard_disk | changed::configuration;
    } else {
        sxsi_open_image(code, path);
    }
}

const char* diskmedia_get_hdd_image(uint8_t code) {
    const HostPath* setting = hdd_setting(code);
    return setting ? setting->data() : sxsi_get_path(code);
}

void diskmedia_open_hdd_images() {
    // Both drives are emptied first: an image may be about to move from one to the other.
    for (size_t code = 0; code < settings.hdd_image.size(); ++code) {
        sxsi_set_type(static_cast<uint8_t>(code), SxsiDeviceType::none);
    }
    // The drive number moves on only after a success: if the first path fails to open, the second
    // becomes drive 0.
    uint8_t code = 0;
    for (const HostPath& path : settings.hdd_image) {
        sxsi_set_type(code, SxsiDeviceType::hard_disk);
        if (sxsi_open_image(code, path.data()) == 0) {
            ++code;
        } else {
            sxsi_set_type(code, SxsiDeviceType::none);
        }
    }
}

}  // namespace ovx
