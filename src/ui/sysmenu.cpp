/*
 * Carries out the menu's commands and keeps its check marks in step with the settings. Three
 * tables drive the settings items: switches flip a bool, latches flip a bit of modifier_latches,
 * and choices map a run of consecutive ids to the values of one setting. set_check_marks reads the
 * tables when the menu opens, and change_setting searches them for the ids that sysmenu_command
 * has no case for. What was changed is collected in settings_changed. sysmenu_create has to come
 * first, as it sets up the overlay and the menu.
 */
#include "ui/sysmenu.h"

#include <algorithm>
#include <array>

#include "disk/diskmedia.h"
#include "machine/devices/calendar.h"
#include "machine/devices/keystat.h"
#include "machine/devices/rs232c.h"
#include "machine/settings.h"
#include "pccore/pccore.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "sound/beeper.h"
#include "sound/midi/mpu98.h"
#include "ui/art.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/file_selector.h"
#include "ui/host.h"
#include "ui/platform_settings.h"
#include "ui/sysmenu_tree.h"

namespace ovx {
namespace {

// ---- Items that switch a setting on and off

struct Switch {
    uint16_t id;
    // Refers to the live setting itself, so the table needs no getter or setter; the setting must
    // have static storage for the table to be constexpr.
    bool& setting;
    uint32_t change;
};

constexpr Switch switches[] = {
    {command_id::draw_at_vsync, settings.draw_at_vsync, changed::configuration},
    {command_id::raster_palette, settings.raster_palette, changed::configuration},
    {command_id::no_wait, platform_settings.no_wait, changed::configuration},
    {command_id::printer_dac, platform_settings.printer_dac, changed::view},
    {command_id::seek_sound, settings.seek_sound, changed::configuration},
    {command_id::joystick_swap, settings.joystick_swap, changed::configuration},
    {command_id::joystick_rapid, settings.joystick_rapid, changed::configuration},
    {command_id::mouse_rapid, settings.mouse_rapid, changed::configuration},
};

// A modifier key that can latch: `bit` is its place in settings.modifier_latches, `key` the key to
// release when the latch is switched.
struct Latch {
    uint16_t id;
    uint8_t bit;
    uint8_t key;
};

constexpr Latch latches[] = {
    {command_id::latch_shift, modifier_latch::shift, key_code::shift},
    {command_id::latch_ctrl, modifier_latch::ctrl, key_code::ctrl},
    {command_id::latch_grph, modifier_latch::grph, key_code::grph},
};

// ---- Runs of items that choose one value of a setting

constexpr std::array sound_boards{
    SoundBoardType::none,       SoundBoardType::pc9801_14,     SoundBoardType::pc9801_26k,
    SoundBoardType::pc9801_86,  SoundBoardType::pc9801_26k_86, SoundBoardType::pc9801_86_adpcm,
    SoundBoardType::pc9801_118, SoundBoardType::speak,         SoundBoardType::spark,
    SoundBoardType::amd98,
};

// In megabytes, by menu index: the third item, index 2, stands for 3. A setting that is not in
// this list leaves all the memory items unchecked.
constexpr std::array<uint8_t, 4> extended_memory_sizes{0, 1, 3, 7};

// Every start is upright: the saved layout is only the one chosen last, and the menu checks the one on the screen.
uint8_t layout_in_force;

// The ids run from first_id to first_id + count - 1, and both functions take the distance from
// first_id. Runs must not overlap each other or the ids in the other tables, since change_setting
// does not stop at the first match.
struct Choice {
    uint16_t first_id;
    int count;
    uint32_t change;
    bool (*is_chosen)(int index);
    void (*choose)(int index);
};

constexpr Choice choices[] = {
    {command_id::frame_skip, 5, changed::configuration, [](int i) { return platform_settings.frame_skip == i; },
     [](int i) { platform_settings.frame_skip = i; }},

    {command_id::dpad_mode, 3, changed::view, [](int i) { return platform_settings.dpad_mode == i; },
     [](int i) {
         hostkey_set_dpad_mode(i);
         platform_settings.dpad_mode = i;
     }},

    {command_id::button_mode, 3, changed::view, [](int i) { return platform_settings.button_mode == i; },
     [](int i) {
         hostkey_set_button_mode(i);
         platform_settings.button_mode = i;
     }},

    {command_id::key_mode, 4, changed::configuration, [](int i) { return static_cast<int>(settings.key_mode) == i; },
     [](int i) {
         settings.key_mode = static_cast<KeyMode>(i);
         // Comes after the new mode is stored, so that the release already runs under it.
         keystat_release_mode_keys();
     }},

    {command_id::beep_volume, 4, changed::configuration, [](int i) { return (settings.beep_volume & 3) == i; },
     [](int i) {
         settings.beep_volume = i;
         beep_set_volume(i);
     }},

    {command_id::sound_board, sound_boards.size(), changed::configuration,
     [](int i) { return settings.sound_board == sound_boards[i]; },
     [](int i) { settings.sound_board = sound_boards[i]; }},

    {command_id::memory, extended_memory_sizes.size(), changed::configuration,
     [](int i) { return settings.extended_memory_mb == extended_memory_sizes[i]; },
     [](int i) { settings.extended_memory_mb = extended_memory_sizes[i]; }},

    {command_id::layout, 4, changed::view, [](int i) { return layout_in_force == i; },
     [](int i) {
         platform_settings.screen_layout = i;
         hostdisplay_set_layout(i);  // a layout that does not fit is refused, and the last one restored
         // Read back rather than taken from i: if item 3 is refused while 1 is in force, the mark
         // stays on 1.
         layout_in_force = platform_settings.screen_layout;
     }},
};

// Works from the settings alone and sets every mark, on or off, so it does not matter who changed
// a setting since the menu was last open.
void set_check_marks() {
    const auto check = [](uint16_t id, bool checked) { menu_item_state(ItemCommand::set_checked, id, checked); };
    for (const Switch& item : switches) check(item.id, item.setting);
    for (const Latch& latch : latches) check(latch.id, settings.modifier_latches & latch.bit);
    for (const Choice& choice : choices) {
        for (int index = 0; index < choice.count; ++index) check(choice.first_id + index, choice.is_chosen(index));
    }
}

// An id that is in none of the tables changes nothing. In a run the index is the distance from its
// first id: with frame_skip at 29, id 31 chooses index 2.
void change_setting(uint16_t id) {
    if (const Switch* item = std::ranges::find(switches, id, &Switch::id); item != std::end(switches)) {
        item->setting = !item->setting;
        settings_changed |= item->change;
    }
    if (const Latch* latch = std::ranges::find(latches, id, &Latch::id); latch != std::end(latches)) {
        settings.modifier_latches ^= latch->bit;
        // Released whichever way the latch turns, so a key held down under the old behaviour does
        // not stay down under the new one.
        keystat_host_key_release(latch->key);
        settings_changed |= changed::configuration;
    }
    for (const Choice& choice : choices) {
        if (id < choice.first_id || id >= choice.first_id + choice.count) continue;
        choice.choose(id - choice.first_id);
        settings_changed |= choice.change;
    }
}

// ---- Other commands

void reset_machine() {
    // The memory switches are saved before the reset, while the machine still has its old state.
    pccore_save_memswitch();
    pccore_reset();
}

void silence_midi() {
    rs232c_midi_panic();
    mpu98_device_reset();
}

// Presses and releases the power key without a click, then holds up the caller for one second.
void switch_device_off() {
    constexpr uint32_t settling_ms = 1000;
    keybd_event(VK_OFF, 0, KEYEVENTF_SILENT, 0);
    keybd_event(VK_OFF, 0, KEYEVENTF_SILENT | KEYEVENTF_KEYUP, 0);
    Sleep(settling_ms);
}

}  // namespace

// If the overlay fails, nothing else is set up and the result is 1. The layout names can be filled
// in only after menu_create, because they replace the empty texts of items that must already
// exist; the names take consecutive ids from command_id::layout on.
int sysmenu_create() {
    if (overlay_init() != 0) return 1;
    layout_in_force = 0;
    iconcache_register(IconId::program, &builtin_icons.program);
    menu_create(sysmenu_tree, sysmenu_command, IconId::program, "Orvalendrimatic");

    const MenuMetrics& metrics = ui_metrics().menu;
    if (metrics.bar_at_bottom) menu_set_options(menu_option::bar_at_bottom);
    uint16_t id = command_id::layout;
    for (const char* name : metrics.layout_names) menu_set_item_text(id++, name);
    return 0;
}

void sysmenu_destroy() {
    overlay_close();
    overlay_term();
    menu_destroy();
}

void sysmenu_open(Point pen) {
    // The marks have to be right before menu_open shows them.
    set_check_marks();
    calendar_reset();
    if (ui_metrics().menu.reapplies_dpad_mode && screen_is_landscape()) {
        hostkey_set_dpad_mode(platform_settings.dpad_mode);
    }
    menu_open(pen);
}

// Commands with an action of their own are handled here, and any other id is taken for a settings
// item. The index passed on counts from 0, so FDD1 is drive 0.
void sysmenu_command(uint16_t id) {
    switch (id) {
        case command_id::reset: return reset_machine();
        case command_id::configure: return configure_open();
        case command_id::screen_option: return screen_option_open();
        case command_id::about: return about_open();
        case command_id::fdd1_open: return filesel_floppy(0);
        case command_id::fdd2_open: return filesel_floppy(1);
        // A null image in place of a file name empties the drive; the hard disks below are removed
        // the same way.
        case command_id::fdd1_eject: return diskmedia_change_fdd(0, nullptr);
        case command_id::fdd2_eject: return diskmedia_change_fdd(1, nullptr);
        case command_id::sasi1_open: return filesel_hdd(0);
        case command_id::sasi2_open: return filesel_hdd(1);
        case command_id::sasi1_remove: return diskmedia_set_hdd_image(0, nullptr);
        case command_id::sasi2_remove: return diskmedia_set_hdd_image(1, nullptr);
        case command_id::midi_panic: return silence_midi();
        // The menu's minimize command switches the device off, while its close command does the
        // same as Exit.
        case menu_id_minimize: return switch_device_off();
        case command_id::exit:
        case menu_id_close: return winmain_request_quit();
        default: return change_setting(id);
    }
}

}  // namespace ovx
