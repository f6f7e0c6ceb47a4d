/*
 * Shows a small box with the program's icon, version and an OK button, filled on the init event.
 */
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/form.h"

namespace ovx {
namespace {

enum Id : uint16_t { program_icon = 9, version_text };

constexpr DialogItemTemplate controls[] = {
    {ControlType::icon, program_icon, 0, IconId::program, {14, 12, 32, 32}, {7, 7, 24, 24}},
    {ControlType::left_text, version_text, 0, "Orvalendrimatic ver.0.81a", {64, 24, 180, 13}, {40, 14, 128, 11}},
    {ControlType::button, dialog_id::ok, 0, "OK", {258, 12, 70, 21}, {176, 8, 48, 15}},
};

void about_proc(DialogEvent event, uint16_t) {
    if (event == DialogEvent::init) dialog_add_controls(controls);
    // The id is not looked at, so a command from any control closes the box. A control added for
    // another purpose would need a check here.
    if (event == DialogEvent::command || event == DialogEvent::close_request) overlay_close();
}

}  // namespace

void about_open() { form_create({342, 58}, {232, 50}, "About", about_proc); }

}  // namespace ovx
