// The handheld's clocks.
#pragma once

#include "platform/types.h"

namespace ovx {

// Milliseconds from some moment in the past; wraps.
DWORD GetTickCount();

void GetLocalTime(SYSTEMTIME* time);

// Main thread only.
void Sleep(DWORD milliseconds);

}  // namespace ovx
