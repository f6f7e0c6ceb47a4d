// An 8-bit converter on the printer port: every byte is a level, held until the next.
#pragma once

#include "machine/port_device.h"

namespace ovx {

// Null when memory is short. The device is a source of the stream, so it is released only after a sound_reset.
PortDevice* lptdac_create();

}  // namespace ovx
