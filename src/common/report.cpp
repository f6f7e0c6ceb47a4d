#include "common/report.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "common/hosttext.h"

namespace ovx {

void report_failure(const char* format, ...) {
    std::array<char, 1024> message;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message.data(), message.size(), format, arguments);
    va_end(arguments);

    // Names come from files and from the guest, and must not steer the terminal.
    for (char* c = message.data(); *c; ++c) {
        if (static_cast<uint8_t>(*c) < ' ') *c = '?';
    }
    std::array<char, 3 * message.size()> utf8;
    hosttext_ansi_to_utf8(utf8, message.data());
    std::fprintf(stderr, "ovx: %s\n", utf8.data());
}

}  // namespace ovx
