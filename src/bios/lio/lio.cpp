/*
 * Serves one LIO call from state kept in the guest's data segment. lio_dispatch loads that state
 * into an LioCall, runs the handler that the table gives for the entry, and puts the result in AH.
 * The setup handlers are wrapped so that their changes go back to the guest. Clocks that a drawing
 * took become a GDC busy event, on which lio_await_drawing then holds the caller. lio_prepare
 * turns the state into the planes, lines and clip rectangle to draw in.
 */
#include "bios/lio/lio.h"

#include <algorithm>

#include "bios/graphics.h"
#include "bios/guest_record.h"
#include "bios/lio/entries.h"
#include "bios/services.h"
#include "machine/devices/gdc_draw.h"

namespace ovx {
namespace {

constexpr uint16_t work_area_offset = 0x0620, colour_mode_offset = 0x0A08;

// State goes back only on ok, so a handler that fails halfway, as lio_screen can after changing
// the mode, leaves the guest's copy as it was.
template <LioResult (*entry)(LioCall&)>
LioResult storing(LioCall& call) {
    const LioResult result = entry(call);
    if (result == LioResult::ok) {
        bios_write_record(cpu.ds(), work_area_offset, call.work);
        bios_write_record(cpu.ds(), colour_mode_offset, call.colour_mode);
    }
    return result;
}

LioResult nothing(LioCall&) { return LioResult::ok; }

// The index is the entry number, not the interrupt number: 0 to 15 are A0h to AFh, and CEh is 16.
constexpr std::array<LioResult (*)(LioCall&), lio_entries> entries = {
    storing<lio_init>,    // A0h
    storing<lio_screen>,  // A1h
    storing<lio_view>,    // A2h
    storing<lio_color1>,  // A3h
    storing<lio_color2>,  // A4h
    lio_cls,              // A5h
    lio_pset,             // A6h
    lio_line,             // A7h
    lio_circle,           // A8h
    nothing,              // A9h paint
    nothing,              // AAh paint with a tile
    lio_get,              // ABh
    lio_put,              // ACh
    lio_put_kanji,        // ADh
    nothing,              // AEh scroll
    lio_point,            // AFh
    nothing,              // CEh screen copy
};

}  // namespace

void lio_install_rom() { std::ranges::copy(rom_lio, &guest_memory[BiosRomImage::lio]); }

void lio_dispatch(uint32_t entry) {
    LioCall call{bios_read_record<LioWorkArea>(cpu.ds(), work_area_offset),
                 bios_read_record<uint8_t>(cpu.ds(), colour_mode_offset), 0};
    // The guest can write any byte here. The modulo keeps it a valid index for tables by mode: 6
    // becomes 2.
    call.work.mode = static_cast<LioMode>(static_cast<uint8_t>(call.work.mode) % 4);

    const LioResult result = entries[entry](call);
    cpu.ah() = static_cast<uint8_t>(result);
    if (call.drawing_clocks) gdc_set_busy(call.drawing_clocks);
}

void lio_await_drawing() {
    if (event_is_pending(EventId::gdc_busy)) bios_wait_at_trap();
}

LioCanvas lio_prepare(const LioCall& call) {
    const LioWorkArea& work = call.work;
    const bool is_mono = work.mode == LioMode::mono200 || work.mode == LioMode::mono400;
    // With three planes, mono200 pages 0 to 2 are the planes of the upper half and 3 to 5 those of
    // the lower, so page 4 is plane 1 from half_screen_lines down.
    const bool is_lower = (work.mode == LioMode::colour200 && work.active_page % 2) ||
                          (work.mode == LioMode::mono200 && work.active_page >= call.plane_count());
    const int16_t last_column = 8 * LioCanvas::line_bytes - 1;
    const int16_t last_line = (work.mode <= LioMode::mono200 ? 1 : 2) * half_screen_lines - 1;

    LioCanvas canvas{};
    canvas.bank = display.access_bank;
    canvas.first_plane = is_mono ? work.active_page % call.plane_count() : 0;
    canvas.end_plane = is_mono ? canvas.first_plane + 1 : call.plane_count();
    canvas.top_line = is_lower ? half_screen_lines : 0;
    // The view is stored unclipped, so it is cut to the screen here. One that lies wholly outside
    // gives a left beyond its right, or a top beyond its bottom.
    canvas.clip = {std::max<int16_t>(work.view.left, 0), std::max<int16_t>(work.view.top, 0),
                   std::min(work.view.right, last_column), std::min(work.view.bottom, last_line)};
    return canvas;
}

}  // namespace ovx
