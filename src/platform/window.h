// The program's one window, which fills the screen, and the queue through which it hears of keys and the pen.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/types.h"

namespace ovx {

using HWND = struct Window*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

constexpr WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value); }
constexpr WORD HIWORD(uintptr_t value) { return static_cast<WORD>(value >> 16); }
constexpr LPARAM MAKELPARAM(int low, int high) { return static_cast<LPARAM>(LOWORD(low) | DWORD{LOWORD(high)} << 16); }

// ---- The screen

inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1;

int GetSystemMetrics(int index);

// ---- The window

inline constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_MINIMIZE = 6;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int BLACK_BRUSH = 4;

// The desktop has its own icon and pointer, and its background is black, so these are mere numbers.
enum class HICON {};
enum class HCURSOR {};
enum class HBRUSH {};
constexpr HICON LoadIconW(HINSTANCE, int resource) { return HICON{resource}; }
constexpr HCURSOR LoadCursorW(HINSTANCE, int resource) { return HCURSOR{resource}; }
constexpr HBRUSH GetStockObject(int object) { return HBRUSH{object}; }

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const WCHAR* lpszClassName;
};

// Finds the window of a program that is already running from the same folder.
HWND FindWindowW(const WCHAR* class_name, const WCHAR* title);

BOOL RegisterClassW(const WNDCLASSW* window_class);
HWND CreateWindowExW(DWORD extended_style, const WCHAR* class_name, const WCHAR* title, DWORD style, int x, int y,
                     int width, int height, HINSTANCE instance);
void DestroyWindow(HWND window);
void ShowWindow(HWND window, int command);
void MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
void UpdateWindow(HWND window);

// Bit 0 of the handle asks for the windows that it owns to come forward too.
void SetForegroundWindow(HWND window);

// Null while the program is in the background.
HWND GetActiveWindow();

// A null context keeps the input method away from the window's keys.
void ImmAssociateContext(HWND window, HANDLE context);

struct PAINTSTRUCT {
    HDC hdc;
};

void BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);

// ---- Messages

inline constexpr UINT WM_CREATE = 0x001;
inline constexpr UINT WM_DESTROY = 0x002;
inline constexpr UINT WM_ACTIVATE = 0x006;  // wParam: 0 when deactivated
inline constexpr UINT WM_PAINT = 0x00F;
inline constexpr UINT WM_CLOSE = 0x010;
inline constexpr UINT WM_QUIT = 0x012;
inline constexpr UINT WM_ERASEBKGND = 0x014;
inline constexpr UINT WM_KEYDOWN = 0x100;  // wParam and lParam: see platform/keys.h
inline constexpr UINT WM_KEYUP = 0x101;
inline constexpr UINT WM_SYSKEYDOWN = 0x104;
inline constexpr UINT WM_SYSKEYUP = 0x105;
inline constexpr UINT WM_MOUSEMOVE = 0x200;  // lParam: x and y on the screen
inline constexpr UINT WM_LBUTTONDOWN = 0x201;
inline constexpr UINT WM_LBUTTONUP = 0x202;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;

BOOL PeekMessageW(MSG* message, UINT removal);

// Waits for a message. False for WM_QUIT.
BOOL GetMessageW(MSG* message);

// No key makes a character message here.
constexpr BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessageW(const MSG* message);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);

// ---- The system's message box

inline constexpr UINT MB_ICONERROR = 0x10;

// Waits for the user, where there is a display to show it on. The caption may be null.
void MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT style);

}  // namespace ovx
