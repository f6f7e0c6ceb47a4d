#include "pccore/devices.h"

#include <span>

#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/egc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"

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

void ioport_call_list(std::span<const DeviceProc> list) {
    for (const DeviceProc proc : list) proc();
}

}  // namespace

void ioport_reset_devices() { ioport_call_list(DeviceResetList); }
void ioport_bind_devices() { ioport_call_list(DeviceBindList); }

}  // namespace ovx
