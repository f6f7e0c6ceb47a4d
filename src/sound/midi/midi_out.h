// The port device that plays the guest's MIDI output on the synthesizer, and the one set of instruments behind it.
#pragma once

#include <cstdint>

#include "machine/port_device.h"

namespace ovx {

// Once, before a device is made.
void midiout_init();

// Loads the instruments for an output rate, unless they are loaded for it already. A device from before a change of
// the instruments may only be released.
void midiout_open_module(uint32_t rate);
void midiout_close_module();

// Null without instruments. The device is a source of the sound stream, whose sources must be emptied before its
// release.
PortDevice* midiout_create();

}  // namespace ovx
