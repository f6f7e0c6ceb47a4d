/*
 * Connects the I/O ports of the two display controllers, the mode flip-flops, the banks and the
 * palettes to the emulated state, and sets that state's defaults. Controller traffic is passed
 * straight on; the other handlers change the shared `gdc` and `display` records and mark what must
 * be redrawn. gdc_bind has to come after gdc_reset, since it derives the timing from the SYNC
 * bytes that the defaults put in place.
 */
#include "machine/devices/gdc.h"

#include <utility>

#include "machine/devices/crtc.h"
#include "machine/devices/gdc_chip.h"
#include "machine/devices/gdc_palette.h"
#include "machine/devices/vram.h"
#include "machine/dip_switches.h"
#include "machine/ioport.h"
#include "machine/settings.h"

namespace ovx {
namespace {

// ---- The controllers

void gdc_out_master_param(uint16_t, uint8_t value) { gdc_write_parameter(Gdc::master, value); }
void gdc_out_master_command(uint16_t, uint8_t value) { gdc_write_command(Gdc::master, value); }
uint8_t gdc_in_master_status(uint16_t) { return gdc_read_status(Gdc::master); }
uint8_t gdc_in_master_data(uint16_t) { return gdc_read_data(Gdc::master); }

void gdc_out_slave_param(uint16_t, uint8_t value) { gdc_write_parameter(Gdc::slave, value); }
void gdc_out_slave_command(uint16_t, uint8_t value) { gdc_write_command(Gdc::slave, value); }
uint8_t gdc_in_slave_status(uint16_t) { return gdc_read_status(Gdc::slave); }
uint8_t gdc_in_slave_data(uint16_t) { return gdc_read_data(Gdc::slave); }

void gdc_out_vsync_irq(uint16_t, uint8_t) { gdc.vsync_irq_armed = 1; }

// ---- Mode flip-flops. Bit 0 of a value written is the new state, and the rest says which flip-flop gets it.

void gdc_out_mode1(uint16_t, uint8_t value) {
    // Eight flip-flops take the values 00h to 0Fh. For example, 07h gives 7 / 2 = 3, so bit 3
    // (font16) is set, and 06h clears it.
    if (value >= 0x10) return;
    const auto bit = static_cast<uint8_t>(1 << value / 2);
    const uint8_t previous = gdc.mode1;
    set_bits(gdc.mode1, bit, value & 1);
    display.switches_writable = gdc.mode1 & mode1::switches_writable;

    // This tests the bit written, not the bit flipped, so repeating the current setting still
    // rebuilds the graphics.
    if (bit & (mode1::simple_graphics | mode1::monochrome | mode1::columns40 | mode1::lines200)) {
        display.graphics_flags |= layer_flag::rebuild_all;
    }
    const uint8_t flipped = previous ^ gdc.mode1;
    if (bit == mode1::font16 || (flipped & (mode1::simple_graphics | mode1::columns40))) {
        display.text_flags |= layer_flag::rebuild_all;
    }
    if (bit == mode1::monochrome) display.palette_changed = 1;
    if (bit == mode1::dot_access) gdc_update_display_enable();
    if (bit == mode1::display_on || flipped == mode1::lines200) screen_redraw_request |= redraw::all_lines;
}

void set_mode2(uint8_t bit, bool on) {
    // A write that changes nothing ends here. The XOR below relies on that, as it would otherwise
    // turn the bit the wrong way.
    if (on == ((gdc.mode2 & bit) != 0)) return;
    gdc.mode2 ^= bit;
    display.mode2 = gdc.mode2;

    if (bit == mode2::colours16 && (gdc.board_flags & board_flag::colours16)) {
        gdc.analog_mode = on;
        display.palette_changed = 1;
        vramctl_change(vram_mode::fourth_plane, on ? vram_mode::fourth_plane : 0);
    }
    // The unlock bit is consulted only when the EGC bit flips, so 07h has to be written before 05h
    // for the charger to switch over.
    if (bit == mode2::egc && (gdc.mode2 & mode2::egc_unlocked) && grcg.chip == GraphicCharger::egc) {
        vramctl_change(vram_mode::egc, on ? vram_mode::egc : 0);
    }
}

// Beyond the four of `mode2`, port 6Ah has these.
namespace flip_flop {
constexpr uint8_t plasma_text = 0x40;
constexpr uint8_t plasma_text_alias = 0x80;
constexpr uint8_t first_clock = 0x82;
constexpr uint8_t second_clock = 0x84;
}  // namespace flip_flop

void gdc_out_mode2(uint16_t, uint8_t value) {
    const bool on = value & 1;
    // Values 00h to 07h address the four bits of `mode2`: 05h turns bit 2 on. Above them, only
    // 40h, 80h, 82h and 84h and their odd partners do anything.
    const uint8_t which = value & ~1;
    if (which < 8) {
        set_mode2(static_cast<uint8_t>(1 << which / 2), on);
    } else if (which == flip_flop::plasma_text || which == flip_flop::plasma_text_alias) {
        set_bits(gdc.board_flags, board_flag::plasma_text, on);
        display.text_flags |= layer_flag::settings_changed;
    } else if (which == flip_flop::first_clock || which == flip_flop::second_clock) {
        set_bits(gdc.clock_flags, which == flip_flop::first_clock ? gdc_clock::first : gdc_clock::second, on);
        display.graphics_flags |= layer_flag::settings_changed;
    }
}

void gdc_out_port6e(uint16_t, uint8_t value) {
    if (value > 1) return;
    set_bits(gdc.monitor_flags, monitor_flag::short_glyphs, value);
    display.text_flags |= layer_flag::rebuild_all;
}

uint8_t gdc_in_mode1(uint16_t) { return gdc.mode1; }
uint8_t gdc_in_mode2(uint16_t) { return gdc.mode2; }

// ---- Banks

void gdc_out_display_bank(uint16_t, uint8_t value) {
    const uint8_t bank = value & 1;
    if (std::exchange(display.display_bank, bank) != bank) screen_redraw_request |= redraw::all_lines;
}

void gdc_out_access_bank(uint16_t, uint8_t value) {
    if ((value & 1) != display.access_bank) vramctl_set_access_bank(value);
}

uint8_t gdc_in_display_bank(uint16_t) { return display.display_bank; }
uint8_t gdc_in_access_bank(uint16_t) { return display.access_bank; }

// ---- Palettes. The same four ports are the digital registers, or the analog index and its three components.

void gdc_out_palette_a8(uint16_t, uint8_t value) {
    if (!gdc.analog_mode) return gdc_set_digital_palette(3, value);
    // Stored whole and reduced only when a component is written: index 13h then selects entry 3.
    gdc.analog_index = value;
}

// `analog_mode` decides at each write what the port means: AAh is register 1 (colours 1 and 5) in
// digital mode, and the green of the indexed entry in analog mode.
template <uint32_t digital_register, uint32_t analog_component>
void out_palette(uint16_t, uint8_t value) {
    if (!gdc.analog_mode) return gdc_set_digital_palette(digital_register, value);
    gdc_set_analog_palette(gdc.analog_index % gdc.analog_palette.size(), analog_component, value);
}

constexpr IoOutHandler gdc_out_palette_aa = out_palette<1, component::green>;
constexpr IoOutHandler gdc_out_palette_ac = out_palette<2, component::red>;
constexpr IoOutHandler gdc_out_palette_ae = out_palette<0, component::blue>;

// ---- Defaults

constexpr std::array<uint16_t, 16> default_analog_palette = {0x000, 0x007, 0x070, 0x077, 0x700, 0x707, 0x770, 0x777,
                                                             0x444, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF};

// The SYNC bytes decode through GdcSync: C8h and 94h make 94C8h, whose low ten bits give 200
// lines, and 4Eh + 2 gives the master 80 words a line. Cursor form 07h means rows of 8 lines, so
// 25 rows fill the 200.
void suit_15khz_monitor() {
    gdc.monitor_flags = monitor_flag::khz15 | monitor_flag::short_glyphs;
    gdc.mode1 = mode1::display_on;
    gdc.master.cursor_form = {{0x07, 0xC0, 0x3B}};
    gdc.master.sync = {{0x10, 0x4E, 0x07, 0x25, 0x0D, 0x0F, 0xC8, 0x94}};
    gdc.slave.sync = {{0x06, 0x26, 0x03, 0x11, 0x86, 0x0F, 0xC8, 0x94}};
}

// 400 lines of text over 200 of graphics.
void suit_24khz_monitor() {
    gdc.mode1 = mode1::display_on | mode1::lines200 | mode1::font16;
    gdc.master.cursor_form = {{0x0F, 0xC0, 0x7B}};
    gdc.master.sync = {{0x10, 0x4E, 0x07, 0x25, 0x07, 0x07, 0x90, 0x65}};
    gdc.slave.sync = {{0x06, 0x26, 0x03, 0x11, 0x83, 0x07, 0x90, 0x65}};
    // A last row line of 1 makes each graphics row two lines tall, so 200 rows fill the 400 lines
    // that 90h and 65h ask for (the low ten bits of 6590h).
    gdc.slave.cursor_form.p[0] = 1;
}

}  // namespace

void gdc_update_display_enable() {
    // FFh lets the high byte of a cell through and 0 blocks it. It is 0 only while dot access is
    // on and the uPD72020 setting is off.
    const uint8_t mask = settings.upd72020 || !(gdc.mode1 & mode1::dot_access) ? 0xFF : 0;
    if (std::exchange(gdc.kanji_mask, mask) != mask) display.text_flags |= layer_flag::rebuild_all;
}

void gdc_restore_defaults() {
    if (dip::standard_resolution.in(settings.dip_switches)) {
        suit_15khz_monitor();
    } else {
        suit_24khz_monitor();
    }
    // Has to follow the choice of monitor, which replaces all eight SYNC bytes and would wipe this
    // bit.
    if (dip::basic_graphics.in(settings.dip_switches)) gdc.slave.sync.p[0] |= GdcSync::draws_in_blanking;

    gdc_clear_draw_params(gdc.master);
    gdc_clear_draw_params(gdc.slave);
    gdc.master.pitch = 80;
    gdc.slave.pitch = 40;
    gdc.clock_flags = 0;
    gdc.kanji_mask = 0xFF;
    gdc.analog_mode = 0;
    // These bits are cleared without set_mode2, so the call below must bring the memory mode into
    // step, and `display.mode2` is copied again further down.
    gdc.mode2 &= ~(mode2::colours16 | mode2::egc | mode2::egc_unlocked);
    vramctl_change(vram_mode::bank | vram_mode::egc | vram_mode::fourth_plane, 0);

    gdc.digital_palette = identity_palette;
    if (gdc.board_flags & board_flag::colours16) gdc_load_analog_palette(default_analog_palette);

    display.access_bank = display.display_bank = 0;
    display.mode2 = gdc.mode2;
    display.text_flags = display.graphics_flags = layer_flag::settings_changed | layer_flag::rebuild_all;
    display.palette_changed = 1;
    screen_redraw_request |= redraw::all_lines;
}

void gdc_reset() {
    gdc = {};
    display = {};
    palette_log = {};
    palette_log.count = PaletteEventLog::off;
    // The board flags belong between the clearing and the defaults: gdc_restore_defaults loads the
    // analog palette only if the 16-colour board is marked as fitted, and does not set the flags
    // itself.
    set_bits(gdc.board_flags, board_flag::colours16, settings.sixteen_colours);
    set_bits(gdc.board_flags, board_flag::plasma, !dip::no_plasma_display.in(settings.dip_switches));
    gdc_restore_defaults();
}

void gdc_bind() {
    // gdc_reset leaves the periods at zero, which is_valid rejects, until this call.
    gdc_update_timing();
    // Each table entry is two ports after the one before, so mode 1 in fifth place is 68h. 66h and
    // 6Ch get no handler.
    ioport_attach_out_sys(gdc_port::master, port_mask::every_second,
                          {gdc_out_master_param, gdc_out_master_command, gdc_out_vsync_irq, nullptr, gdc_out_mode1,
                           gdc_out_mode2, nullptr, gdc_out_port6e});
    ioport_attach_in_sys(
        gdc_port::master, port_mask::every_second,
        {gdc_in_master_status, gdc_in_master_data, nullptr, nullptr, gdc_in_mode1, gdc_in_mode2, nullptr, nullptr});
    ioport_attach_out_sys(gdc_port::slave, port_mask::every_second,
                          {gdc_out_slave_param, gdc_out_slave_command, gdc_out_display_bank, gdc_out_access_bank,
                           gdc_out_palette_a8, gdc_out_palette_aa, gdc_out_palette_ac, gdc_out_palette_ae});
    ioport_attach_in_sys(gdc_port::slave, port_mask::every_second,
                         {gdc_in_slave_status, gdc_in_slave_data, gdc_in_display_bank, gdc_in_access_bank, nullptr,
                          nullptr, nullptr, nullptr});
}

}  // namespace ovx
