#include "ui/dialog/dialog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/bytes.h"
#include "ui/decoration.h"
#include "ui/dialog/dialog_state.h"
#include "ui/surface/blit.h"

namespace ovx {
namespace {

// In the order of `ControlType`.
constexpr std::array handler_table{
    &caption_handlers,   &close_box_handlers, &button_handlers,    &list_box_handlers, &slider_handlers,
    &tab_strip_handlers, &radio_handlers,     &check_box_handlers, &group_handlers,    &value_box_handlers,
    &text_handlers,      &icon_handlers,      &image_handlers,     &line_handlers,     &box_handlers,
};

void default_procedure(DialogEvent event, uint16_t) {
    if (event == DialogEvent::close_request) overlay_close();
}

void dialog_compose(Surface& target, const Rect& rect) {
    surface_draw_placed_mark(target, rect, *dialog.window, {}, overlay_mask::covered);
}

void paint_changed_controls() {
    for (DialogControl& control : dialog.controls) {
        if (!control.has(control_flag::needs_paint)) continue;
        set_bits(control.flags, control_flag::needs_paint, false);
        if (control.has(control_flag::hidden)) continue;
        handlers_of(control).paint(*dialog.window, control);
        overlay_invalidate(*dialog.window, control.rect);
    }
    overlay_flush(dialog_compose);
}

// Adds the caption and the close box too.
int create_window(Size inner, const char* title) {
    if (inner.width <= 0 || inner.height <= 0) return 1;
    const ControlMetrics& m = ui_metrics().controls;
    const Point origin{window_border, window_border + m.caption_height + 1};
    const int width = std::min(inner.width, overlay.surface->width - 2 * window_border);
    const Size size{origin.x + width + window_border, origin.y + inner.height + window_border};
    dialog.window = surface_create(size, Alpha::without, overlay.surface->bits_per_pixel);
    if (!dialog.window) return 1;
    dialog.window->place = centred(size, overlay.surface->bounds());

    const int side = m.close_box_size;
    const ControlPlace close_box{size.width - window_border - 2 - side, window_border + 1, side, side};
    int failed =
        dialog_add_control(ControlType::caption, dialog_id::caption, 0, title, {0, 0, size.width, size.height});
    failed |= dialog_add_control(ControlType::close_box, dialog_id::close_box, 0, {}, close_box);
    dialog.origin = origin;
    dialog.wanted_width = inner.width;
    dialog.granted_width = width;
    return failed;
}

Rect rect_on_window(const ControlPlace& place) {
    const auto column = [](int x) { return dialog.wanted_width ? x * dialog.granted_width / dialog.wanted_width : x; };
    return moved({column(place.x), place.y, column(place.x + place.width), place.y + place.height}, dialog.origin);
}

// Turns the three aligned kinds of text into the plain one and its flags.
void resolve_alignment(DialogControl& control) {
    uint16_t style = 0;
    switch (control.type) {
        case ControlType::left_text: break;
        case ControlType::centre_text: style = control_flag::text_centred; break;
        case ControlType::right_text: style = control_flag::text_right; break;
        default: return;
    }
    control.type = ControlType::text;
    control.flags = (control.flags & ~control_flag::style) | style;
}

// ---- The pen

DialogControl* dialog_control_at(Point point) {
    DialogControl* topmost = nullptr;
    for (DialogControl& control : dialog.controls) {
        const bool takes_pen = !control.has(control_flag::hidden | control_flag::disabled);
        if (takes_pen && rect_contains(control.rect, point)) topmost = &control;
    }
    return topmost;
}

struct Notice {
    DialogEvent event = DialogEvent::none;
    uint16_t id = 0;
};

Notice capture(Point pen) {
    DialogControl* control = dialog_control_at(pen);
    if (!control) return {};
    dialog.captured = control->id;
    const auto down = handlers_of(*control).down;
    return {down ? down(*control, pen - top_left(control->rect)) : DialogEvent::none, control->id};
}

Notice track(DialogControl& control, Point pen, bool lifted) {
    const ControlHandlers& handlers = handlers_of(control);
    const bool inside = rect_contains(control.rect, pen);
    const DialogEvent of_move =
        handlers.move ? handlers.move(control, pen - top_left(control.rect), inside) : DialogEvent::none;
    if (lifted) dialog.captured.reset();
    const DialogEvent of_up = lifted && handlers.up ? handlers.up(control, inside) : DialogEvent::none;
    return {of_up != DialogEvent::none ? of_up : of_move, control.id};
}

Notice route_pen(Point pen, PenAction action) {
    const DeferredPaint deferred;
    if (dialog.captured) return track(*dialog_find_control(*dialog.captured), pen, action == PenAction::up);
    return action == PenAction::down ? capture(pen) : Notice{};
}

}  // namespace

const ControlHandlers& handlers_of(const DialogControl& control) {
    return *handler_table[static_cast<size_t>(control.type)];
}

int dialog_create(Size size, const char* title, DialogProc procedure) {
    if (overlay_open(OverlayMode::dialog) != 0) return 1;
    dialog = {};
    const DeferredPaint deferred;
    if (create_window(size, title) != 0) {
        overlay_close();
        return 1;
    }
    dialog.procedure = procedure ? procedure : default_procedure;
    dialog.procedure(DialogEvent::init, 0);
    dialog_invalidate_control(nullptr);
    return 0;
}

void dialog_destroy() {
    if (std::exchange(dialog.destroying, true)) return;
    if (dialog.procedure) dialog.procedure(DialogEvent::destroy, 0);
    if (dialog.window) overlay_release(*dialog.window);
    dialog = {};
}

void dialog_pointer(Point pen, PenAction action) {
    const auto [event, id] = route_pen(pen - dialog.window->place, action);
    if (event != DialogEvent::none) dialog.procedure(event, event == DialogEvent::close_request ? 0 : id);
}

int dialog_add_control(ControlType type, uint16_t id, uint16_t flags, const ControlArgument& argument,
                       const ControlPlace& place) {
    if (!dialog.window) return 1;
    if (flags & control_flag::new_group) ++dialog.radio_group;
    DialogControl control{
        .type = type,
        .id = id,
        .flags = flags,
        .page = dialog.page,
        .radio_group = dialog.radio_group,
        .rect = rect_on_window(place),
        .value = 0,
        .font = overlay.font,
        .label{},
        .data{},
    };
    resolve_alignment(control);
    if (static_cast<size_t>(control.type) >= handler_table.size()) return 1;
    const auto create = handlers_of(control).create;
    if (create && create(control, argument) != 0) return 1;
    dialog_invalidate_control(&recarray_append(dialog.controls, std::move(control)));
    return 0;
}

int dialog_add_controls(std::span<const DialogItemTemplate> templates) {
    const bool compact = ui_metrics().compact;
    int failed = 0;
    for (const DialogItemTemplate& item : templates) {
        failed |= dialog_add_control(item.type, item.id, item.flags | (compact ? item.compact_flags : 0), item.argument,
                                     compact ? item.compact_place : item.place);
    }
    return failed;
}

void dialog_set_page(uint16_t page) { dialog.page = page; }

void dialog_show_page(uint16_t page, bool hidden) {
    for (DialogControl& control : dialog.controls) {
        if (control.page == page) set_bits(control.flags, control_flag::hidden, hidden);
    }
    dialog_invalidate_control(nullptr);
}

DialogControl* dialog_find_control(uint16_t id) {
    return recarray_find(dialog.controls, [id](const DialogControl& control) { return control.id == id; });
}

void dialog_defer_paint(bool begin) {
    if (begin) {
        ++dialog.deferrals;
    } else if (dialog.deferrals > 0 && --dialog.deferrals == 0 && dialog.window) {
        paint_changed_controls();
    }
}

void dialog_invalidate_control(DialogControl* control) {
    if (control && control->has(control_flag::hidden)) return;
    const DeferredPaint deferred;
    bool on_top = false;
    for (DialogControl& other : dialog.controls) {
        on_top |= &other == control;
        if (!control || (on_top && rect_overlaps(other.rect, control->rect))) other.flags |= control_flag::needs_paint;
    }
}

}  // namespace ovx
