/*
 * Picks the device behind a machine port; a request with no device to serve it, or whose creation
 * gives null, gets the shared null device.
 */
#include "wince/comport.h"

#include "machine/host.h"
#include "sound/midi/midi_out.h"
#include "sound/printer_dac.h"
#include "ui/platform_settings.h"

namespace ovx {

void comport_initialize() { midiout_init(); }

PortDevice* comport_create(PortRequest request) {
    PortDevice* device = nullptr;
    if (request == PortRequest::midi) device = midiout_create();
    // The setting is consulted only here, at creation.
    if (request == PortRequest::printer && platform_settings.printer_dac) device = lptdac_create();
    return device ? device : &comport_null_device;
}

}  // namespace ovx
