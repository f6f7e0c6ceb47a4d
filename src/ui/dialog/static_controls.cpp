// The controls that only show something: group frame, value box, text, icon, image, line and box.
#include "ui/dialog/dialog_state.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

void group_paint(Surface& window, const DialogControl& control) {
    constexpr int label_margin = 2;
    const Rect& rect = control.rect;
    const Point offset = ui_metrics().controls.group_gap;
    const Size label = label_extent(control);
    const Rect gap = rect_at({rect.left + offset.x, rect.top}, {label.width + 2 * label_margin, label.height + 1});

    surface_frame3d(window, {rect.left, rect.top + offset.y, rect.right, rect.bottom}, frame_style::etched);
    surface_paint(window, gap, UiColour::face);
    dlgctl_draw_label(window, control, {gap.left + label_margin, gap.top}, gap);
}

void value_box_paint(Surface& window, const DialogControl& control) {
    const Rect inside = shrunk(control.rect, frame_width);
    surface_draw_panel(window, control.rect, dlgctl_is_enabled(control) ? UiColour::highlight : UiColour::face,
                       frame_style::sunken);
    surface_draw_text(window, control.font, control.label.text.data(), rgb_of(UiColour::text),
                      top_left(inside) + Point{1, 1}, inside);
}

void text_paint(Surface& window, const DialogControl& control) {
    const Rect& rect = control.rect;
    const Size label = label_extent(control);
    int x = rect.left;
    if ((control.flags & control_flag::style) == control_flag::text_centred) x = centred(label, rect).x;
    if ((control.flags & control_flag::style) == control_flag::text_right) x = rect.right - label.width - 1;

    surface_paint(window, rect, UiColour::face);
    dlgctl_draw_label(window, control, {x, rect.top}, rect);
}

void paint_picture(Surface& window, const Rect& rect, const Surface* picture) {
    if (!picture) return surface_paint(window, rect, UiColour::face);
    const Rect area = intersection(moved(picture->bounds(), top_left(rect)), rect);
    surface_paint(window, area, UiColour::face);
    surface_draw_icon(window, *picture, top_left(rect), area);
}

int icon_create(DialogControl& control, const ControlArgument& id) {
    control.label.icon = iconcache_get(argument_as<IconId>(id), size_of(control.rect), dialog.window->bits_per_pixel);
    return 0;
}

void icon_paint(Surface& window, const DialogControl& control) {
    paint_picture(window, control.rect, control.label.icon.get());
}

int image_create(DialogControl& control, const ControlArgument& image) {
    control.data = argument_as<const Surface*>(image);
    return 0;
}

void image_paint(Surface& window, const DialogControl& control) {
    paint_picture(window, control.rect, std::get<const Surface*>(control.data));
}

void line_paint(Surface& window, const DialogControl& control) {
    const Rect& rect = control.rect;
    if (control.has(control_flag::line_vertical)) {
        surface_vline(window, rect.left, rect.top, rect.bottom, UiColour::shadow);
        surface_vline(window, rect.left + 1, rect.top, rect.bottom, UiColour::highlight);
    } else {
        surface_hline(window, rect.left, rect.top, rect.right, UiColour::shadow);
        surface_hline(window, rect.left, rect.top + 1, rect.right, UiColour::highlight);
    }
}

void box_paint(Surface& window, const DialogControl& control) {
    surface_frame3d(window, control.rect, frame_style::etched);
}

}  // namespace

const ControlHandlers group_handlers{.create = create_with_label, .paint = group_paint};
const ControlHandlers value_box_handlers{.create = create_with_label, .paint = value_box_paint};
const ControlHandlers text_handlers{.create = create_with_label, .paint = text_paint};
const ControlHandlers icon_handlers{.create = icon_create, .paint = icon_paint};
const ControlHandlers image_handlers{.create = image_create, .paint = image_paint};
const ControlHandlers line_handlers{.paint = line_paint};
const ControlHandlers box_handlers{.paint = box_paint};

}  // namespace ovx
