// The handheld's calls for files, folder listings and file times.
//
// '\' separates folders, and there is no current folder: every path starts at the root. Names are found without regard
// to case. A file that is open, or has the read-only attribute, can be neither deleted nor replaced.
#pragma once

#include "platform/types.h"

namespace ovx {

inline void* const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t{-1});
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Tenths of a microsecond since the start of 1601.
struct FILETIME {
    DWORD dwLowDateTime, dwHighDateTime;
};

// `dwOID` tells a file from every other that exists, whatever their names.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};

struct BY_HANDLE_FILE_INFORMATION {
    FILETIME ftLastWriteTime;
    DWORD nFileSizeLow;
    DWORD dwOID;
};

// A file that is open can be opened again only where every handle to it shares what the new one does with it, and the
// new one shares what each of them does.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD sharing, void* security, DWORD disposition, DWORD attributes,
                   HANDLE template_file);
BOOL CloseHandle(HANDLE file);
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* size_read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* size_written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance_low, LONG* distance_high, DWORD origin);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* size_high);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);

DWORD GetFileAttributesW(const WCHAR* path);
BOOL DeleteFileW(const WCHAR* path);
BOOL MoveFileW(const WCHAR* path, const WCHAR* new_path);                 // where there is no file yet
BOOL DeleteAndRenameFile(const WCHAR* destination, const WCHAR* source);  // where there is one
BOOL CreateDirectoryW(const WCHAR* path, void* security);

// The pattern is a folder and "*.*", which matches every name, or the path of one file or folder. There is no "." or
// "..".
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE search);

BOOL FileTimeToLocalFileTime(const FILETIME* time, FILETIME* local);
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* fields);

}  // namespace ovx
