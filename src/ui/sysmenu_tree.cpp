/*
 * Lays out the system menu as constant tables, from the innermost submenus up to the bar, since a
 * table must be defined before submenu() can refer to it. An item carries just a text, an id and
 * perhaps a flag; sysmenu.cpp gives the id its meaning. Where items choose a value, their offset
 * from the first id is the index used there, so the order of the ids has to match the tables in
 * that file.
 */
#include "ui/sysmenu_tree.h"

namespace ovx {
namespace {

namespace id = command_id;
using menu_flag::greyed;

constexpr MenuTemplate emulate_menu[] = {
    {"Reset", id::reset},
    menu_separator,
    {"Configure...", id::configure},
    {"NewDisk...", id::new_disk, greyed},
    {"Font...", id::font, greyed},
    menu_separator,
    {"Exit", id::exit},
};

constexpr MenuTemplate fdd1_menu[] = {{"Open...", id::fdd1_open}, menu_separator, {"Eject", id::fdd1_eject}};
constexpr MenuTemplate fdd2_menu[] = {{"Open...", id::fdd2_open}, menu_separator, {"Eject", id::fdd2_eject}};
constexpr MenuTemplate sasi1_menu[] = {{"Open...", id::sasi1_open}, menu_separator, {"Remove", id::sasi1_remove}};
constexpr MenuTemplate sasi2_menu[] = {{"Open...", id::sasi2_open}, menu_separator, {"Remove", id::sasi2_remove}};
// Adds a second level: the SASI menus open from here, not from the bar.
constexpr MenuTemplate hdd_menu[] = {submenu("SASI1", sasi1_menu), submenu("SASI2", sasi2_menu)};

// The frame items are stored as their offset, so "Auto frame" sets platform_settings.frame_skip to
// 0 and "1/3 frame" sets it to 3.
constexpr MenuTemplate screen_menu[] = {
    {"Normal", id::rotation, greyed},
    {"Left Rotated", id::rotation + 1, greyed},
    {"Right Rotated", id::rotation + 2, greyed},
    menu_separator,
    {"Disp Vsync", id::draw_at_vsync},
    {"Real Palettes", id::raster_palette},
    {"No Wait", id::no_wait},
    {"Auto frame", id::frame_skip},
    {"Full frame", id::frame_skip + 1},
    {"1/2 frame", id::frame_skip + 2},
    {"1/3 frame", id::frame_skip + 3},
    {"1/4 frame", id::frame_skip + 4},
    menu_separator,
    {"Screen option...", id::screen_option},
};

constexpr MenuTemplate cursor_menu[] = {
    {"Default", id::dpad_mode},
    {"Cursor", id::dpad_mode + 1},
    {"Tenkey", id::dpad_mode + 2},
};

constexpr MenuTemplate button_menu[] = {
    {"Default", id::button_mode},
    {"RET/SPACE", id::button_mode + 1},
    {"Z / X", id::button_mode + 2},
};

// The first four items exclude one another, and their offset is cast to KeyMode. The three latches
// below are independent and can be on together.
constexpr MenuTemplate keyboard_menu[] = {
    {"Keyboard", id::key_mode},
    {"JoyKey-1", id::key_mode + 1},
    {"JoyKey-2", id::key_mode + 2},
    {"Mouse-Key", id::key_mode + 3},
    menu_separator,
    {"mechanical SHIFT", id::latch_shift},
    {"mechanical CTRL", id::latch_ctrl},
    {"mechanical GRPH", id::latch_grph},
};

constexpr MenuTemplate beep_menu[] = {
    {"off", id::beep_volume},
    {"low", id::beep_volume + 1},
    {"mid", id::beep_volume + 2},
    {"high", id::beep_volume + 3},
};

// The first ten items follow the order of sound_boards: "PC-9801-86" is id 57 + 3 and picks
// sound_boards[3]. A board added to one list needs its place in the other, and a free id, as the
// run ends at 66 and printer_dac is 67. "JAST SOUND" is a switch of its own and can be on beside
// any board.
constexpr MenuTemplate sound_board_menu[] = {
    {"Disable boards", id::sound_board},
    {"PC-9801-14", id::sound_board + 1},
    {"PC-9801-26K", id::sound_board + 2},
    {"PC-9801-86", id::sound_board + 3},
    {"PC-9801-26K + 86", id::sound_board + 4},
    {"PC-9801-86 + ADPCM", id::sound_board + 5},
    {"PC-9801-118", id::sound_board + 6},
    {"Speak board", id::sound_board + 7},
    {"Spark board", id::sound_board + 8},
    {"AMD-98", id::sound_board + 9},
    {"JAST SOUND", id::printer_dac},
    menu_separator,
    {"Seek Sound", id::seek_sound},
};

// The labels count the 640 KB of base memory in: offset 2 sets 3 MB of extended memory and reads
// "3.6MB".
constexpr MenuTemplate memory_menu[] = {
    {"640KB", id::memory},
    {"1.6MB", id::memory + 1},
    {"3.6MB", id::memory + 2},
    {"7.6MB", id::memory + 3},
};

constexpr MenuTemplate device_menu[] = {
    submenu("Cursor", cursor_menu),
    submenu("Button", button_menu),
    menu_separator,
    submenu("Keyboard", keyboard_menu),
    submenu("Beep", beep_menu),
    submenu("SoundBoard", sound_board_menu),
    submenu("Memory", memory_menu),
    {"Mouse", id::mouse, greyed},
    menu_separator,
    menu_separator,
    {"MIDI Panic", id::midi_panic},
    {""},
};

// The texts are placeholders that sysmenu_create fills in from the screen's metrics.
constexpr MenuTemplate layout_menu[] = {
    {"", id::layout}, {"", id::layout + 1}, {"", id::layout + 2}, {"", id::layout + 3}};

constexpr MenuTemplate shortcut_menu[] = {{"Alt+Enter", id::alt_enter, greyed}, {"Alt+F4", id::alt_f4}};

// "Mouse Rapid" is greyed but still gets its check mark from the setting.
constexpr MenuTemplate other_menu[] = {
    {"BMP Save...", id::save_picture, greyed},
    {"S98 logging...", id::log_sound, greyed},
    {"Calendar...", id::calendar, greyed},
    submenu("Shortcut Key", shortcut_menu, greyed),
    {"Clock Disp", id::show_clock, greyed},
    {"Frame Disp", id::show_frames, greyed},
    {"Joy Reverse", id::joystick_swap},
    {"Joy Rapid", id::joystick_rapid},
    {"Mouse Rapid", id::mouse_rapid, greyed},
    menu_separator,
    {"About...", id::about},
};

constexpr MenuTemplate bar[] = {
    submenu("Emulate", emulate_menu), submenu("FDD1", fdd1_menu),     submenu("FDD2", fdd2_menu),
    submenu("HDD", hdd_menu),         submenu("Screen", screen_menu), submenu("Device", device_menu),
    submenu("Scr2", layout_menu),     submenu("Other", other_menu),
};

}  // namespace

// Constant-initialized, so it can be read even during the start-up of other static objects. The
// span owns nothing; it points at tables that last as long as the program.
constinit const std::span<const MenuTemplate> sysmenu_tree{bar};

}  // namespace ovx
