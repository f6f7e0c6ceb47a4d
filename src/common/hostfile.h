// The one layer through which the program touches the host's files. Paths are Shift-JIS; one that does not fit
// `max_path` fails the operation. A file that is open or read-only can be neither deleted nor replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "common/host_path.h"

namespace ovx {

enum class HostFileHandle : intptr_t { invalid = -1 };

enum class Seek : uint32_t { from_start, from_current, from_end };
inline constexpr uint32_t seek_failed = 0xFFFFFFFF;

namespace file_attribute {
inline constexpr uint16_t read_only = 0x01;
inline constexpr uint16_t hidden = 0x02;
inline constexpr uint16_t system = 0x04;
inline constexpr uint16_t volume = 0x08;
inline constexpr uint16_t folder = 0x10;
inline constexpr uint16_t archive = 0x20;
inline constexpr uint16_t missing = 0xFFFF;
}  // namespace file_attribute

struct HostFileDate {
    uint16_t year;
    uint8_t month, day;
    bool operator==(const HostFileDate&) const = default;
};

struct HostFileTime {
    uint8_t hour, minute, second;
    bool operator==(const HostFileTime&) const = default;
};

// Which file it is, and how it stands: a write to it, or another file under its name, gives another stamp. The stamp of
// an open file is that of its path for as long as the path names it.
struct HostFileStamp {
    uint32_t id;
    uint32_t size;
    uint64_t last_write;  // in the system's units
    bool operator==(const HostFileStamp&) const = default;
};

struct HostDirEntry {
    uint32_t valid_fields;
    uint32_t size;
    uint32_t attributes;
    HostFileDate date;
    HostFileTime time;
    HostPath name;
};

HostFileHandle hostfile_open(const char* path);  // for writing too, where the file allows it
HostFileHandle hostfile_open_read(const char* path);

// For a file that stays open while it is in use. The first writes, and lets others only read meanwhile; it is refused
// while another handle writes or forbids writing. The second reads beside any that writes.
HostFileHandle hostfile_open_sole_writer(const char* path);
HostFileHandle hostfile_open_read_beside_writer(const char* path);
HostFileHandle hostfile_create(const char* path);
int hostfile_close(HostFileHandle file);

// Returns the new position, or `seek_failed`.
uint32_t hostfile_seek(HostFileHandle file, int64_t distance, Seek origin = Seek::from_start);

// Both return the bytes moved, 0 on failure. Writing no bytes ends the file at the current position.
uint32_t hostfile_read(HostFileHandle file, std::span<uint8_t> buffer);
uint32_t hostfile_write(HostFileHandle file, std::span<const uint8_t> bytes);

// True when all of the bytes were moved. Here, writing no bytes does nothing.
bool hostfile_read_all(HostFileHandle file, std::span<uint8_t> buffer);
bool hostfile_write_all(HostFileHandle file, std::span<const uint8_t> bytes);
// The same, after a seek.
bool hostfile_read_at(HostFileHandle file, uint32_t position, std::span<uint8_t> buffer);
bool hostfile_write_at(HostFileHandle file, uint32_t position, std::span<const uint8_t> bytes);

uint32_t hostfile_get_size(HostFileHandle file);
uint16_t hostfile_get_attributes(const char* path);

// These return 0, or -1 on failure.
int hostfile_get_datetime(HostFileHandle file, HostFileDate* date, HostFileTime* time);
int hostfile_get_stamp(HostFileHandle file, HostFileStamp& stamp);
int hostfile_get_path_stamp(const char* path, HostFileStamp& stamp);  // fails for a path that names no file
int hostfile_flush(HostFileHandle file);                              // waits until the data is on the medium
int hostfile_delete(const char* path);
int hostfile_replace(const char* path, const char* with);  // renames `with` over `path` in one step
int hostfile_create_folder(const char* path);

// Has `write` make the file under a temporary name, and gives it the real one only once it is all on the medium.
// However the program ends, `path` is the old file or the new one.
int hostfile_write_whole(const char* path, const std::function<bool(const char* temporary)>& write);

HostFileHandle hostfile_open_in_program_folder(const char* name);
HostFileHandle hostfile_open_read_in_program_folder(const char* name);
HostFileHandle hostfile_create_in_program_folder(const char* name);
int hostfile_delete_in_program_folder(const char* name);
uint16_t hostfile_get_attributes_in_program_folder(const char* name);

HostFileHandle hostfile_list_first(const char* folder, HostDirEntry& entry);
int hostfile_list_next(HostFileHandle listing, HostDirEntry& entry);  // 1 at the end
void hostfile_list_close(HostFileHandle listing);

// Closes its file when it goes out of scope.
class ScopedFile {
public:
    ScopedFile() = default;
    explicit ScopedFile(HostFileHandle handle) : handle_(handle) {}
    ScopedFile(ScopedFile&& other) noexcept : handle_(std::exchange(other.handle_, HostFileHandle::invalid)) {}
    ScopedFile& operator=(ScopedFile&& other) noexcept {
        close();
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~ScopedFile() { close(); }

    void close() {
        if (is_open()) hostfile_close(std::exchange(handle_, HostFileHandle::invalid));
    }
    bool is_open() const { return handle_ != HostFileHandle::invalid; }
    operator HostFileHandle() const { return handle_; }

private:
    HostFileHandle handle_ = HostFileHandle::invalid;
};

}  // namespace ovx
