// The program from start to end: start-up, the loop that takes turns between messages and frames, and shutdown.
#pragma once

#include "common/host_path.h"
#include "platform/window.h"
#include "ui/host.h"
#include "ui/screen_profile.h"

namespace ovx {

struct ProgramState {
    HostPath path{};  // of the program's own file
    HWND window = nullptr;
    bool in_loop = false;
    bool machine_on = false;
    bool active = false;  // frames run only while the window is
};

inline ProgramState winmain;

// The loop, and every modal wait inside it, ends when winmain_request_quit clears this.
inline bool winmain_running;

// The whole program, on a device of its own. Returns the exit code.
int winmain_run(const ScreenProfile& profile);

// The three stages of winmain_run, on a device that is already on. Only a start that gives `started` needs the others.
enum class StartResult { started, declined, failed };

StartResult winmain_start(const ScreenProfile& profile);
void winmain_step();
void winmain_stop();

void winmain_set_running();

// Returns when the user has brought the window back.
void winmain_minimize_and_wait();

}  // namespace ovx
