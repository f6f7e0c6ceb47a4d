/*
 * Turns file requests into Win32 calls. A path is widened by WidePath for the call that needs it,
 * a handle travels as a plain integer, and where a failure is reported it is in the return value,
 * without the reason. The functions that open files differ in the access, sharing and disposition
 * they pass to one helper. Nothing is kept here between calls: the position of a file and the
 * progress of a listing live in the system's handle. Saving a whole file rests on the order of its
 * steps: write a temporary file, flush it, then replace the old one.
 */
#include "common/hostfile.h"

#include <array>
#include <cstring>

#include "common/bytes.h"
#include "common/hosttext.h"
#include "common/sjis.h"
#include "platform/files.h"

namespace ovx {
namespace {

constexpr uint32_t all_entry_fields = 15;  // size, attributes, date and time

// A seek passes its origin to the system as it is, and the system's failure back.
static_assert(static_cast<DWORD>(Seek::from_start) == FILE_BEGIN &&
              static_cast<DWORD>(Seek::from_current) == FILE_CURRENT &&
              static_cast<DWORD>(Seek::from_end) == FILE_END && seek_failed == INVALID_SET_FILE_POINTER);

// Attributes pass as they are too, cut to the width of ours.
static_assert(file_attribute::read_only == FILE_ATTRIBUTE_READONLY &&
              file_attribute::folder == FILE_ATTRIBUTE_DIRECTORY && file_attribute::archive == FILE_ATTRIBUTE_ARCHIVE &&
              file_attribute::missing == static_cast<uint16_t>(INVALID_FILE_ATTRIBUTES));

// A path for the operating system. One that is too long becomes the empty path: cut, it would name another file.
class WidePath {
public:
    explicit WidePath(const char* path) {
        for (size_t length = 0; path[length]; ++length) {
            // The count is in Shift-JIS bytes, and one place is left for the terminator: if
            // `max_path` were 260, 259 bytes would pass and 260 would not. Returning here leaves
            // the zeros of `text_`, which read as the empty path.
            if (length + 1 == max_path) return;
        }
        hosttext_to_wide(text_, path);
    }
    // Points into this object, so a temporary WidePath is good for the one call it is written in.
    // Name the object if the pointer is needed longer.
    operator const WCHAR*() const { return text_.data(); }

private:
    std::array<WCHAR, max_path> text_{};
};

HANDLE native(HostFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
// The system's INVALID_HANDLE_VALUE is -1 as well, so a failed open arrives as
// `HostFileHandle::invalid` without a test.
HostFileHandle from_native(HANDLE handle) { return HostFileHandle{reinterpret_cast<intptr_t>(handle)}; }
int status_of(BOOL succeeded) { return succeeded ? 0 : -1; }

HostFileHandle open_file(const char* path, DWORD access, DWORD sharing, DWORD disposition) {
    return from_native(
        CreateFileW(WidePath(path), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Returns 1 on failure, and then leaves both outputs alone. Either output may be null when the
// caller does not want it.
int hostfile_filetime_to_local(const FILETIME& file_time, HostFileDate* date, HostFileTime* time) {
    FILETIME local;
    SYSTEMTIME fields;
    if (!FileTimeToLocalFileTime(&file_time, &local) || !FileTimeToSystemTime(&local, &fields)) return 1;
    if (date) *date = {fields.wYear, low_byte(fields.wMonth), low_byte(fields.wDay)};
    if (time) *time = {low_byte(fields.wHour), low_byte(fields.wMinute), low_byte(fields.wSecond)};
    return 0;
}

HostFileStamp stamp_of(DWORD id, DWORD size, const FILETIME& last_write) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Halves of 1 and 2 give 0x100000002.
    return {id, size, uint64_t{last_write.dwHighDateTime} << 32 | last_write.dwLowDateTime};
}

void hostfile_list_fill_entry(const WIN32_FIND_DATAW& found, HostDirEntry& entry) {
    // Cleared first, so that the date and time are zero if the system cannot convert them.
    entry = {};
    entry.valid_fields = all_entry_fields;
    entry.size = found.nFileSizeLow;
    entry.attributes = found.dwFileAttributes;
    hostfile_filetime_to_local(found.ftLastWriteTime, &entry.date, &entry.time);
    hosttext_to_ansi(entry.name, found.cFileName);
}

}  // namespace

HostFileHandle hostfile_open(const char* path) {
    // A sharing of 0 keeps every other handle out until this one is closed. A read-only file
    // refuses the first attempt and gets the second, so the caller may hold a handle that cannot
    // write.
    const HostFileHandle file = open_file(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    return file != HostFileHandle::invalid ? file : open_file(path, GENERIC_READ, 0, OPEN_EXISTING);
}

HostFileHandle hostfile_open_read(const char* path) {
    return open_file(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

HostFileHandle hostfile_open_sole_writer(const char* path) {
    return open_file(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
}

HostFileHandle hostfile_open_read_beside_writer(const char* path) {
    // Sharing is checked both ways. The sole writer already holds write access, so a reader that
    // does not allow FILE_SHARE_WRITE, such as `hostfile_open_read`, is refused beside it.
    return open_file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

HostFileHandle hostfile_create(const char* path) {
    // An existing file is emptied at once, before anything is written. To keep the old content
    // until the new is complete, use `hostfile_write_whole`.
    return open_file(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
}

int hostfile_close(HostFileHandle file) {
    CloseHandle(native(file));
    return 0;
}

uint32_t hostfile_seek(HostFileHandle file, int64_t distance, Seek origin) {
    // The distance goes in two halves: -1 becomes a high half of -1 and a low half of 0xFFFFFFFF.
    // Because the high half is passed, a low half of 0xC0000000 means 3 GB forward and not a step
    // back.
    auto high = static_cast<LONG>(distance >> 32);
    return SetFilePointer(native(file), static_cast<LONG>(distance), &high, static_cast<DWORD>(origin));
}

uint32_t hostfile_read(HostFileHandle file, std::span<uint8_t> buffer) {
    DWORD count = 0;
    // The end of the file and a failure both give 0, and a read that meets the end gives fewer
    // bytes than asked.
    return ReadFile(native(file), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) ? count : 0;
}

uint32_t hostfile_write(HostFileHandle file, std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        // A write of no bytes would leave the length as it is, so the cut needs a call of its own.
        // To shorten a file to 100 bytes, seek to 100 and write an empty span.
        SetEndOfFile(native(file));
        return 0;
    }
    DWORD count = 0;
    return WriteFile(native(file), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) ? count : 0;
}

bool hostfile_read_all(HostFileHandle file, std::span<uint8_t> buffer) {
    return hostfile_read(file, buffer) == buffer.size();
}

bool hostfile_write_all(HostFileHandle file, std::span<const uint8_t> bytes) {
    // The test for empty must come first: passed on, an empty span would make `hostfile_write` cut
    // the file at the current position.
    return bytes.empty() || hostfile_write(file, bytes) == bytes.size();
}

bool hostfile_read_at(HostFileHandle file, uint32_t position, std::span<uint8_t> buffer) {
    // Comparing with the wanted position also catches `seek_failed`, and nothing is read from a
    // wrong place.
    return hostfile_seek(file, position) == position && hostfile_read_all(file, buffer);
}

bool hostfile_write_at(HostFileHandle file, uint32_t position, std::span<const uint8_t> bytes) {
    return hostfile_seek(file, position) == position && hostfile_write_all(file, bytes);
}

uint32_t hostfile_get_size(HostFileHandle file) { return GetFileSize(native(file), nullptr); }

// Any failure gives 0xFFFFFFFF, which is cut to 0xFFFF, the value of `missing`. A path that is too
// long therefore counts as missing too.
uint16_t hostfile_get_attributes(const char* path) { return static_cast<uint16_t>(GetFileAttributesW(WidePath(path))); }

int hostfile_get_datetime(HostFileHandle file, HostFileDate* date, HostFileTime* time) {
    FILETIME last_write;
    // The conversion reports failure as 1, so its result is compared with 0 before it joins the
    // system's BOOL.
    return status_of(GetFileTime(native(file), nullptr, nullptr, &last_write) &&
                     hostfile_filetime_to_local(last_write, date, time) == 0);
}

int hostfile_get_stamp(HostFileHandle file, HostFileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(native(file), &information)) return -1;
    stamp = stamp_of(information.dwOID, information.nFileSizeLow, information.ftLastWriteTime);
    return 0;
}

int hostfile_get_path_stamp(const char* path, HostFileStamp& stamp) {
    // A wildcard would find some other file. Neither can be part of a double-byte character.
    WIN32_FIND_DATAW found;
    const HANDLE search = std::strpbrk(path, "*?") ? INVALID_HANDLE_VALUE : FindFirstFileW(WidePath(path), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    // `found` is a copy, so the search can end before it is read.
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    stamp = stamp_of(found.dwOID, found.nFileSizeLow, found.ftLastWriteTime);
    return 0;
}

int hostfile_flush(HostFileHandle file) { return status_of(FlushFileBuffers(native(file))); }
int hostfile_delete(const char* path) { return status_of(DeleteFileW(WidePath(path))); }
int hostfile_write_whole(const char* path, const std::function<bool(const char* temporary)>& write) {
    HostPath temporary;
    // The temporary file lies beside the real one, "a.ini.tmp" for "a.ini", so the rename stays
    // within one folder. A path that cannot get such a name fails before `write` runs.
    if (!*path || !sjis_copy(temporary, path) || !sjis_append(temporary, ".tmp")) return -1;

    // `write` must have closed the file by now, as this open shares it with nobody. The ScopedFile
    // closes it again at the end of the expression, before the rename, which an open file would
    // block.
    const auto flush = [&] { return hostfile_flush(ScopedFile(hostfile_open(temporary.data()))) == 0; };
    // Renaming before the flush could leave `path` naming a file whose data never reached the
    // medium.
    if (write(temporary.data()) && flush() && hostfile_replace(path, temporary.data()) == 0) return 0;
    hostfile_delete(temporary.data());
    return -1;
}

int hostfile_create_folder(const char* path) { return status_of(CreateDirectoryW(WidePath(path), nullptr)); }

int hostfile_replace(const char* path, const char* with) {
    const WidePath destination(path), source(with);
    // The first call takes the destination first and replaces a file that exists. The second takes
    // the source first and serves when there is no destination yet; it does not overwrite.
    return status_of(DeleteAndRenameFile(destination, source) || MoveFileW(source, destination));
}

HostFileHandle hostfile_open_in_program_folder(const char* name) { return hostfile_open(hostfile_program_path(name)); }

HostFileHandle hostfile_open_read_in_program_folder(const char* name) {
    return hostfile_open_read(hostfile_program_path(name));
}

HostFileHandle hostfile_create_in_program_folder(const char* name) {
    return hostfile_create(hostfile_program_path(name));
}

int hostfile_delete_in_program_folder(const char* name) { return hostfile_delete(hostfile_program_path(name)); }

uint16_t hostfile_get_attributes_in_program_folder(const char* name) {
    return hostfile_get_attributes(hostfile_program_path(name));
}

HostFileHandle hostfile_list_first(const char* folder, HostDirEntry& entry) {
    HostPath pattern;
    hostfile_path_join(pattern, folder, "*.*");
    WIN32_FIND_DATAW found;
    const HostFileHandle listing = from_native(FindFirstFileW(WidePath(pattern.data()), &found));
    // The search delivers its first entry on opening, so use `entry` before the first call of
    // `hostfile_list_next`. On failure `entry` is untouched.
    if (listing != HostFileHandle::invalid) hostfile_list_fill_entry(found, entry);
    return listing;
}

int hostfile_list_next(HostFileHandle listing, HostDirEntry& entry) {
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(native(listing), &found)) return 1;
    hostfile_list_fill_entry(found, entry);
    return 0;
}

// A search handle needs FindClose and not CloseHandle, so do not put a listing into a ScopedFile.
void hostfile_list_close(HostFileHandle listing) { FindClose(native(listing)); }

}  // namespace ovx
