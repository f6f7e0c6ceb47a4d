#include "wince/comport.h"

#include "machine/host.h"
#include "sound/midi/midi_out.h"

namespace ovx {

void comport_initialize() { midiout_init(); }

PortDevice* comport_create(PortRequest request) {
    PortDevice* device = nullptr;
    if (request == PortRequest::midi) device = midiout_create();
    return device ? device : &comport_null_device;
}

}  // namespace ovx
