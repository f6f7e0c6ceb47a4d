// What the dialog and the types of control know of each other, shared by the files of this folder.
#pragma once

#include <optional>

#include "common/recarray.h"
#include "ui/dialog/dialog.h"
#include "ui/surface/colours.h"

namespace ovx {

struct DialogState {
    ScopedSurface window;                 // null while no dialog is open
    RecordArray<DialogControl> controls;  // later ones lie on top
    DialogProc procedure;
    int deferrals;
    bool destroying;
    std::optional<uint16_t> captured;  // the control that has the pen, from down to up

    // For the controls that are added next.
    Point origin;
    int wanted_width, granted_width;  // of the area below the caption; 0 while the window gets its own controls
    uint16_t page;
    uint16_t radio_group;
};

inline DialogState dialog;

// What a type does. Pen points are from the control's top-left corner.
//
// The handlers of the pen do not call the dialog's procedure, which might free their control under them: they return
// the event that it is to get.
struct ControlHandlers {
    int (*create)(DialogControl&, const ControlArgument&) = nullptr;
    void (*paint)(Surface& window, const DialogControl&) = nullptr;
    void (*set_value)(DialogControl&, int value) = nullptr;
    DialogEvent (*down)(DialogControl&, Point pen) = nullptr;
    DialogEvent (*move)(DialogControl&, Point pen, bool inside) = nullptr;
    DialogEvent (*up)(DialogControl&, bool inside) = nullptr;
};

extern const ControlHandlers caption_handlers, close_box_handlers, button_handlers, list_box_handlers, slider_handlers,
    tab_strip_handlers, radio_handlers, check_box_handlers, group_handlers, value_box_handlers, text_handlers,
    icon_handlers, image_handlers, line_handlers, box_handlers;

const ControlHandlers& handlers_of(const DialogControl& control);

// Has the control painted again, with those that lie on top of it. Null stands for all.
void dialog_invalidate_control(DialogControl* control);

// Stores the value, and has the control painted again if that is a change.
void dlgctl_store_value(DialogControl& control, int value);

// ---- Labels

DialogLabel make_label(const char* text, Icon icon = {});

// A square as high as the control's font.
Icon icon_for(const DialogControl& control, IconId id);

Size label_extent(const DialogControl& control);

// Returns where the text goes.
Point draw_label_icon(Surface& window, const DialogLabel& label, Point at, const Rect& clip);
void dlgctl_draw_label(Surface& window, const DialogControl& control, Point at, const Rect& clip);

// The `create` of every type whose argument is its text.
int create_with_label(DialogControl& control, const ControlArgument& argument);

// Zero when the template has an argument of another kind.
template <class Kind>
Kind argument_as(const ControlArgument& argument) {
    const Kind* value = std::get_if<Kind>(&argument);
    return value ? *value : Kind{};
}

}  // namespace ovx
