/*
 * Takes the emulated machine from switching on to its end, inside a program whose window and
 * display belong to others. The folder has to be found before settings or saved machines can be
 * located. A machine is always started fresh first, and lifetime_resume may then replace it with
 * the saved one. The `resume` setting decides both whether a saved machine is loaded and whether
 * one is written at the end.
 */
#include "wince/lifetime.h"

#include <array>

#include "common/hostfile.h"
#include "common/hosttext.h"
#include "machine/devices/calendar.h"
#include "machine/settings.h"
#include "pccore/pccore.h"
#include "platform/device.h"
#include "screen/screen.h"
#include "ui/platform_settings.h"
#include "wince/resume.h"
#include "wince/settings_file.h"
#include "wince/winmain.h"

namespace ovx {

bool lifetime_find_program_folder(const char16_t* program_name) {
    std::array<WCHAR, MAX_PATH> module_path{};
    GetModuleFileNameW(nullptr, module_path.data(), module_path.size());
    hosttext_to_ansi(winmain.path, module_path.data());
    if (hostfile_get_attributes(winmain.path.data()) == file_attribute::missing) {
        MessageBoxW(nullptr,
                    u"The path of the program's folder is too long,\n"
                    u"or cannot be written in code page 932.\n"
                    u"Move the program to another folder.",
                    program_name, MB_ICONERROR);
        return false;
    }
    hostfile_set_program_folder(winmain.path.data());
    return true;
}

void lifetime_start_machine() {
    // Cleared here so that values just loaded do not count as changes when lifetime_save tests
    // them.
    settings_changed = 0;
    pccore_init();
    pccore_reset();
    calendar_reset();
    screen_redraw_all();
}

Answer lifetime_resume() {
    return platform_settings.resume ? resume_restart(resume_extension, "Resume", false) : Answer::yes;
}

void lifetime_save() {
    pccore_save_memswitch();
    if (platform_settings.resume) {
        resume_save(resume_extension);
    } else {
        // With the option off, a file from an earlier run would hold a machine that is out of
        // date.
        resume_delete(resume_extension);
    }
    if (settings_changed & changed::needs_saving) settings_save();
}

}  // namespace ovx
