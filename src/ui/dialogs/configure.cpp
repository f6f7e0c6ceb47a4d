/*
 * Lets the user edit the clock, model, sound and resume settings through a dialog that works on
 * its controls alone until OK. On init, load fills the controls from the settings; each later
 * command only refreshes the texts beside the sliders. OK runs apply, which reads the controls
 * back, stores what differs and raises flags for the rest of the program. Radio buttons are tied
 * to their values by position, so ids, tables and templates have to stay in the same order.
 */
#include <algorithm>
#include <array>

#include "common/sjis.h"
#include "machine/config.h"
#include "machine/frame.h"
#include "machine/settings.h"
#include "sound/stream.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/form.h"
#include "ui/platform_settings.h"

namespace ovx {
namespace {

// The ids within a radio group must stay consecutive and in the order of the table they index,
// because load adds an index to the first id and form_choice subtracts it again.
enum Id : uint16_t {
    base_2mhz = 9,
    base_2_5mhz,
    multiple,
    multiple_text,
    clock_text,
    model_vm,
    model_vx,
    model_epson,
    rate_11khz,
    rate_22khz,
    rate_44khz,
    latency,
    latency_text,
    resume,
};

// In the order of their radio buttons.
constexpr std::array<uint32_t, 2> base_clocks{base_clock_2mhz, base_clock_2_5mhz};
constexpr std::array<const char*, 3> models{"VM", "VX", "EPSON"};

using enum ControlType;
using control_flag::new_group;
using control_flag::thumb_block;

// clang-format off
constexpr DialogItemTemplate controls[] = {
    {group,      0,             0,           "CPU",                  {  8,   7, 202, 69}, {  6,   6, 185, 58}},
    {left_text,  0,             0,           "Base",                 { 20,  24,  28, 13}, { 16,  21,  38, 11}},
    {radio,      base_2mhz,     new_group,   "1.9968MHz",            { 52,  24,  78, 13}, { 54,  21,  64, 11}},
    {radio,      base_2_5mhz,   0,           "2.4576MHz",            {130,  24,  78, 13}, {119,  21,  64, 11}},
    {left_text,  0,             0,           "Multiple",             { 20,  45,  64, 13}, { 16,  39,  63, 11}},
    {slider,     multiple,      thumb_block, SliderRange{1, 16},     { 84,  45,  80, 13}, { 80,  38,  63, 13}},
    {left_text,  multiple_text, 0,           {},                     {172,  45,  32, 13}, {152,  39,  36, 11}},
    {right_text, clock_text,    0,           {},                     {124,  59,  80, 13}, {105,  51,  80, 11}},

    {group,      0,             0,           "Architecture",         {  8,  83, 288, 38}, {  6,  70, 244, 30}},
    {radio,      model_vm,      new_group,   "PC-9801VM",            { 20, 100,  98, 13}, { 16,  84,  78, 11}},
    {radio,      model_vx,      0,           "PC-9801VX",            {120, 100,  98, 13}, { 96,  84,  78, 11}},
    {radio,      model_epson,   0,           "EPSON",                {220, 100,  60, 13}, {176,  84,  60, 11}},

    {group,      0,             0,           "Sound",                {  8, 128, 288, 60}, {  6, 106, 244, 52}},
    {left_text,  0,             0,           "Rate",                 { 20, 145,  48, 13}, { 16, 121,  40, 11}},
    {radio,      rate_11khz,    new_group,   "11KHz",                { 68, 145,  66, 13}, { 60, 121,  60, 11}},
    {radio,      rate_22khz,    0,           "22KHz",                {134, 145,  66, 13}, {120, 121,  60, 11}},
    {radio,      rate_44khz,    0,           "44KHz",                {200, 145,  66, 13}, {180, 121,  60, 11}},
    {left_text,  0,             0,           "Buffer",               { 20, 165,  48, 13}, { 16, 139,  40, 11}},
    {slider,     latency,       thumb_block, SliderRange{100, 1000}, { 68, 165, 160, 13}, { 60, 138, 140, 13}},
    {right_text, latency_text,  0,           {},                     {228, 165,  48, 13}, {200, 139,  44, 11}},

    {check_box,  resume,        0,           "Resume",               {  8, 197, 288, 13}, {  6, 164, 128, 11}},
    {button,     dialog_id::ok,     0,       "OK",                   {218,  13,  77, 21}, {197,  11,  52, 15}},
    {button,     dialog_id::cancel, 0,       cancel_text,            {218,  38,  77, 21}, {197,  30,  52, 15}},
};
// clang-format on

// The choices ascend.
int nearest(std::span<const uint32_t> choices, uint32_t value) {
    // Moves up while the value reaches the midpoint to the next choice. For 10, 20 and 40 the
    // midpoints are 15 and 30, so 14 gives 0, 15 gives 1 and 30 gives 2. Values beyond either end
    // give the first or last index. The size test comes first and keeps the look ahead inside the
    // span.
    int index = 0;
    while (index + 1 < std::ssize(choices) && value >= (choices[index] + choices[index + 1]) / 2) ++index;
    return index;
}

bool is_configured_model(const char* name) { return sjis_equal_nocase(settings.model.data(), name); }

// A name that is neither VM nor EPSON shows as VX. Pressing OK then replaces an unknown name with
// "VX", since apply finds that it differs.
Id configured_model() {
    if (is_configured_model("VM")) return model_vm;
    return is_configured_model("EPSON") ? model_epson : model_vx;
}

uint32_t chosen_base_clock() { return base_clocks[form_choice(base_2mhz, base_2_5mhz)]; }

void show_values() {
    // Counting in hundreds of Hz leaves exactly four decimals of a MHz. A base of 1,996,800 Hz
    // gives 19968, times 4 is 79872, which prints as " 7.9872MHz". The format fills the decimals
    // with leading zeros, without which 80064 would read 8.64.
    const int hundreds_of_hz = static_cast<int>(chosen_base_clock() / 100) * form_value(multiple);
    form_print(multiple_text, "x%d", form_value(multiple));
    form_print(clock_text, "%2d.%.4dMHz", hundreds_of_hz / 10000, hundreds_of_hz % 10000);
    form_print(latency_text, "%dms", form_value(latency));
}

void load() {
    dialog_add_controls(controls);
    // A stored clock or rate that is not on offer selects the nearest button, and OK then writes
    // that button's value to the setting.
    form_set_value(base_2mhz + nearest(base_clocks, settings.base_clock), true);
    form_set_value(multiple, static_cast<int>(std::min(settings.clock_multiple, max_clock_multiple)));
    form_set_value(configured_model(), true);
    form_set_value(rate_11khz + nearest(sound_output_rates, settings.sample_rate), true);
    form_set_value(latency, settings.latency_ms);
    form_set_value(resume, platform_settings.resume);
    // Comes last because the texts are computed from what the controls now hold, not from the
    // settings.
    show_values();
}

void apply() {
    bool machine_changed = store_setting(settings.base_clock, chosen_base_clock());
    // `|=` evaluates its right side even when the flag is already set. A short-circuiting `||`
    // would skip this store after a change of the base clock.
    machine_changed |= store_setting(settings.clock_multiple, form_value(multiple));
    // The comparison ignores case, so a setting of "vm" is left as written and does not count as a
    // change when VM is chosen.
    if (const char* model = models[form_choice(model_vm, model_epson)]; !is_configured_model(model)) {
        sjis_copy(settings.model, model);
        machine_changed = true;
    }

    bool sound_changed = store_setting(settings.sample_rate, sound_output_rates[form_choice(rate_11khz, rate_44khz)]);
    sound_changed |= store_setting(settings.latency_ms, form_value(latency));
    // Only ever adds a request, so one that is still pending survives an OK without sound changes.
    sound_rebuild_requested |= sound_changed;

    if (machine_changed || sound_changed) settings_changed |= changed::configuration;
    if (store_setting(platform_settings.resume, form_value(resume))) settings_changed |= changed::view;
}

void configure_proc(DialogEvent event, uint16_t id) {
    if (event == DialogEvent::init) return load();
    // Cancel is a command too, so it has to be caught before the command handling below.
    if (is_dismissal(event, id)) return overlay_close();
    if (event != DialogEvent::command) return;
    if (id != dialog_id::ok) return show_values();
    // apply reads its values from the controls and must run while the dialog is still open.
    apply();
    overlay_close();
}

}  // namespace

void configure_open() { form_create({303, 214}, {254, 200}, "Configure", configure_proc); }

}  // namespace ovx
