/*
 * Passes the guest's printer bytes to a host port device and answers status reads with machine
 * settings. The device is opened by the first byte written and released at reset.
 */
#include "machine/devices/printer.h"

#include <utility>

#include "common/bytes.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/host.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

// Null until something is printed, so a session without printing opens no device.
PortDevice* device;

void printer_out_data(uint16_t, uint8_t value) {
    if (!device) device = comport_create(PortRequest::printer);
    device->write(*device, value);
}

uint8_t printer_in_status(uint16_t) {
    uint8_t status = printer_status::model_type | printer_status::ready;
    set_bits(status, printer_status::family_8mhz, config.is_8mhz_family());
    set_bits(status, printer_status::dip_1_3, config.is_set(dip::no_plasma_display));
    set_bits(status, printer_status::dip_1_8, config.is_set(dip::basic_graphics));
    // On an Epson machine the switch decides; elsewhere it is the type of the emulated CPU.
    set_bits(status, printer_status::v30,
             config.is_epson() ? config.is_set(dip::v30) : (cpu.type & cpu_type::v30) != 0);
    return status;
}

}  // namespace

// The pointer is cleared along with the release, so the next byte opens a new device.
void printer_reset() { comport_release(std::exchange(device, nullptr)); }

void printer_bind() {
    ioport_attach_out_sys(printer_port::data, 0xF7, {printer_out_data});
    ioport_attach_in_sys(printer_port::status, 0xF7, {printer_in_status});
}

}  // namespace ovx
