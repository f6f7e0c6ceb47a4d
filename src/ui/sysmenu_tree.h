// The items of the system menu, and the ids of their commands.
#pragma once

#include <cstdint>
#include <span>

#include "ui/menu/menu.h"

namespace ovx {

// Items that choose among the values of one setting have consecutive ids, of which only the first is named.
namespace command_id {
enum : uint16_t {
    reset = 2,
    configure,
    new_disk,
    font,
    exit,
    fdd1_open,
    fdd1_eject,
    fdd2_open,
    fdd2_eject,
    sasi1_open,
    sasi1_remove,
    sasi2_open,
    sasi2_remove,
    rotation = 23,
    draw_at_vsync = 26,
    raster_palette,
    no_wait,
    frame_skip,
    screen_option = 34,
    dpad_mode,
    button_mode = 38,
    key_mode = 41,
    latch_shift = 45,
    latch_ctrl,
    latch_grph,
    beep_volume = 53,
    sound_board = 57,
    printer_dac = 67,
    seek_sound,
    memory,
    mouse = 73,
    midi_panic = 76,
    layout = 78,
    save_picture = 82,
    log_sound,
    calendar,
    alt_enter,
    alt_f4,
    show_clock,
    show_frames,
    joystick_swap,
    joystick_rapid,
    mouse_rapid,
    about,
};
}  // namespace command_id

// The items that choose the layout have no text here: it depends on the screen.
extern const std::span<const MenuTemplate> sysmenu_tree;

}  // namespace ovx
