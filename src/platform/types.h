// The handheld's basic types, under the names that its calls use.
#pragma once

#include <cstdint>

namespace ovx {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int;
using WCHAR = char16_t;
using HANDLE = void*;

inline constexpr int MAX_PATH = 260;

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay;
    WORD wHour, wMinute, wSecond, wMilliseconds;
};

}  // namespace ovx
