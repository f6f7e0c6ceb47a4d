// What the program's dialogs share: moving values between controls and settings.
#pragma once

#include <array>
#include <cstdio>
#include <utility>

#include "ui/dialog/dialog.h"

namespace ovx {

inline int form_create(Size size, Size compact_size, const char* title, DialogProc procedure) {
    return dialog_create(ui_metrics().compact ? compact_size : size, title, procedure);
}

inline bool is_dismissal(DialogEvent event, uint16_t id) {
    return event == DialogEvent::close_request || (event == DialogEvent::command && id == dialog_id::cancel);
}

inline int form_value(uint16_t id) { return dialog_send(dlgctl_get_value, id); }
inline void form_set_value(uint16_t id, int value) { dialog_send(dlgctl_set_value, id, value); }

template <class... Numbers>
void form_print(uint16_t id, const char* format, Numbers... numbers) {
    std::array<char, 32> text;
    std::snprintf(text.data(), text.size(), format, numbers...);
    dialog_send(dlgctl_set_text, id, text.data());
}

// The set one among radio buttons with consecutive ids, counted from the first.
inline int form_choice(uint16_t first_id, uint16_t last_id) {
    uint16_t id = first_id;
    while (id < last_id && !form_value(id)) ++id;
    return id - first_id;
}

// True when that changes the setting.
template <class Setting, class Value>
bool store_setting(Setting& setting, Value value) {
    const auto stored = static_cast<Setting>(value);
    return std::exchange(setting, stored) != stored;
}

}  // namespace ovx
