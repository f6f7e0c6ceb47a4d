// The program's own file, as GetModuleFileNameW gives it.
#pragma once

#include <string>

namespace ovx::desktop {

// In the desktop's notation: null for the running executable.
void set_program_path(const char* path);

// Its folder, in the desktop's notation.
std::string program_folder();

}  // namespace ovx::desktop
