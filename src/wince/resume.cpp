#include "wince/resume.h"

#include <array>
#include <cstdio>

#include "common/report.h"
#include "common/sjis.h"
#include "pccore/pccore.h"
#include "state/statefile.h"
#include "wince/winmain.h"

namespace ovx {
namespace {

// Empty when it does not fit.
HostPath resume_make_path(const char* extension) {
    HostPath path = winmain.path;
    hostfile_path_cut_extension(path.data());
    return sjis_append(path, ".") && sjis_append(path, extension) ? path : HostPath{};
}

Answer refuse() {
    MessageBoxW(winmain.window, u"Couldn't restart", nullptr, MB_ICONERROR);
    return Answer::no;
}

Answer ask_about(const char* conflicts, const char* title) {
    std::array<char, 1100> text;
    std::snprintf(text.data(), text.size(), "Conflict!\n\n%s\nContinue?", conflicts);
    const Answer answer = msgbox_show(text.data(), title, msgbox_style::yes_no_cancel | msgbox_style::question_icon);

    // Closing the window is no answer, and must not cost the user the saved machine.
    return winmain_running ? answer : Answer::cancel;
}

}  // namespace

int resume_save(const char* extension) {
    const HostPath path = resume_make_path(extension);
    const int result = hostfile_write_whole(path.data(), [](const char* draft) { return statefile_save(draft) == 0; });
    if (result != state_result::ok) {
        // An older file would bring back a machine that the disks have since left behind.
        hostfile_delete(path.data());
        report_failure("could not save the machine to %s", path.data());
    }
    return result;
}

void resume_delete(const char* extension) { hostfile_delete(resume_make_path(extension).data()); }

Answer resume_restart(const char* extension, const char* title, bool no_ask) {
    const HostPath path = resume_make_path(extension);
    std::array<char, 1024> conflicts{};
    const int found = statefile_check(path.data(), conflicts);
    if (found & ~state_result::image_changed) return refuse();
    if (found && !no_ask) {
        if (const Answer answer = ask_about(conflicts.data(), title); answer != Answer::yes) return answer;
    }
    if (statefile_load(path.data()) != state_result::failed) return Answer::yes;

    // A reset alone would keep the disks that the load has put in.
    pccore_term();
    pccore_init();
    pccore_reset();
    return refuse();
}

}  // namespace ovx
