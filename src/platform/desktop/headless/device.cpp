// A handheld without a screen, for the machine run from a terminal: its message boxes go to standard error and are
// answered at once.
#include "platform/device.h"

#include <csignal>
#include <cstdio>

#include "platform/desktop/posix/module.h"
#include "platform/desktop/posix/unicode.h"
#include "platform/window.h"

namespace ovx {

Device::Device(const DeviceModel& model) {
    desktop::set_program_path(model.program_path);

    // A write past the file size limit is to fail as on a full disk, and not to end the program with data unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
}

Device::~Device() { std::signal(SIGXFSZ, SIG_DFL); }

void MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT) {
    const auto utf8 = [](const WCHAR* wide) { return wide ? desktop::to_utf8(wide) : std::string{}; };
    std::fprintf(stderr, "%s%s%s\n", utf8(caption).c_str(), caption ? ": " : "", utf8(text).c_str());
}

}  // namespace ovx
