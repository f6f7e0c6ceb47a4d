// Failures that the user should learn of and that have no message box.
#pragma once

namespace ovx {

// Writes "ovx: ", the message and a line end to standard error. Texts are Shift-JIS, as everywhere.
[[gnu::format(printf, 1, 2)]] void report_failure(const char* format, ...);

}  // namespace ovx
