// "ovx.cfg" in the program's folder, which keeps `settings` and `platform_settings` from one run to the next.
#pragma once

namespace ovx {

// What the file does not give keeps its value.
void settings_load();

// 0, or 1 when the file could not be written: the old one is then untouched, and the failure has been reported.
int settings_save();

}  // namespace ovx
