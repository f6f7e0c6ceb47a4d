// The main window's procedure: keys go to the emulated keyboard, the pen to the menus or the on-screen keyboard, and
// the machine stands still while the window is in the background.
#pragma once

#include "platform/window.h"

namespace ovx {

LRESULT mainwnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ovx
