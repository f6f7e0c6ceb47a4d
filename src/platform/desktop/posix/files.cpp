// A file's handle is its descriptor. Sharing is two advisory locks on it, which also keep a second copy of the program
// away from a disk image in use: a lock on the whole file, exclusive where others may not read, and a lock on its
// bytes, exclusive for a handle that writes and shared for one that reads and lets no one write. A handle that writes
// and lets others write too is not needed, and is kept from other writers all the same.
#include "platform/files.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/desktop/posix/file_system.h"

namespace ovx {
namespace {

using desktop::host_path_of;

int descriptor_of(HANDLE file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)); }
HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(intptr_t{descriptor}); }

// Only a lock that another handle holds refuses the file. A file system without locks is no reason to.
bool is_refused(int result) { return result != 0 && (errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES); }

bool lock_for_sharing(int descriptor, bool writing, DWORD sharing) {
    if (is_refused(flock(descriptor, (sharing & FILE_SHARE_READ ? LOCK_SH : LOCK_EX) | LOCK_NB))) return false;
    if (!writing && (sharing & FILE_SHARE_WRITE)) return true;
    struct flock bytes {};
    bytes.l_type = writing ? F_WRLCK : F_RDLCK;
    bytes.l_whence = SEEK_SET;
    return !is_refused(fcntl(descriptor, F_OFD_SETLK, &bytes));
}

// -1 on failure.
int open_file(const std::string& path, int flags, DWORD sharing) {
    // Looking first keeps us from waiting on a pipe, and from writing what only the superuser could.
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        if (!S_ISREG(status.st_mode) || (writing && desktop::is_write_protected(status))) return -1;
    }
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0) return -1;
    if (!lock_for_sharing(descriptor, (flags & O_ACCMODE) != O_RDONLY, sharing)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

bool is_free_to_change(const std::string& path) {
    const int descriptor = open_file(path, O_RDWR, 0);
    return descriptor >= 0 && close(descriptor) == 0;
}

// On the handheld an open file can be neither deleted nor replaced. Here it can, and would swallow all that is written.
bool has_lost_its_name(HANDLE file) {
    struct stat status;
    return fstat(descriptor_of(file), &status) == 0 && status.st_nlink == 0;
}

// Repeats a read or a write until everything is moved or the file ends.
template <class Byte, class Call>
BOOL transfer(Call call, HANDLE file, Byte* bytes, DWORD size, DWORD* moved) {
    *moved = 0;
    while (*moved < size) {
        const ssize_t count = call(descriptor_of(file), bytes + *moved, size - *moved);
        if (count == 0) break;
        if (count < 0 && errno != EINTR) return false;
        if (count > 0) *moved += static_cast<DWORD>(count);
    }
    return true;
}

}  // namespace

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD sharing, void*, DWORD disposition, DWORD, HANDLE) {
    const bool create = disposition == CREATE_ALWAYS;
    const int flags = (access & GENERIC_WRITE ? O_RDWR : O_RDONLY) | (create ? O_CREAT : 0);
    const int descriptor = open_file(host_path_of(path), flags, sharing);

    // Emptied only now that it is known not to be in use.
    if (descriptor >= 0 && create && ftruncate(descriptor, 0) != 0) {
        close(descriptor);
        return INVALID_HANDLE_VALUE;
    }
    return handle_of(descriptor);
}

BOOL CloseHandle(HANDLE file) { return close(descriptor_of(file)) == 0; }

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* size_read, void*) {
    return transfer(read, file, static_cast<char*>(buffer), size, size_read);
}

BOOL WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* size_written, void*) {
    *size_written = 0;
    return !has_lost_its_name(file) && transfer(write, file, static_cast<const char*>(bytes), size, size_written);
}

DWORD SetFilePointer(HANDLE file, LONG distance_low, LONG* distance_high, DWORD origin) {
    const off_t distance =
        distance_high ? off_t{*distance_high} << 32 | static_cast<DWORD>(distance_low) : distance_low;
    const int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(descriptor_of(file), distance, whence);
    if (position < 0) return INVALID_SET_FILE_POINTER;
    if (distance_high) *distance_high = static_cast<LONG>(position >> 32);
    return static_cast<DWORD>(position);
}

BOOL SetEndOfFile(HANDLE file) { return ftruncate(descriptor_of(file), lseek(descriptor_of(file), 0, SEEK_CUR)) == 0; }

BOOL FlushFileBuffers(HANDLE file) { return fsync(descriptor_of(file)) == 0; }

DWORD GetFileSize(HANDLE file, DWORD* size_high) {
    struct stat status;
    if (fstat(descriptor_of(file), &status) != 0) return INVALID_FILE_SIZE;
    if (size_high) *size_high = static_cast<DWORD>(status.st_size >> 32);
    return static_cast<DWORD>(status.st_size);
}

BOOL GetFileTime(HANDLE file, FILETIME*, FILETIME*, FILETIME* last_write) {
    struct stat status;
    if (fstat(descriptor_of(file), &status) != 0) return false;
    *last_write = desktop::file_time_of(status.st_mtim);
    return true;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    struct stat status;
    if (fstat(descriptor_of(file), &status) != 0) return false;
    *information = {.ftLastWriteTime = desktop::file_time_of(status.st_mtim),
                    .nFileSizeLow = static_cast<DWORD>(status.st_size),
                    .dwOID = desktop::object_id_of(status)};
    return true;
}

DWORD GetFileAttributesW(const WCHAR* path) {
    struct stat status;
    return desktop::attributes_of(host_path_of(path), status);
}

BOOL DeleteFileW(const WCHAR* path) {
    const std::string file = host_path_of(path);
    return is_free_to_change(file) && unlink(file.c_str()) == 0;
}

BOOL MoveFileW(const WCHAR* path, const WCHAR* new_path) {
    const std::string from = host_path_of(path), to = host_path_of(new_path);
    return access(to.c_str(), F_OK) != 0 && is_free_to_change(from) && std::rename(from.c_str(), to.c_str()) == 0;
}

BOOL DeleteAndRenameFile(const WCHAR* destination, const WCHAR* source) {
    const std::string from = host_path_of(source), to = host_path_of(destination);
    return is_free_to_change(to) && is_free_to_change(from) && std::rename(from.c_str(), to.c_str()) == 0;
}

BOOL CreateDirectoryW(const WCHAR* path, void*) { return mkdir(host_path_of(path).c_str(), 0777) == 0; }

}  // namespace ovx
