/*
 * Edits the display settings in a dialog with three tabbed pages. load creates the controls of
 * every page up front, fills them from the settings and shows the first page; choosing a tab only
 * changes which page is visible. Moving a slider updates the number beside it, and no setting is
 * written until OK. OK then runs one apply function per page, and each stores its values, triggers
 * the updates they call for and reports whether anything changed. As values are read back from the
 * controls, hidden pages are applied as well.
 */
#include <array>
#include <span>

#include "machine/devices/display.h"
#include "machine/devices/gdc.h"
#include "machine/settings.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/form.h"

namespace ovx {
namespace {

// The text that shows a slider's value has the id after the slider's.
enum Id : uint16_t {
    tabs = 9,
    lcd,
    reverse,
    skipline,
    ratio,
    ratio_text,
    upd7220,
    upd72020,
    // The ids from here to `egc` must stay consecutive, because their distance from this one is
    // converted to and from settings.graphic_charger.
    no_charger,
    grcg,
    grcg_plus,
    egc,
    colours16,
    tram,
    tram_text,
    vram,
    vram_text,
    charger,
    charger_text,
    timing,
    timing_text,
};

constexpr SliderRange wait_range{0, 48};

using enum ControlType;
using control_flag::disabled;
using control_flag::new_group;
using control_flag::thumb_block;

// clang-format off
constexpr DialogItemTemplate common_controls[] = {
    {tab_strip, tabs,              0, {},          {  7,   6, 379, 196}, {  5,   3, 270, 144}},
    {button,    dialog_id::ok,     0, "OK",        {204, 208,  88,  21}, {152, 150,  58,  15}},
    {button,    dialog_id::cancel, 0, cancel_text, {299, 208,  88,  21}, {214, 150,  58,  15}},
};

// The skipline controls are disabled but still take part in load and apply_video, so their
// settings pass through the dialog.
constexpr DialogItemTemplate video_controls[] = {
    {check_box,  lcd,        0,           "Liquid Crystal Display", { 25,  40, 358, 13}, { 18, 28, 240, 11}},
    {check_box,  reverse,    0,           "Reverse",                { 46,  64, 337, 13}, { 32, 43, 226, 11}},
    {check_box,  skipline,   0,           "Use skipline revisions", { 25,  88, 358, 13}, { 18, 62, 240, 11}, disabled},
    {left_text,  0,          0,           "Ratio",                  { 46, 109,  40, 13}, { 32, 77,  32, 11}, disabled},
    {slider,     ratio,      thumb_block, SliderRange{0, 255},      { 92, 110, 160, 11}, { 66, 77, 112, 11}, disabled},
    {right_text, ratio_text, 0,           {},                       {264, 109,  26, 13}, {186, 77,  20, 11}, disabled},
};

constexpr DialogItemTemplate chip_controls[] = {
    {group,     0,          0,         "GDC",                         { 25,  39, 214, 42}, { 18,  26, 153, 32}},
    {radio,     upd7220,    new_group, "uPD7220",                     { 47,  58,  90, 13}, { 32,  40,  64, 11}},
    {radio,     upd72020,   0,         "uPD72020",                    {138,  58,  90, 13}, { 96,  40,  64, 11}},
    {group,     0,          0,         "Graphic Charger",             { 25,  90, 273, 42}, { 18,  64, 196, 32}},
    {radio,     no_charger, new_group, "None",                        { 47, 109,  60, 13}, { 32,  78,  44, 11}},
    {radio,     grcg,       0,         "GRCG",                        {107, 109,  60, 13}, { 76,  78,  44, 11}},
    {radio,     grcg_plus,  0,         "GRCG+",                       {167, 109,  69, 13}, {120,  78,  48, 11}},
    {radio,     egc,        0,         "EGC",                         {236, 109,  60, 13}, {168,  78,  40, 11}},
    {check_box, colours16,  0,         "Enable 16color (PC-9801-24)", { 39, 148, 224, 13}, { 28, 104, 224, 11}},
};

constexpr DialogItemTemplate timing_controls[] = {
    {left_text,  0,            0,           "T-RAM",               { 24,  41,  60, 13}, { 18, 28,  42, 11}},
    {slider,     tram,         thumb_block, wait_range,            { 86,  42, 130, 11}, { 60, 28,  96, 11}},
    {right_text, tram_text,    0,           {},                    {234,  41,  28, 13}, {168, 28,  22, 11}},
    {left_text,  0,            0,           "clock",               {268,  41,  48, 13}, {192, 28,  32, 11}},
    {left_text,  0,            0,           "V-RAM",               { 24,  65,  60, 13}, { 18, 46,  42, 11}},
    {slider,     vram,         thumb_block, wait_range,            { 86,  66, 130, 11}, { 60, 46,  96, 11}},
    {right_text, vram_text,    0,           {},                    {234,  65,  28, 13}, {168, 46,  22, 11}},
    {left_text,  0,            0,           "clock",               {268,  65,  48, 13}, {192, 46,  32, 11}},
    {left_text,  0,            0,           "GRCG",                { 24,  89,  60, 13}, { 18, 64,  42, 11}},
    {slider,     charger,      thumb_block, wait_range,            { 86,  90, 130, 11}, { 60, 64,  96, 11}},
    {right_text, charger_text, 0,           {},                    {234,  89,  28, 13}, {168, 64,  22, 11}},
    {left_text,  0,            0,           "clock",               {268,  89,  48, 13}, {192, 64,  32, 11}},
    {left_text,  0,            0,           "RealPalettes Adjust", { 24, 116, 224, 13}, { 18, 84, 192, 11}},
    {slider,     timing,       thumb_block, SliderRange{0, 64},    { 86, 137, 130, 11}, { 60, 98,  96, 11}},
    {right_text, timing_text,  0,           {},                    {234, 136,  28, 13}, {168, 98,  22, 11}},
};
// clang-format on

struct Page {
    const char* tab;
    std::span<const DialogItemTemplate> controls;
};

// Tab n has page n + 1; page 0 is always shown.
constexpr std::array<Page, 3> pages{{{"Video", video_controls}, {"Chip", chip_controls}, {"Timing", timing_controls}}};

// Refers to the setting itself, so the same table serves for loading and for storing. One slider
// stands for both fields of the setting, as apply_timing shows.
struct WaitSlider {
    Id id;
    VramWait& setting;
};

constexpr WaitSlider wait_sliders[] = {
    {tram, settings.vram_waits.text},
    {vram, settings.vram_waits.graphics},
    {charger, settings.vram_waits.grcg},
};

void show_selected_page() {
    const DeferredPaint deferred;
    // With tab 1 selected, pages 1 and 3 are passed true and page 2 false. Page 0, with the strip
    // and the buttons, is not touched.
    for (int tab = 0; tab < std::ssize(pages); ++tab) dialog_show_page(tab + 1, tab != form_value(tabs));
}

// The timing slider holds the raw value, but its text shows the distance from neutral. If neutral
// were 32, a slider at 30 would read -2.
void show_number(uint16_t slider_id, int value) {
    form_print(slider_id + 1, "%d", slider_id == timing ? value - neutral_palette_timing : value);
}

void load_slider(Id id, int value) {
    form_set_value(id, value);
    show_number(id, value);
}

// Disabling "Reverse" does not clear it, so its tick is still there when the LCD box is ticked
// again.
void follow_lcd() { dialog_send(dlgctl_set_enabled, reverse, form_value(lcd) != 0); }

void load() {
    // Added before any call to dialog_set_page, which leaves these controls on page 0. The tab
    // strip must also exist before the loop adds tabs to it.
    dialog_add_controls(common_controls);
    uint16_t number = 0;
    for (const Page& page : pages) {
        // The number goes up before use, so the pages are 1 to 3, and it must be set before the
        // controls that belong to the page are added.
        dialog_set_page(++number);
        dialog_send(dlgctl_add_item, tabs, page.tab);
        dialog_add_controls(page.controls);
    }

    form_set_value(lcd, (settings.lcd_mode & lcd_mode::on) != 0);
    form_set_value(reverse, (settings.lcd_mode & lcd_mode::reversed) != 0);
    // Reads the LCD box, so it has to follow the line that sets it.
    follow_lcd();
    form_set_value(skipline, settings.skipline);
    load_slider(ratio, settings.skipline_brightness);

    form_set_value(settings.upd72020 ? upd72020 : upd7220, true);
    // The mask keeps the id within the four buttons. A stored 5 would select the second one, GRCG,
    // and OK would then store 1.
    form_set_value(no_charger + (static_cast<int>(settings.graphic_charger) & 3), true);
    form_set_value(colours16, settings.sixteen_colours);

    for (const WaitSlider& wait : wait_sliders) load_slider(wait.id, wait.setting.display);
    load_slider(timing, settings.raster_palette_timing);

    // show_selected_page reads the strip's value, so a tab must be selected first.
    form_set_value(tabs, 0);
    show_selected_page();
}

// ---- Each of these returns whether it has changed a setting.

bool apply_video() {
    // Both dimming values are stored before the palette is rebuilt, and `|=` makes sure that the
    // second store runs even if the first found a change.
    bool dimming_changed = store_setting(settings.skipline, form_value(skipline));
    dimming_changed |= store_setting(settings.skipline_brightness, form_value(ratio));
    if (dimming_changed) palette_init();

    // The two bits are independent: with the LCD box clear and "Reverse" ticked, the mode is
    // `reversed` alone, so the choice is remembered.
    const int mode = (form_value(lcd) ? lcd_mode::on : 0) | (form_value(reverse) ? lcd_mode::reversed : 0);
    const bool lcd_changed = store_setting(settings.lcd_mode, mode);
    if (lcd_changed) palette_init_lcd();

    // Comes after both palette updates, so a change to either or both leads to a single redraw.
    if (dimming_changed || lcd_changed) screen_redraw_all();
    return dimming_changed || lcd_changed;
}

bool apply_chips() {
    bool chip_changed = store_setting(settings.upd72020, form_value(upd72020));
    // At this point the flag speaks for the GDC choice alone. Below the next store it would also
    // react to a change of the graphic charger.
    if (chip_changed) gdc_update_display_enable();
    chip_changed |= store_setting(settings.graphic_charger, form_choice(no_charger, egc));
    if (chip_changed) display.graphics_flags |= layer_flag::rebuild_all;
    // The store stands on the left of `||` so that it is carried out in every case. With the
    // operands swapped, a changed chip would leave the colour setting unsaved.
    return store_setting(settings.sixteen_colours, form_value(colours16)) || chip_changed;
}

bool apply_timing() {
    bool any = store_setting(settings.raster_palette_timing, form_value(timing));
    for (const WaitSlider& wait : wait_sliders) {
        any |= store_setting(wait.setting.display, form_value(wait.id));
        // `blank` only records whether there is a wait at all: a slider at 12 stores 12 and 1, a
        // slider at 0 stores 0 and 0. load therefore needs to read back `display` only.
        any |= store_setting(wait.setting.blank, form_value(wait.id) != 0);
    }
    return any;
}

void on_command(uint16_t id) {
    switch (id) {
        case tabs: return show_selected_page();
        case lcd: return follow_lcd();
        case ratio:
        case tram:
        case vram:
        case charger:
        // The id names both the slider to read and, one higher, the text to write.
        case timing: return show_number(id, form_value(id));
        case dialog_id::ok:
            // Each function is called whatever the earlier ones returned, and all of them run
            // before the dialog closes because they read its controls.
            for (const auto apply : {apply_video, apply_chips, apply_timing}) {
                if (apply()) settings_changed |= changed::configuration;
            }
            return overlay_close();
        default: return;
    }
}

void screen_option_proc(DialogEvent event, uint16_t id) {
    if (event == DialogEvent::init) return load();
    // Cancel has nothing to undo, since the settings are written only on OK. It is caught here
    // before on_command sees it.
    if (is_dismissal(event, id)) return overlay_close();
    if (event == DialogEvent::command) on_command(id);
}

}  // namespace

void screen_option_open() { form_create({393, 240}, {280, 180}, "Screen Option", screen_option_proc); }

}  // namespace ovx
