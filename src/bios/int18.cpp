// INT 18h: which registers each keyboard and display function takes and gives.
#include "bios/crt.h"
#include "bios/graphics.h"
#include "bios/keyboard.h"
#include "bios/services.h"
#include "bios/work_area.h"
#include "cpu/bus.h"
#include "machine/devices/ppi.h"

namespace ovx {
namespace {

// The values of AH that are served. A new function needs a value here and a case in bios_int18.
enum class Function : uint8_t {
    await_key = 0x00,
    sense_key = 0x01,
    shift_state = 0x02,
    reset_keyboard = 0x03,
    key_group = 0x04,
    take_key = 0x05,
    set_text_mode = 0x0A,
    get_text_mode = 0x0B,
    show_text = 0x0C,
    hide_text = 0x0D,
    one_area = 0x0E,
    several_areas = 0x0F,
    cursor_blink = 0x10,
    show_cursor = 0x11,
    hide_cursor = 0x12,
    move_cursor = 0x13,
    read_font = 0x14,
    clear_text = 0x16,
    beeper_on = 0x17,
    beeper_off = 0x18,
    write_font = 0x1A,
    font_access = 0x1B,
    show_graphics = 0x40,
    hide_graphics = 0x41,
    graphics_area = 0x42,
    palette = 0x43,
    draw_line = 0x47,
    draw_circle = 0x48,
    draw_character = 0x49,
    drawing_period = 0x4A,
};

// An empty buffer gives no entry here: AX is left alone and the waiting is handed to
// bios_wait_at_trap.
void await_and_take_key() {
    if (work::key_count) {
        cpu.ax() = bios_key_dequeue();
    } else {
        bios_wait_at_trap();
    }
}

// BH becomes 1 or 0, and AX is written only when a key is there. The count is read before the
// fetch, so taking the last key still reports 1. With bios_key_peek the entry stays in the buffer,
// with bios_key_dequeue it is gone.
void report_key(uint16_t (*fetch)()) {
    cpu.bh() = work::key_count != 0;
    if (cpu.bh()) cpu.ax() = fetch();
}

}  // namespace

void bios_int18() {
    // The enumeration has a fixed underlying type, so a cast from an arbitrary AH is valid. A
    // value without a case falls out of the switch with the registers unchanged.
    switch (static_cast<Function>(cpu.ah())) {
        using enum Function;
        case await_key: await_and_take_key(); break;
        case sense_key: report_key(bios_key_peek); break;
        case shift_state: cpu.al() = work::shift_state; break;
        case reset_keyboard: bios_init_keyboard(); break;
        // The remainder keeps a group number from the guest inside the table. The answer replaces
        // the function number in AH, while AL keeps the group.
        case key_group: cpu.ah() = work::keys_down[cpu.al() % work::keys_down.size()]; break;
        case take_key: report_key(bios_key_dequeue); break;

        case set_text_mode: bios_crt_set_mode(cpu.al()); break;
        case get_text_mode: cpu.al() = work::text_mode; break;
        case show_text: bios_crt_start_display(); break;
        case hide_text: bios_crt_stop_display(); break;
        case one_area: bios_crt_set_area(cpu.dx()); break;
        case several_areas: bios_crt_set_areas(cpu.bx(), cpu.cx(), cpu.dh(), cpu.dl()); break;
        // Bit 0 alone decides; the other bits of AL are ignored.
        case cursor_blink: bios_crt_set_cursor_blink(cpu.al() & 1); break;
        case show_cursor: bios_crt_show_cursor(true); break;
        case hide_cursor: bios_crt_show_cursor(false); break;
        case move_cursor: bios_crt_move_cursor(cpu.dx()); break;
        case read_font: bios_crt_read_font(cpu.dx(), cpu.bx(), cpu.cx()); break;
        // DL goes first here, whereas several_areas passes DH first. Both are bytes, so the
        // compiler would not notice a swap.
        case clear_text: bios_clear_text_vram(cpu.dl(), cpu.dh()); break;
        // The port bit turns the buzzer off when set, so switching it on means clearing the bit.
        case beeper_on: ioport_out8(ppi_port::control, i8255_bit_command(port_c::buzzer_off, false)); break;
        case beeper_off: ioport_out8(ppi_port::control, i8255_bit_command(port_c::buzzer_off, true)); break;
        case write_font: bios_crt_write_user_font(cpu.dx(), cpu.bx(), cpu.cx()); break;
        case font_access:
            // Values of AL above 1 leave the access mode as it is.
            if (cpu.al() <= 1) bios_crt_set_dot_access(cpu.al());
            break;

        case show_graphics: bios_graphics_start(); break;
        case hide_graphics: bios_graphics_stop(); break;
        case graphics_area: bios_graphics_set_mode(cpu.ch()); break;
        case palette: bios_graphics_set_palette(); break;
        // Both figures share one routine, which is not told by an argument which of the two was
        // asked for.
        case draw_line:
        case draw_circle: bios_gdc_draw_figure(); break;
        case draw_character: bios_gdc_draw_text(); break;
        case drawing_period: bios_graphics_set_sync_mode(cpu.ch()); break;
    }
}

}  // namespace ovx
