/*
 * Owns the program's life: start-up, the loop of messages and frames, and the shutdown.
 * winmain_run ties them together, and winmain_stop follows only a start that returned `started`;
 * the other outcomes clean up inside winmain_start. The loop runs while `winmain_running` holds,
 * so any code can end the program with winmain_request_quit and let the current step finish.
 * Messages, frames and the menus' waits share this one thread, with mainwnd_proc called from
 * handle_message.
 */
#include "wince/winmain.h"

#include <cstdlib>

#include "machine/devices/keystat.h"
#include "machine/settings.h"
#include "pccore/pccore.h"
#include "platform/clock.h"
#include "platform/gapi.h"
#include "ui/platform_settings.h"
#include "ui/sysmenu.h"
#include "wince/comport.h"
#include "wince/hostdisplay.h"
#include "wince/hostkey.h"
#include "wince/lifetime.h"
#include "wince/mainwnd.h"
#include "wince/pacing.h"
#include "wince/settings_file.h"
#include "wince/wave_output.h"

namespace ovx {
namespace {

constexpr const WCHAR* window_class_name = u"OVX-MainWindow";
constexpr const WCHAR* program_name = u"Orvalendrimatic";
constexpr int program_icon = 101;

constexpr DWORD inactive_sleep_ms = 100;
constexpr DWORD minimise_settle_ms = 500;

// ---- Start-up

bool hand_over_to_running_instance() {
    // The window class serves as the mark of a running instance, so its name must differ from
    // other programs' classes.
    HWND running = FindWindowW(window_class_name, nullptr);
    if (!running) return false;
    ShowWindow(running, SW_SHOW);
    // On Windows CE the low bit set in the handle also brings forward the windows that the main
    // window owns, such as an open dialog.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
    return true;
}

bool create_window() {
    const WNDCLASSW window_class{.style = CS_HREDRAW | CS_VREDRAW,
                                 .lpfnWndProc = mainwnd_proc,
                                 .hInstance = nullptr,
                                 .hIcon = LoadIconW(nullptr, program_icon),
                                 .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                                 .hbrBackground = GetStockObject(BLACK_BRUSH),
                                 .lpszClassName = window_class_name};
    if (!RegisterClassW(&window_class)) return false;
    // mainwnd_proc already receives messages during this call, WM_CREATE among them, while
    // `winmain.window` is still null.
    winmain.window = CreateWindowExW(0, window_class_name, program_name, WS_VISIBLE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr);
    if (!winmain.window) return false;

    hostdisplay_set_default_size();
    ShowWindow(winmain.window, SW_SHOWNORMAL);
    UpdateWindow(winmain.window);
    return true;
}

bool open_display_and_input() {
    if (hostdisplay_open(winmain.window, screen_profile->first_area) != 0) {
        MessageBoxW(winmain.window, u"Couldn't create DirectDraw Object", program_name, MB_ICONERROR);
        return false;
    }
    if (!GXOpenInput()) return false;
    // The portrait assignment, in keeping with the key tables, which are made for a handheld held
    // upright.
    gapi_keys = GXGetDefaultKeys(GX_NORMALKEYS);
    hostkey_save_gapi_keys();
    comport_initialize();
    return true;
}

void start_machine() {
    // Needed before lifetime_resume, whose question counts as cancelled when `winmain_running` is
    // false.
    winmain_set_running();
    lifetime_start_machine();
    hostkey_set_dpad_mode(platform_settings.dpad_mode);
    hostkey_set_button_mode(platform_settings.button_mode);
    pacing_init();
    // From here on mainwnd_proc lets activation and painting through to the machine, so it comes
    // after everything they touch is ready.
    winmain.machine_on = winmain.active = true;
}

// ---- Shutdown

void close_window() {
    hostsound_mute(Mute::inactive);
    // Cleared before the window goes, so that the deactivation sent by DestroyWindow does not
    // suspend a display and input that are about to be closed.
    winmain.machine_on = winmain.active = false;
    DestroyWindow(winmain.window);
}

void close_display_and_menu() {
    hostdisplay_close();
    sysmenu_destroy();
}

void release_everything() {
    pccore_term();
    hostsound_terminate();
    GXCloseInput();
    close_display_and_menu();
}

// ---- Messages

// Waits for one, if need be.
void handle_message() {
    MSG message{};
    // False stands for WM_QUIT, which on_destroy posts for the profiles that quit by message.
    if (!GetMessageW(&message)) {
        winmain_request_quit();
        return;
    }
    // System keys belong to the emulated keyboard, and are not to become characters for the system's menus.
    const bool system_key = message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP;
    if (!system_key || message.hwnd != winmain.window) TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool message_waits() {
    MSG message{};
    // The message stays in the queue for handle_message to fetch.
    return PeekMessageW(&message, PM_NOREMOVE);
}

void winmain_pump_messages() {
    while (winmain_running && message_waits()) handle_message();
}

}  // namespace

int winmain_run(const ScreenProfile& profile) {
    // Built before the start and destroyed after the stop, so it spans the window's whole life.
    const Device device({profile.frame_buffer.width, profile.frame_buffer.height});
    const StartResult result = winmain_start(profile);
    if (result == StartResult::started) {
        while (winmain_running) winmain_step();
        winmain_stop();
    }
    // Handing over to a running instance or cancelling the resume is no failure, so `declined`
    // ends with success.
    return result == StartResult::failed ? EXIT_FAILURE : EXIT_SUCCESS;
}

StartResult winmain_start(const ScreenProfile& profile) {
    screen_profile = &profile;
    winmain = {};
    if (hand_over_to_running_instance()) return StartResult::declined;
    if (!lifetime_find_program_folder(program_name)) return StartResult::failed;

    settings_load();
    // Set after loading, since this value comes from the screen profile and has no row in the
    // settings file.
    settings.xfer_key_code = profile.xfer_key_code;
    hostkey_bind_defaults();
    keystat_init();

    if (!create_window()) return StartResult::failed;
    if (sysmenu_create() != 0 || !open_display_and_input()) {
        // `in_loop` is still false, so on_destroy does nothing here.
        DestroyWindow(winmain.window);
        close_display_and_menu();
        return StartResult::failed;
    }

    start_machine();
    // Answer::no carries on with the freshly reset machine. On `cancel` lifetime_save is skipped,
    // which leaves the resume file as it was.
    if (lifetime_resume() == Answer::cancel) {
        close_window();
        release_everything();
        return StartResult::declined;
    }
    winmain.in_loop = true;
    return StartResult::started;
}

void winmain_step() {
    // Messages go first, one to a step, so a frame runs once the queue is empty.
    if (message_waits()) {
        handle_message();
    } else if (winmain.active) {
        pacing_step(pccore_exec_frame);
    } else {
        // Nothing is emulated in the background; the sleep keeps the loop from using up the
        // processor, and a message may wait up to 100 ms.
        Sleep(inactive_sleep_ms);
    }
}

void winmain_stop() {
    close_window();
    // After the window is gone but before release_everything, which takes down the machine that is
    // to be saved.
    lifetime_save();
    release_everything();
}

void winmain_set_running() { winmain_running = true; }
void winmain_request_quit() { winmain_running = false; }

bool winmain_wait_ms(uint32_t ms) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    while (winmain_running && GetTickCount() - start < ms) {
        winmain_pump_messages();
        Sleep(1);
    }
    // False tells the caller that the program was asked to end during the wait.
    return winmain_running;
}

void winmain_minimize_and_wait() {
    ShowWindow(winmain.window, SW_MINIMIZE);
    // Gives the system time to take the activation away. Otherwise the window could still be the
    // active one, and the loop below would end at once.
    Sleep(minimise_settle_ms);
    while (winmain_running && GetActiveWindow() != winmain.window) handle_message();
}

}  // namespace ovx
