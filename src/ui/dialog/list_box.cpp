// The list box: rows with icons, and a scroll bar when they do not all fit. Its value is the selected row.
#include <algorithm>
#include <utility>

#include "ui/decoration.h"
#include "ui/dialog/dialog_state.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

constexpr int min_trough = 8;  // in a shorter one the scroll bar is not drawn
constexpr int min_thumb = 6;

// Where the parts of a list box are at present, on the window.
struct ListLayout {
    explicit ListLayout(const DialogControl& control) {
        const ListBox& list = std::get<ListBox>(control.data);
        const Rect inside = shrunk(control.rect, frame_width);
        const int count = static_cast<int>(list.rows.size());
        rows = inside;
        row_height = text_line_height(control.font);
        page = inside.height() / row_height;
        last_first_row = std::max(count - page, 0);
        if (last_first_row == 0) return;

        const int side = ui_metrics().controls.scroll_bar_width;
        rows.right -= side;
        up_arrow = rect_at({rows.right, inside.top}, {side, side});
        down_arrow = rect_at({rows.right, std::max(inside.bottom - side, up_arrow.bottom)}, {side, side});
        trough = {rows.right, up_arrow.bottom, inside.right, down_arrow.top};
        if (trough.height() < min_trough) return;

        const int length = std::max(page * trough.height() / count, min_thumb);
        travel = trough.height() - length;
        thumb = rect_at({trough.left, trough.top + travel * list.first_row / last_first_row}, {side, length});
    }

    Rect rows{}, up_arrow{}, down_arrow{}, trough{}, thumb{};
    int row_height;
    int page;  // the rows that fit whole
    int last_first_row;
    int travel = 0;  // of the thumb
};

int row_or_none(const ListBox& list, int row) { return row >= 0 && row < std::ssize(list.rows) ? row : no_selection; }

int row_at(const ListBox& list, const ListLayout& layout, Point point) {
    return row_or_none(list, list.first_row + (point.y - layout.rows.top) / layout.row_height);
}

ListPart part_at(const ListLayout& layout, Point point) {
    if (rect_contains(layout.rows, point)) return ListPart::rows;
    if (rect_contains(layout.up_arrow, point)) return ListPart::up_arrow;
    if (rect_contains(layout.down_arrow, point)) return ListPart::down_arrow;
    if (rect_contains(layout.thumb, point)) return ListPart::thumb;
    if (!rect_contains(layout.trough, point)) return ListPart::none;
    return point.y < layout.thumb.top ? ListPart::page_up : ListPart::page_down;
}

// ---- Painting

void draw_row(Surface& window, const DialogControl& control, const DialogLabel& label, const Rect& row, bool selected) {
    if (selected) surface_paint(window, row, UiColour::selection);
    const Point at = draw_label_icon(window, label, top_left(row), row);
    const UiColour colour = selected ? UiColour::selected_text : UiColour::text;
    surface_draw_text(window, control.font, label.text.data(), rgb_of(colour), at, row);
}

void draw_arrow(Surface& window, const Rect& rect, const RleImage& mask, bool pressed) {
    surface_draw_panel(window, rect, UiColour::button_face, pressed ? frame_style::pressed_arrow : frame_style::raised);
    surface_draw_rle_mask(window, mask, top_left(shrunk(rect, frame_width)) + pressed_shift(pressed), UiColour::text);
}

void draw_scroll_bar(Surface& window, const ListBox& list, const ListLayout& layout) {
    const ListPart pressed = list.arrow_pressed ? list.held : ListPart::none;
    draw_arrow(window, layout.up_arrow, widget_glyphs().scroll_up, pressed == ListPart::up_arrow);
    draw_arrow(window, layout.down_arrow, widget_glyphs().scroll_down, pressed == ListPart::down_arrow);
    surface_paint(window, layout.trough, UiColour::trough);
    surface_draw_panel(window, layout.thumb, UiColour::button_face, frame_style::raised);
}

void list_paint(Surface& window, const DialogControl& control) {
    const ListBox& list = std::get<ListBox>(control.data);
    const ListLayout layout(control);
    surface_draw_panel(window, control.rect, UiColour::highlight, frame_style::sunken);

    Rect row = rect_at(top_left(layout.rows), {layout.rows.width(), layout.row_height});
    for (int index = list.first_row; index < std::ssize(list.rows) && row.top < layout.rows.bottom; ++index) {
        draw_row(window, control, list.rows[index], intersection(row, layout.rows), index == control.value);
        row = moved(row, {0, layout.row_height});
    }
    if (!layout.thumb.empty()) draw_scroll_bar(window, list, layout);
}

