// What is plugged into the machine's ports on this host: the synthesizer behind the MIDI interface and, if the user
// asks for it, a DAC on the printer port. The factory itself is declared in machine/host.h.
#pragma once

namespace ovx {

// Once, before the first device is created.
void comport_initialize();

}  // namespace ovx
