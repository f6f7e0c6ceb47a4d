// The machine as a whole: start-up, reset, one frame, shutdown.
#pragma once

#include "machine/event.h"

namespace ovx {

// Once each, after the settings are loaded and before the program ends.
void pccore_init();
void pccore_term();

// A power cycle, with the machine rebuilt from the settings.
void pccore_reset();

// The two halves of a reset that a state load repeats, with the saved records read in between. The first puts the
// processor, the scheduler and every chip of `config` into its power-on state; the second connects them.
void pccore_reset_hardware();
void pccore_bind_hardware();

// Takes the guest's changes to the memory switches into the settings.
void pccore_save_memswitch();

// A display period and a vertical blanking period.
void pccore_exec_frame(bool draw);

void pccore_vsync_start(EventItem& item);
void pccore_vsync_end(EventItem& item);

}  // namespace ovx
