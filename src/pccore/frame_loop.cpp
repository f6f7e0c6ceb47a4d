#include <utility>

#include "cpu/cpu.h"
#include "machine/config.h"
#include "machine/devices/pic.h"
#include "machine/frame.h"
#include "machine/settings.h"
#include "pccore/pccore.h"

namespace ovx {
namespace {

// The display controller holds video memory while it scans, so the CPU waits longer than during blanking.
void load_vram_waits(uint8_t VramWait::*period) {
    cpu.text_wait = settings.vram_waits.text.*period;
    cpu.vram_wait = settings.vram_waits.graphics.*period;
    cpu.grcg_wait = settings.vram_waits.grcg.*period;
}

void run_slice() {
    pic_dispatch();
    if (std::exchange(cpu.reset_request, 0)) cpu_shutdown_reset();
    if (cpu.remaining_clocks > 0) cpu_execute();
    event_progress();
}

}  // namespace

void pccore_exec_frame(bool draw) {
    frame_draw = draw;

    frame_running = true;
    load_vram_waits(&VramWait::display);
    event_set(EventId::frame, static_cast<int32_t>(config.cpu_clock / 62), pccore_vsync_start, From::last_due);
    while (frame_running) run_slice();

    if (std::exchange(reset_requested, false)) {
        pccore_save_memswitch();
        pccore_reset();
    }
}

void pccore_vsync_start(EventItem& item) {
    if (!item.fired()) return;
    load_vram_waits(&VramWait::blank);
    event_set(EventId::frame, static_cast<int32_t>(config.cpu_clock / 620), pccore_vsync_end, From::last_due);
}

void pccore_vsync_end(EventItem& item) {
    if (!item.fired()) return;
    frame_running = false;
}

}  // namespace ovx
