// A user who reads the menus, and finds items and controls with the pen.
#pragma once

#include <initializer_list>
#include <string_view>

#include <gtest/gtest.h>

#include "support/program/test_program.h"
#include "ui/dialog/dialog_state.h"
#include "ui/menu/menu_state.h"

namespace ovx {

inline Point middle_of(const Rect& rect) { return centred({0, 0}, rect); }

struct ShownItem {
    const MenuItem* item;
    Rect rect;  // on the screen
};

// In the deepest level that has it.
inline ShownItem shown_item(std::string_view text) {
    for (int level = menu.depth - 1; level >= 0; --level) {
        for (const MenuItem* item : menu.levels[level].items) {
            if (item->text.data() == text) return {item, moved(item->rect, menu.levels[level].surface->place)};
        }
    }
    ADD_FAILURE() << "the menu does not show " << text;
    static const MenuItem nothing{};
    return {&nothing, {}};
}

inline void tap_items(std::initializer_list<std::string_view> path) {
    for (const std::string_view text : path) TestProgram::tap(middle_of(shown_item(text).rect));
}

// Opens the menu first.
inline void choose(std::initializer_list<std::string_view> path) {
    TestProgram::type(VK_F11);
    tap_items(path);
}

// A point of a control, on the screen.
inline Point point_in(const DialogControl& control, Point offset) {
    return dialog.window->place + top_left(control.rect) + offset;
}

inline Point point_in(uint16_t id, Point offset) { return point_in(*dialog_find_control(id), offset); }

// The control with that label, among those that can be seen.
inline const DialogControl* labelled(std::string_view text) {
    return recarray_find(dialog.controls, [text](const DialogControl& c) {
        return c.label.text.data() == text && !dlgctl_is_hidden(c);
    });
}

inline void tap_label(std::string_view text) {
    ASSERT_TRUE(labelled(text)) << text;
    TestProgram::tap(point_in(*labelled(text), {5, 5}));
}

inline void drag(Point from, Point to) {
    TestProgram::pen_down(from);
    TestProgram::pen_move(to);
    TestProgram::pen_up(to);
}

}  // namespace ovx
