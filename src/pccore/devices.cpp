#include "pccore/devices.h"

#include <span>

#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/egc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "sound/midi/mpu98.h"

namespace ovx {
namespace {

using DeviceProc = void (*)();

// clang-format off
constexpr DeviceProc DeviceResetList[] = {
    cgwin_reset,
    crtc_reset,
    gdc_reset,
    pic_reset,
    pit_reset,
    egc_reset,
};

// Where two devices decode the same port, the later one answers.
constexpr DeviceProc DeviceBindList[] = {
    cgwin_bind,
    crtc_bind,
    gdc_bind,
    pic_bind,
    pit_bind,
    egc_bind,
};
// clang-format on

// The cards in the expansion slots, other than the sound board.
constexpr DeviceProc card_resets[] = {mpu98_reset};
constexpr DeviceProc card_binds[] = {mpu98_bind};

void ioport_call_list(std::span<const DeviceProc> list) {
    for (const DeviceProc proc : list) proc();
}

}  // namespace

void ioport_reset_devices() { ioport_call_list(DeviceResetList); }
void ioport_bind_devices() { ioport_call_list(DeviceBindList); }
void mpu98_reset_list() { ioport_call_list(card_resets); }
void mpu98_bind_list() { ioport_call_list(card_binds); }

}  // namespace ovx
