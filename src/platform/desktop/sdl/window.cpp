/*
 * Gives the program its one window, `main_window`, and passes on to the desk what concerns the
 * desktop. Creating opens the desk before the procedure hears WM_CREATE, and destroying tells the
 * procedure before the desk closes. Painting hangs on `needs_painting`: creation and MoveWindow
 * set it, UpdateWindow acts on it and BeginPaint clears it.
 */
#include "platform/window.h"

#include <utility>

#include "platform/desktop/posix/unicode.h"
#include "platform/desktop/sdl/desk.h"
#include "platform/desktop/sdl/instance.h"
#include "platform/desktop/sdl/queue.h"
#include "platform/desktop/sdl/system.h"
#include "platform/keys.h"

namespace ovx {
namespace {

WNDPROC class_procedure;

// Stands for the window of the process that has this one's folder.
Window other_window;

// Goes past the queue: the procedure has dealt with the message when this returns.
void send(HWND window, UINT message) {
    const MSG sent{window, message, 0, 0};
    DispatchMessageW(&sent);
}

}  // namespace

int GetSystemMetrics(int index) {
    return index == SM_CXSCREEN ? frame_buffer.landscape_width() : frame_buffer.landscape_height();
}

// Looking is also claiming: null means that this process has the folder from now on.
HWND FindWindowW(const WCHAR*, const WCHAR*) { return instance_claim() ? nullptr : &other_window; }

BOOL RegisterClassW(const WNDCLASSW* window_class) {
    class_procedure = window_class->lpfnWndProc;
    return class_procedure != nullptr;
}

HWND CreateWindowExW(DWORD, const WCHAR*, const WCHAR* title, DWORD, int, int, int, int, HINSTANCE) {
    if (!desk_open(desktop::to_utf8(title).c_str(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        return nullptr;
    }
    // Filled in before WM_CREATE is sent, as DispatchMessageW drops messages for a window without
    // a procedure.
    main_window = {.procedure = class_procedure, .active = true, .needs_painting = true};
    send(&main_window, WM_CREATE);
    return &main_window;
}

void DestroyWindow(HWND window) {
    send(window, WM_DESTROY);
    *window = {};
    desk_close();
}

void ShowWindow(HWND window, int command) {
    if (window != &main_window) return;
    if (command == SW_MINIMIZE) desk_request(DeskRequest::minimise);
    if (command == SW_HIDE) desk_request(DeskRequest::hide);
}

// The desktop's window is the whole screen, wherever the program's own window lies on that.
void MoveWindow(HWND window, int, int, int, int, BOOL repaint) { window->needs_painting |= repaint != 0; }

void UpdateWindow(HWND window) {
    if (window->needs_painting) send(window, WM_PAINT);
}

void SetForegroundWindow(HWND window) {
    // The lowest bit is ignored, so a handle to `other_window` is known with or without it.
    if ((reinterpret_cast<uintptr_t>(window) & ~uintptr_t{1}) == reinterpret_cast<uintptr_t>(&other_window)) {
        instance_knock();
    } else {
        desk_request(DeskRequest::raise);
    }
}

HWND GetActiveWindow() { return main_window.active ? &main_window : nullptr; }

void ImmAssociateContext(HWND, HANDLE context) {
    if (!context) desk_request(DeskRequest::stop_input_method);
}

void BeginPaint(HWND window, PAINTSTRUCT* paint) {
    paint->hdc = GetDC(nullptr);
    // Cleared before the procedure is called, so that painting from within it does not erase
    // again.
    if (std::exchange(window->needs_painting, false)) send(window, WM_ERASEBKGND);
}

void EndPaint(HWND, const PAINTSTRUCT* paint) { ReleaseDC(nullptr, paint->hdc); }

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

void keybd_event(BYTE key, BYTE, DWORD flags, DWORD) {
    // Only the press counts, or the release would minimise the window a second time.
    if (key == VK_OFF && !(flags & KEYEVENTF_KEYUP)) desk_request(DeskRequest::minimise);
}

}  // namespace ovx
