// The four floppy drives. Each names an image file, which it keeps open, and keeps its layout.
//
// The open file keeps others from writing the image; a drive that finds it in use elsewhere takes it write-protected.
// Before each access the drive makes sure that its path still names that file, unchanged since it was read or since
// this program last wrote it. A file that has changed is taken as a disk newly inserted, and nothing of the old one is
// written into it.
//
// The operations that the controller shares with the BIOS are declared in machine/peripherals.h.
#pragma once

#include <array>
#include <cstdint>

#include "common/host_path.h"
#include "common/hostfile.h"
#include "disk/disk_status.h"
#include "machine/devices/fdc.h"
#include "machine/peripherals.h"

namespace ovx {

// How an image is to be read. State files hold these values.
enum class FloppyType : uint32_t {
    by_extension = 0,
    d88 = 0x2E443838,         // ".D88"
    fdi = 0x2E464449,         // ".FDI"
    headerless = 0x42455441,  // "BETA"
};

// How the image in a drive is laid out. FDI and headerless images are both uniform.
enum class FloppyLayout : uint8_t { empty, uniform, d88 };

// Of an image whose sectors have one size and lie in track order.
struct FloppyGeometry {
    uint32_t header_size;
    uint8_t tracks;  // two to a cylinder
    uint8_t sectors;
    uint8_t size_code;
    Density density;
    bool is_144;
};

// A D88 file's first bytes.
struct D88Header {
    std::array<char, 17> name;
    std::array<uint8_t, 9> reserved;
    uint8_t protection;
    uint8_t media;
    uint32_t disk_size;
    std::array<uint32_t, 164> track_offsets;  // by cylinder x 2 + head; 0 for a track that is not formatted

    Density density() const { return static_cast<Density>(media >> 4); }

    // Whether each sector says at which of the two speeds it was written.
    bool is_three_mode() const { return density() == Density::high && (media & 0x0F); }
};
static_assert(sizeof(D88Header) == 688);

struct FloppyDrive {
    HostPath path;  // empty without an image
    FloppyType requested_type;
    bool requested_read_only;
    FloppyLayout layout;
    bool is_protected;

    FloppyGeometry geometry;  // with FloppyLayout::uniform
    D88Header d88;            // with FloppyLayout::d88
    uint32_t d88_tracks;      // the entries of its table that the file really has

    ScopedFile file;      // writable unless the drive is protected
    HostFileStamp stamp;  // as the file was read, or last written here
};

// What the drive's path names now.
enum class ImageFile : uint8_t { same, away, changed };
ImageFile fdd_image_file(const FloppyDrive& drive);

// The drive's file while it may be written: it is the same, and takes writes. Else invalid.
HostFileHandle fdd_writable_file(const FloppyDrive& drive);

// After every write to the file, whether it succeeded or not, so that this program's own change is not taken for
// another's.
void fdd_note_write(FloppyDrive& drive);

// The disk BIOS's status of the last read, write, READ ID or format. A D88 sector can bring any status of its own.
using FloppyMediaStatus = uint8_t;

namespace floppy_status {
inline constexpr FloppyMediaStatus ok = disk_status::ok;
inline constexpr FloppyMediaStatus not_writable = disk_status::not_writable;
inline constexpr FloppyMediaStatus data_crc_error = disk_status::data_crc_error;
inline constexpr FloppyMediaStatus no_sector = disk_status::no_data;
inline constexpr FloppyMediaStatus no_track = disk_status::seek_failed;
}  // namespace floppy_status

inline FloppyMediaStatus fdd_media_status;

// How the image formats leave an operation.
inline int fdd_succeed() {
    fdd_media_status = floppy_status::ok;
    return 0;
}

inline int fdd_fail(FloppyMediaStatus status) {
    fdd_media_status = status;
    return 1;
}

void fdd_init();

// The images stay in their drives; a format under way is given up.
void fdd_reset();

// Returns 0 when the drive took the image. A refused D88 image leaves the drive empty, any other leaves it as it was.
int fdd_open(uint32_t drive, const char* path, FloppyType type, bool read_only);
int fdd_eject(uint32_t drive);

// Puts everything that the guest has written into the image files. Returns 0, or 1 when some is still waiting.
int fdd_flush();

// Null, and the empty path, for a drive above 3.
const FloppyDrive* fdd_get_drive(uint32_t drive);
const char* fdd_get_image(uint32_t drive, FloppyType& type, bool& read_only);

// 0 when the medium in the selected unit suits the controller's density and the unit's speed.
int fdd_check_media();

}  // namespace ovx
