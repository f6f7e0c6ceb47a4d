// The resume file: a state file beside the program, written when it ends and loaded when it starts again.
#pragma once

#include "ui/msgbox.h"

namespace ovx {

inline constexpr const char* resume_extension = "sav";

// Returns a `state_result` word. A failed save says so, and leaves no resume file at all.
int resume_save(const char* extension);
void resume_delete(const char* extension);

// `yes` when the machine was restored. Otherwise it is as after a reset, and `cancel` asks for the program to end.
Answer resume_restart(const char* extension, const char* title, bool no_ask);

}  // namespace ovx
