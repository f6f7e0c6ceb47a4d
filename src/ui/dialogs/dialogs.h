// The three dialogs of the system menu. The machine runs on while one is open, and nothing changes before "OK".
#pragma once

namespace ovx {

void about_open();

// Settings that take effect at the next reset.
void configure_open();

// Settings of the display, most of which take effect at once.
void screen_option_open();

}  // namespace ovx
