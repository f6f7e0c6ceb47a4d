/*
 * Resets the devices and attaches their ports by walking constant tables of functions. The board's
 * devices and the expansion cards have separate tables, one for reset and one for binding, and the
 * four public functions each hand one table to the same loop. The position in a table is the order
 * of the calls, so moving an entry can change which device answers a port.
 */
#include "pccore/devices.h"

#include <span>

#include "machine/devices/artic.h"
#include "machine/devices/board_ports.h"
#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/dmac.h"
#include "machine/devices/egc.h"
#include "machine/devices/emsio.h"
#include "machine/devices/fdc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/keyboard.h"
#include "machine/devices/mouse.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "machine/devices/ppi.h"
#include "machine/devices/printer.h"
#include "machine/devices/rombank.h"
#include "machine/devices/rs232c.h"
#include "machine/devices/sysport.h"
#include "machine/devices/upd4990.h"
#include "sound/midi/mpu98.h"

namespace ovx {
namespace {

using DeviceProc = void (*)();

// The two board tables do not pair up by index: cpuport_bind has no reset entry, so NMI is seventh
// here and eighth among the binds.
constexpr DeviceProc DeviceResetList[] = {
    cgwin_reset, crtc_reset,    dmac_reset,   gdc_reset,     fdc_reset,     kbd_reset,     nmi_reset,
    pic_reset,   printer_reset, rs232c_reset, ppi_reset,     upd4990_reset, port5x_reset,  pit_reset,
    mouse_reset, artic_reset,   egc_reset,    sysport_reset, necio_reset,   rombank_reset, emsio_reset,
};

// Where two devices decode the same port, the later one answers.
constexpr DeviceProc DeviceBindList[] = {
    cgwin_bind, cpuport_bind, crtc_bind,    dmac_bind,  gdc_bind,     fdc_bind,    kbd_bind, nmi_bind,
    pic_bind,   printer_bind, rs232c_bind,  ppi_bind,   upd4990_bind, port5x_bind, pit_bind, mouse_bind,
    artic_bind, egc_bind,     sysport_bind, necio_bind, rombank_bind, emsio_bind,
};

// The cards in the expansion slots, other than the sound board.
constexpr DeviceProc card_resets[] = {mpu98_reset};
// Bound after the board's devices, so a card wins a port that it shares with one of them.
constexpr DeviceProc card_binds[] = {mpu98_bind};

// Calls front to back. The length comes with the span, so a new device needs only its table
// entries.
void ioport_call_list(std::span<const DeviceProc> list) {
    for (const DeviceProc proc : list) proc();
}

}  // namespace

void ioport_reset_devices() { ioport_call_list(DeviceResetList); }
void ioport_bind_devices() { ioport_call_list(DeviceBindList); }
void mpu98_reset_list() { ioport_call_list(card_resets); }
void mpu98_bind_list() { ioport_call_list(card_binds); }

}  // namespace ovx
