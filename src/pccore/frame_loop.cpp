/*
 * Runs the machine for one frame: a display period, then a blanking period. pccore_exec_frame
 * schedules pccore_vsync_start, which schedules pccore_vsync_end under the same event id, and that
 * one clears frame_running to end the loop of slices. Input polling, sound and a requested reset
 * wait until the loop has ended.
 */
#include <utility>

#include "cpu/cpu.h"
#include "disk/diskmedia.h"
#include "machine/devices/artic.h"
#include "machine/devices/calendar.h"
#include "machine/devices/gdc.h"
#include "machine/devices/gdc_palette.h"
#include "machine/devices/mouse.h"
#include "machine/devices/pic.h"
#include "machine/frame.h"
#include "machine/settings.h"
#include "pccore/pccore.h"
#include "screen/screen.h"
#include "sound/midi/mpu98.h"
#include "sound/stream.h"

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
    // The exchange clears the request before acting on it, so one request causes one reset.
    if (std::exchange(cpu.reset_request, 0)) cpu_shutdown_reset();
    if (cpu.remaining_clocks > 0) cpu_execute();
    event_end_slice();  // a single step leaves the rest of its slice unspent, and that time has not passed
    event_progress();
}

}  // namespace

void pccore_exec_frame(bool draw) {
    frame_draw = draw;
    mouse_frame_update();
    palette_begin_frame();

    frame_running = true;
    load_vram_waits(&VramWait::display);
    gdc.vsync = 0;
    // Counted from when the last frame event was due, not from now, so that clocks run past it do
    // not add up over the frames.
    event_set(EventId::frame, gdc.timing.display_clocks, pccore_vsync_start, From::last_due);
    while (frame_running) run_slice();

    artic_update();
    mpu98_poll_input();
    diskmedia_tick();
    calendar_frame_tick();
    sound_sync();

    // A reset waits for the end of the frame, so that it never rebuilds ports and events under a
    // running slice. The memory switches are saved first, because the reset writes the settings'
    // values over them.
    if (std::exchange(reset_requested, false)) {
        pccore_save_memswitch();
        pccore_reset();
    }
}

void pccore_vsync_start(EventItem& item) {
    if (!item.fired()) return;
    load_vram_waits(&VramWait::blank);
    gdc_process_fifo(Gdc::master);
    gdc.vsync = gdc_status::vsync;
    // Arming lasts for one interrupt; it must be armed again for the next.
    if (std::exchange(gdc.vsync_irq_armed, 0)) pic_raise_irq(Irq::vsync);
    event_set(EventId::frame, gdc.timing.blank_clocks, pccore_vsync_end, From::last_due);
    if (settings.draw_at_vsync) screen_update();
}

void pccore_vsync_end(EventItem& item) {
    if (!item.fired()) return;
    gdc_process_fifo(Gdc::slave);
    frame_running = false;
    gdc.vsync = 0;
    if (!settings.draw_at_vsync) screen_update();
    // The request is still pending here when the guest has not taken the interrupt during the
    // whole blanking period.
    if (pic.master.irr & irq_bit(Irq::vsync)) pic_defer_vsync();
}

}  // namespace ovx
