// The machine's life in a program, the same with a window and without: how it starts, and what is kept at its end.
#pragma once

#include "ui/msgbox.h"

namespace ovx {

// Sets winmain.path and the folder of the program's files. A path that the code page cannot express, or that is too
// long, no longer leads to the program: settings and saved machines would then be lost without a word, so it says so.
bool lifetime_find_program_folder(const char16_t* program_name);

// A machine from the loaded settings, as after switching it on.
void lifetime_start_machine();

// From the resume file, when the user keeps one. `cancel` asks for the program to end.
Answer lifetime_resume();

// For the next start, before the machine is taken down: its memory switches, the resume file and changed settings.
void lifetime_save();

}  // namespace ovx
