/*
 * Implements a port device that does nothing, so that callers can go through the function pointers
 * without testing for null.
 */
#include "machine/port_device.h"

namespace ovx {
namespace {

constexpr uint8_t modem_lines_idle = 0xF0;

}  // namespace

bool comport_null_read(PortDevice&, uint8_t&) { return false; }
uint32_t comport_null_write(PortDevice&, uint8_t) { return 0; }
uint8_t comport_null_status(PortDevice&) { return modem_lines_idle; }
bool comport_null_message(PortDevice&, PortMessage, PortDeviceBlob*) { return false; }
void comport_null_release(PortDevice&) {}

// Initialised at compile time, so it is usable during other static initialisation; being static,
// it has nothing to free on release.
constinit PortDevice comport_null_device = {PortDeviceKind::null, comport_null_read,    comport_null_write,
                                            comport_null_status,  comport_null_message, comport_null_release};

void comport_release(PortDevice* device) {
    if (device) device->release(*device);
}

}  // namespace ovx
