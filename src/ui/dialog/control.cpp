// What all types of control share: labels, and the commands that are not a list's own.
#include "ui/dialog/control.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/bytes.h"
#include "common/sjis.h"
#include "ui/decoration.h"
#include "ui/dialog/dialog_state.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

bool is_one_of(const DialogControl& control, std::initializer_list<ControlType> types) {
    return std::ranges::find(types, control.type) != types.end();
}

// A caption is left out because its title is already drawn into its own surface, where a new label
// would not show.
bool has_changeable_label(const DialogControl& control) {
    using enum ControlType;
    return is_one_of(control, {button, radio, check_box, value_box, text});
}

bool has_changeable_font(const DialogControl& control) {
    using enum ControlType;
    return is_one_of(control, {list_box, tab_strip, text});
}

}  // namespace

// ---- Labels

DialogLabel make_label(const char* text, Icon icon) {
    // The text starts out zeroed, so a null `text` leaves a valid empty string.
    DialogLabel label{{}, std::move(icon)};
    if (text) sjis_copy(label.text, text);
    return label;
}

Icon icon_for(const DialogControl& control, IconId id) {
    // An icon is asked for at the height of a line in the control's font, so the font has to be
    // set before this is called.
    const int side = text_line_height(control.font);
    return iconcache_get(id, {side, side}, dialog.window->bits_per_pixel);
}

Size label_extent(const DialogControl& control) {
    Size extent = text_extent(control.font, control.label.text.data());
    if (control.label.icon) {
        // The gap counts only between an icon and a text. With an icon of 16 and a gap of 4, a
        // text of 40 gives 60, while an empty one gives 16. The height remains that of the text.
        extent.width += control.label.icon->width + (extent.width > 0 ? ui_metrics().controls.icon_gap : 0);
    }
    return extent;
}

// Returns where the text is to start, which is `at` itself when there is no icon.
Point draw_label_icon(Surface& window, const DialogLabel& label, Point at, const Rect& clip) {
    if (!label.icon) return at;
    surface_draw_icon(window, *label.icon, at, clip);
    return {at.x + label.icon->width + ui_metrics().controls.icon_gap, at.y};
}

void dlgctl_draw_label(Surface& window, const DialogControl& control, Point at, const Rect& clip) {
    at = draw_label_icon(window, control.label, at, clip);
    // When disabled, the text is drawn twice, first in the emboss colour one pixel down and right,
    // then in grey over it. The icon is drawn once and looks the same either way.
    draw_in_text_colour(control.has(control_flag::disabled), [&](Point shift, UiColour colour) {
        surface_draw_text(window, control.font, control.label.text.data(), rgb_of(colour), at + shift, clip);
    });
}

int create_with_label(DialogControl& control, const ControlArgument& argument) {
    control.label = make_label(argument_as<const char*>(argument));
    return 0;
}

// ---- Commands

void dlgctl_store_value(DialogControl& control, int value) {
    // The exchange stores the value and hands back the old one for the comparison, so repeated
    // stores of the same value cost no repainting.
    if (std::exchange(control.value, value) != value) dialog_invalidate_control(&control);
}

bool dlgctl_set_hidden(DialogControl& control, bool hidden) {
    const bool was_hidden = dlgctl_is_hidden(control);
    set_bits(control.flags, control_flag::hidden, hidden);
    // A control that appears can paint itself, but one that vanishes uncovers what lies beneath
    // it, so no single control is named then.
    if (hidden != was_hidden) dialog_invalidate_control(hidden ? nullptr : &control);
    return was_hidden;
}

bool dlgctl_set_enabled(DialogControl& control, bool enabled) {
    const bool was_enabled = dlgctl_is_enabled(control);
    // The flag holds the opposite of the argument, so a control whose flags are all clear is
    // enabled.
    set_bits(control.flags, control_flag::disabled, !enabled);
    if (enabled != was_enabled) dialog_invalidate_control(&control);
    return was_enabled;
}

int dlgctl_set_value(DialogControl& control, int value) {
    const int old_value = control.value;
    // The type's handler decides what setting means, and types without one keep their value. The
    // old value is read before, since the handler may overwrite it.
    if (const auto set_value = handlers_of(control).set_value) set_value(control, value);
    return old_value;
}

const Surface* dlgctl_set_image(DialogControl& control, const Surface* image) {
    // Only controls whose data holds a surface pointer qualify; others return null, as does an
    // image control that had none. The control merely borrows the image, so the caller must keep
    // it alive while it is shown.
    const Surface** shown = std::get_if<const Surface*>(&control.data);
    if (!shown) return nullptr;
    const Surface* old_image = std::exchange(*shown, image);
    dialog_invalidate_control(&control);
    return old_image;
}

void dlgctl_set_text(DialogControl& control, const char* text) {
    if (!has_changeable_label(control)) return;
    // Only the text is taken from the new label, so the icon stays. A null `text` empties it.
    control.label.text = make_label(text).text;
    dialog_invalidate_control(&control);
}

void dlgctl_set_icon(DialogControl& control, IconId icon) {
    if (!has_changeable_label(control)) return;
    control.label.icon.reset();  // first, so that its slot in the cache is free for the new one
    // The cache may have nothing to give; the label is then drawn and measured without an icon.
    control.label.icon = icon_for(control, icon);
    dialog_invalidate_control(&control);
}

Rect dlgctl_set_rect(DialogControl& control, const Rect& rect) {
    // Other types keep their place and return it unchanged, so the result alone does not tell
    // whether the text moved.
    if (control.type != ControlType::text) return control.rect;
    const Rect old_rect = std::exchange(control.rect, rect);
    // The old place has to be painted over as well as the new one, so the control alone would not
    // do.
    dialog_invalidate_control(nullptr);
    return old_rect;
}

HostFont* dlgctl_set_font(DialogControl& control, HostFont* font) {
    if (!has_changeable_font(control)) return nullptr;
    HostFont* old_font = std::exchange(control.font, font);
    // The first row is set again once the new font is in place, so that scrolling is worked out
    // with that font and not the old one.
    if (const auto* list = std::get_if<ListBox>(&control.data)) dlgctl_scroll_list(control, list->first_row);
    dialog_invalidate_control(&control);
    return old_font;
}

HostFont* dlgctl_get_font(const DialogControl& control) {
    // Null also stands for a type whose font cannot be changed, even though its labels are drawn
    // with one.
    return has_changeable_font(control) ? control.font : nullptr;
}

void dlgctl_add_item(DialogControl& control, const char* text) {
    if (auto* list = std::get_if<ListBox>(&control.data)) {
        // Items go to the end, without an icon, and the selection stays as it is. Growing the
        // vector can move the labels, so no pointer to a row or tab may be kept across this call.
        list->rows.push_back(make_label(text));
    } else if (auto* strip = std::get_if<TabStrip>(&control.data)) {
        strip->tabs.push_back(make_label(text));
    } else {
        return;
    }
    dialog_invalidate_control(&control);
}

}  // namespace ovx
