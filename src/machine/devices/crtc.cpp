/*
 * Holds the registers that shape text rows and those of the graphic charger, and passes on the
 * effects of a change. A changed CRTC value asks the renderer to rebuild the text through
 * `display.text_flags`; a charger mode goes to vramctl_change(), which switches how VRAM is
 * accessed. crtc_reset() picks the chip from the settings and then calls crtc_reset_registers(),
 * which keeps that choice.
 */
#include "machine/devices/crtc.h"

#include <utility>

#include "common/bytes.h"
#include "machine/devices/display.h"
#include "machine/devices/vram.h"
#include "machine/dip_switches.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint8_t first_port = 0x70;
constexpr uint8_t grcg_mode_port = 0x7C;

void crtc_out_register(uint16_t port, uint8_t value) {
    value &= crtc_register_mask;
    // The port gives the index of the byte in CrtcRegisters: 76h >> 1 & 7 = 3, which is `ssl`.
    // Writing the same value again costs no rebuild.
    if (std::exchange(bytes_of(crtc)[port >> 1 & 7], value) != value) display.text_flags |= layer_flag::rebuild_text;
}

void grcg_out_mode(uint16_t, uint8_t value) {
    if (grcg.chip == GraphicCharger::none) return;
    grcg.mode = value;
    // A mode write starts the tiles over, so the next four tile writes fill planes 0 to 3 in
    // order.
    grcg.tile_index = 0;

    // The first chip serves only the CPU.
    const uint32_t bits = value >> 4 & vram_mode::grcg_bits;
    if (grcg.chip >= GraphicCharger::grcg_plus) grcg.drawing_mode = bits;
    vramctl_change(vram_mode::grcg_bits, bits);
}

void grcg_out_tile(uint16_t, uint8_t value) {
    // The byte is doubled, 3Ch to 3C3Ch, so that it serves either half of a word as well as the
    // whole.
    grcg.tiles[grcg.tile_index] = make_word(value, value);
    grcg.tile_index = (grcg.tile_index + 1) % grcg.tiles.size();
}

uint8_t grcg_in_mode(uint16_t) { return grcg.mode; }

}  // namespace

void crtc_reset() {
    crtc = {};
    // The chip must be set before crtc_reset_registers(), which saves it and puts it back.
    grcg.chip = static_cast<GraphicCharger>(static_cast<uint8_t>(settings.graphic_charger) & 3);
    crtc_reset_registers();
}

void crtc_reset_registers() {
    const uint8_t row_lines = dip::standard_resolution.in(settings.dip_switches) ? 8 : 16;
    crtc.pl = 0;
    // `bl` is the number of the last line, so it is one less than the count: 7 for 8 lines, 15 for
    // 16.
    crtc.bl = row_lines - 1;
    crtc.cl = row_lines;
    crtc.ssl = 0;
    display.text_flags |= layer_flag::rebuild_text;

    const GraphicCharger chip = grcg.chip;
    grcg = {};
    grcg.chip = chip;
    // Clearing the record does not change how memory is accessed, so the mode bits are taken out
    // here too.
    vramctl_change(vram_mode::grcg_bits, 0);
}

void crtc_bind() {
    ioport_attach_out_sys(first_port, port_mask::every_second,
                          {crtc_out_register, crtc_out_register, crtc_out_register, crtc_out_register,
                           crtc_out_register, crtc_out_register, grcg_out_mode, grcg_out_tile});
    ioport_attach_in_sys(grcg_mode_port, port_mask::exact, {grcg_in_mode});
}

}  // namespace ovx
