// The handheld itself. A program's main file switches one on, and every other call of platform/ then acts on it.
#pragma once

#include "platform/types.h"

namespace ovx {

struct DeviceModel {
    int screen_width, screen_height;     // of the frame buffer, which is portrait
    const char* program_path = nullptr;  // in the desktop's own notation; null for the running executable
};

// On for as long as the object lives. One at a time.
class Device {
public:
    explicit Device(const DeviceModel& model);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
};

struct OSVERSIONINFOW {
    DWORD dwMajorVersion, dwMinorVersion;
};

BOOL GetVersionExW(OSVERSIONINFOW* version);

using HINSTANCE = struct Module*;

// Returns the length without the terminator, or 0 when the path does not fit.
DWORD GetModuleFileNameW(HINSTANCE module, WCHAR* path, DWORD capacity);

}  // namespace ovx