// ---- Changes

int list_create(DialogControl& control, const ControlArgument&) {
    control.data = ListBox{};
    control.value = no_selection;
    return shrunk(control.rect, frame_width).empty() ? 1 : 0;
}

void list_select(DialogControl& control, int row) {
    dlgctl_store_value(control, row_or_none(std::get<ListBox>(control.data), row));
}

void press_arrow(DialogControl& control, bool pressed) {
    ListBox& list = std::get<ListBox>(control.data);
    if (std::exchange(list.arrow_pressed, pressed) != pressed) dialog_invalidate_control(&control);
}

DialogEvent list_down(DialogControl& control, Point pen) {
    ListBox& list = std::get<ListBox>(control.data);
    const ListLayout layout(control);
    const Point point = pen + top_left(control.rect);
    list.held = part_at(layout, point);
    switch (list.held) {
        case ListPart::rows: {
            const int row = row_at(list, layout, point);
            if (row != no_selection && row == control.value) list.held = ListPart::selected_row;
            list_select(control, row);
            return DialogEvent::command;
        }
        case ListPart::up_arrow:
        case ListPart::down_arrow:
            press_arrow(control, true);
            dlgctl_scroll_list(control, list.first_row + (list.held == ListPart::up_arrow ? -1 : 1));
            break;
        case ListPart::page_up: dlgctl_scroll_list(control, list.first_row - layout.page); break;
        case ListPart::page_down: dlgctl_scroll_list(control, list.first_row + layout.page); break;
        case ListPart::thumb: list.thumb_grab = point.y - layout.thumb.top; break;
        default: break;
    }
    return DialogEvent::none;
}

DialogEvent list_move(DialogControl& control, Point pen, bool) {
    ListBox& list = std::get<ListBox>(control.data);
    const ListLayout layout(control);
    const Point point = pen + top_left(control.rect);
    switch (list.held) {
        case ListPart::rows:
        case ListPart::selected_row:
            if (part_at(layout, point) != ListPart::rows || row_at(list, layout, point) == control.value) break;
            list.held = ListPart::rows;
            list_select(control, row_at(list, layout, point));
            return DialogEvent::command;
        case ListPart::up_arrow:
        case ListPart::down_arrow: press_arrow(control, part_at(layout, point) == list.held); break;
        case ListPart::thumb:
            if (layout.travel > 0) {
                const int position = std::clamp(point.y - list.thumb_grab - layout.trough.top, 0, layout.travel);
                dlgctl_scroll_list(control, layout.last_first_row * position / layout.travel);
            }
            break;
        default: break;
    }
    return DialogEvent::none;
}

DialogEvent list_up(DialogControl& control, bool) {
    press_arrow(control, false);
    const ListPart held = std::exchange(std::get<ListBox>(control.data).held, ListPart::none);
    return held == ListPart::selected_row ? DialogEvent::activate : DialogEvent::none;
}

}  // namespace

const ControlHandlers list_box_handlers{
    .create = list_create,
    .paint = list_paint,
    .set_value = list_select,
    .down = list_down,
    .move = list_move,
    .up = list_up,
};

void dlgctl_clear_list(DialogControl& control) {
    if (dialog.captured == control.id) {
        dialog.captured.reset();
        if (const auto up = handlers_of(control).up) up(control, false);
    }
    if (control.type != ControlType::list_box) return;
    list_create(control, {});
    dialog_invalidate_control(&control);
}

void dlgctl_set_list_item(DialogControl& control, int row, IconId icon, const char* text) {
    ListBox* list = std::get_if<ListBox>(&control.data);
    if (!list || row_or_none(*list, row) == no_selection) return;
    list->rows[row] = make_label(text, icon_for(control, icon));
    dialog_invalidate_control(&control);
}

int dlgctl_scroll_list(DialogControl& control, int first_row) {
    ListBox* list = std::get_if<ListBox>(&control.data);
    if (!list) return 0;
    const int old_first_row = list->first_row;
    list->first_row = std::clamp(first_row, 0, ListLayout(control).last_first_row);
    if (list->first_row != old_first_row) dialog_invalidate_control(&control);
    return old_first_row;
}

}  // namespace ovx
