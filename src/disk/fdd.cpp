#include "disk/fdd.h"

#include <utility>

#include "common/hostfile.h"
#include "common/report.h"
#include "common/sjis.h"
#include "disk/d88.h"
#include "disk/d88_cache.h"
#include "disk/fdi.h"

namespace ovx {
namespace {

std::array<FloppyDrive, floppy_drives> drives;

FloppyDrive& selected_drive() { return drives[fdc.unit]; }

FloppyType type_by_extension(const char* path) {
    for (const char* d88 : {"d88", "88d", "d98", "98d"}) {
        if (hostfile_path_has_extension(path, d88)) return FloppyType::d88;
    }
    return hostfile_path_has_extension(path, "fdi") ? FloppyType::fdi : FloppyType::headerless;
}

// The file is read beside any that writes it, so that a drive can take the file that it holds already.
int open_image(FloppyDrive& image, FloppyType type) {
    const uint16_t attributes = hostfile_get_attributes(image.path.data());
    if (attributes & (file_attribute::folder | file_attribute::volume)) return 1;
    image.is_protected = image.requested_read_only || (attributes & file_attribute::read_only);
    image.file = ScopedFile(hostfile_open_read_beside_writer(image.path.data()));
    if (!image.file.is_open() || hostfile_get_stamp(image.file, image.stamp) != 0) return 1;

    switch (type) {
        case FloppyType::d88: return d88_open(image);
        case FloppyType::fdi: return fdi_open(image) == 0 ? 0 : fdi_open_raw(image);
        case FloppyType::headerless: return fdi_open_raw(image);
        default: return 1;
    }
}

enum class Use : uint8_t { untold, told };

// Only one handle at a time may write an image. A file that has changed since it was read is left to the next access,
// which takes it anew.
void take_for_writing(FloppyDrive& image, Use use) {
    if (image.is_protected) return;
    ScopedFile writer(hostfile_open_sole_writer(image.path.data()));
    HostFileStamp stamp;
    if (writer.is_open() && hostfile_get_stamp(writer, stamp) == 0 && stamp == image.stamp) {
        image.file = std::move(writer);
        return;
    }
    image.is_protected = true;
    if (!writer.is_open() && use == Use::told) {
        report_failure("%s is in use elsewhere: the disk is write-protected here", image.path.data());
    }
}

int insert(uint32_t drive, const char* path, FloppyType type, bool read_only, Use use) {
    if (drive >= floppy_drives) return 1;

    FloppyDrive image{};
    image.requested_type = type;
    image.requested_read_only = read_only;
    if (!sjis_copy(image.path, path)) image.path = {};
    if (type == FloppyType::by_extension) type = type_by_extension(path);

    // What waits for the file of the drive's present disk, which may be this one, is written before it is read.
    d88_write_back();
    const int result = open_image(image, type);
    if (result == 0 || type == FloppyType::d88) fdd_eject(drive);
    if (result == 0) {
        take_for_writing(image, use);
        drives[drive] = std::move(image);
    }
    return result;
}

// Someone else has written the file, or put another in its place, and what the drive read of it is of no use now.
// A drive that could not write before has been told why.
void reinsert(uint32_t drive) {
    const FloppyDrive& image = drives[drive];
    const HostPath path = image.path;
    const FloppyType type = image.requested_type;
    const bool read_only = image.requested_read_only;
    const Use use = image.is_protected ? Use::untold : Use::told;
    fdd_eject(drive);
    insert(drive, path.data(), type, read_only, use);
}

using MediaOperation = int(FloppyDrive& drive);

int dispatch(MediaOperation& uniform, MediaOperation& d88) {
    FloppyDrive& drive = selected_drive();
    if (drive.layout != FloppyLayout::empty && fdd_image_file(drive) == ImageFile::changed) reinsert(fdc.unit);
    switch (drive.layout) {
        case FloppyLayout::uniform: return uniform(drive);
        case FloppyLayout::d88: return d88(drive);
        default: return 1;
    }
}

// However a format has ended, the file knows best where the tracks now are. Any drive may hold it, under any name.
int after_format_step(int result) {
    if (fdd_format_busy()) return result;
    for (FloppyDrive& drive : drives) {
        if (drive.layout == FloppyLayout::d88) d88_reload_header(drive);
    }
    return result;
}

// A uniform image has all its sectors already. A program that prepares its own disk must go on to write them.
int skip_format(FloppyDrive&) { return fdd_succeed(); }

}  // namespace

void fdd_init() {
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) fdd_eject(drive);
    fdd_media_status = floppy_status::ok;
}

void fdd_reset() {
    d88_format_cancel();
    d88_flush_track();
}

int fdd_flush() { return d88_write_back(); }

int fdd_open(uint32_t drive, const char* path, FloppyType type, bool read_only) {
    return insert(drive, path, type, read_only, Use::told);
}

int fdd_eject(uint32_t drive) {
    if (!fdd_has_image(drive)) return 1;
    if (drives[drive].layout == FloppyLayout::d88) {
        d88_eject(drives[drive]);
    } else {
        fdi_eject(drives[drive]);
    }
    return 0;
}

ImageFile fdd_image_file(const FloppyDrive& drive) {
    HostFileStamp now;
    if (hostfile_get_path_stamp(drive.path.data(), now) != 0) return ImageFile::away;
    return now == drive.stamp ? ImageFile::same : ImageFile::changed;
}

HostFileHandle fdd_writable_file(const FloppyDrive& drive) {
    const bool is_writable = !drive.is_protected && fdd_image_file(drive) == ImageFile::same &&
                             !(hostfile_get_attributes(drive.path.data()) & file_attribute::read_only);
    return is_writable ? drive.file : HostFileHandle::invalid;
}

void fdd_note_write(FloppyDrive& drive) { hostfile_get_stamp(drive.file, drive.stamp); }

const FloppyDrive* fdd_get_drive(uint32_t drive) { return drive < floppy_drives ? &drives[drive] : nullptr; }

const char* fdd_get_image(uint32_t drive, FloppyType& type, bool& read_only) {
    if (drive >= floppy_drives) return "";
    type = drives[drive].requested_type;
    read_only = drives[drive].requested_read_only;
    return drives[drive].path.data();
}

bool fdd_has_image(uint32_t drive) { return drive < floppy_drives && drives[drive].layout != FloppyLayout::empty; }
bool fdd_is_protected(uint32_t drive) { return drive < floppy_drives && drives[drive].is_protected; }

int fdd_check_media() { return dispatch(fdi_check_media, d88_check_media); }
int fdd_check_id() { return dispatch(fdi_check_id, d88_check_id); }
int fdd_read_id() { return dispatch(fdi_read_id, d88_read_id); }
int fdd_read_sector() { return dispatch(fdi_read_sector, d88_read_sector); }
int fdd_write_sector() { return dispatch(fdi_write_sector, d88_write_sector); }
bool fdd_data_error() { return fdd_media_status == floppy_status::data_crc_error; }

int fdd_seek() {
    const int result = dispatch(fdi_seek, d88_seek);
    fdc.cylinders[fdc.unit] = fdc.ncn;
    return result;
}

int fdd_format_begin() { return dispatch(skip_format, d88_format_begin); }
int fdd_format_sector(SectorId id) { return after_format_step(d88_format_sector(selected_drive(), id)); }
int fdd_format_end() { return after_format_step(d88_format_commit(selected_drive())); }
bool fdd_format_busy() { return d88_format_busy(selected_drive()); }

}  // namespace ovx
