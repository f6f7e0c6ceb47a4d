// The controls that are pressed or dragged as a whole: caption, close box, push button, radio button and check box.
#include "ui/decoration.h"
#include "ui/dialog/dialog_state.h"
#include "ui/surface/blit.h"
#include "ui/surface/frames.h"

namespace ovx {
namespace {

// ---- Caption

int caption_create(DialogControl& control, const ControlArgument& title) {
    // The bar leaves the border free on both sides: a window 200 wide gets a bar of 194.
    const Size size{control.rect.width() - 2 * window_border, ui_metrics().controls.caption_height};
    ScopedSurface bar = surface_create(size, Alpha::without, dialog.window->bits_per_pixel);
    // A result other than 0 reports the failure. `control.data` then holds no `Caption` yet, so
    // the other caption handlers, which take one for granted, must not run.
    if (!bar) return 1;
    bar->place = {window_border, window_border};
    // The title is drawn this once, in the bar's own coordinates, and painting only copies the
    // result. A later change of title would need the bar drawn anew.
    surface_draw_title_bar(*bar, bar->bounds(), IconId::none, argument_as<const char*>(title));
    control.data = Caption{std::move(bar), false, {}};
    return 0;
}

// The caption's control is the whole window, so this also lays the ground for the other controls
// and has to be painted before them.
void caption_paint(Surface& window, const DialogControl& control) {
    surface_draw_window(window);
    surface_draw_placed(window, whole_surface, *std::get<Caption>(control.data).title_bar);
}

DialogEvent caption_down(DialogControl& control, Point pen) {
    Caption& caption = std::get<Caption>(control.data);
    // A pen that comes down elsewhere on the window's ground also arrives here, but only the title
    // bar starts a drag. The flag is set afresh at each press, so nothing needs to clear it when
    // the pen is lifted.
    caption.dragged = rect_contains(surface_get_rect(*caption.title_bar), pen);
    caption.grab = pen;
    return DialogEvent::none;
}

DialogEvent caption_move(DialogControl& control, Point pen, bool) {
    const Caption& caption = std::get<Caption>(control.data);
    // The grab point stays fixed during a drag, because pen positions count from the window, which
    // moves along. Grabbed at (10, 5) and now at (14, 5), the window moves 4 to the right, and the
    // same pen is at (10, 5) again. An unmoved pen therefore costs no repainting.
    if (caption.dragged && pen != caption.grab) {
        Surface& window = *dialog.window;
        // The window is released while it still has its old place and invalidated once it has the
        // new one, so both calls must stay on their own side of the assignment.
        overlay_release(window);
        window.place = window.place + pen - caption.grab;
        overlay_invalidate(window);
    }
    return DialogEvent::none;
}

// ---- Close box and push button

DialogEvent press_while_inside(DialogControl& control, Point, bool inside) {
    // The value doubles as the pressed look: sliding off the control raises it and sliding back
    // presses it again. Storing an unchanged value repaints nothing, so this may run for every
    // movement of the pen.
    dlgctl_store_value(control, inside);
    return DialogEvent::none;
}

DialogEvent press(DialogControl& control, Point pen) { return press_while_inside(control, pen, true); }

void close_box_paint(Surface& window, const DialogControl& control) {
    surface_draw_close_button(window, control.rect, control.value);
}

DialogEvent close_box_up(DialogControl&, bool inside) {
    // Letting go outside is the way to back out of a press.
    return inside ? DialogEvent::close_request : DialogEvent::none;
}

void button_paint(Surface& window, const DialogControl& control) {
    const bool pressed = control.value;
    surface_draw_panel(window, control.rect, UiColour::button_face,
                       pressed ? frame_style::pressed_button : frame_style::button);
    // The icon and the text are centred as one block, which then moves with the pressed face.
    const Point at = centred(label_extent(control), control.rect) + pressed_shift(pressed);
    dlgctl_draw_label(window, control, at, control.rect);
}

DialogEvent button_up(DialogControl& control, bool inside) {
    // The button comes up again wherever the pen is lifted, so its value is 1 only during a press.
    dlgctl_store_value(control, false);
    return inside ? DialogEvent::command : DialogEvent::none;
}

// ---- Radio button and check box

UiColour mark_colour(const DialogControl& control) {
    return dlgctl_is_enabled(control) ? UiColour::text : UiColour::greyed_text;
}

void paint_ground_and_label(Surface& window, const DialogControl& control, int label_x) {
    // Filling the whole rectangle first wipes the old mark and label, so the callers draw their
    // box or button after this.
    surface_paint(window, control.rect, UiColour::face);
    dlgctl_draw_label(window, control, top_left(control.rect) + Point{label_x, 0}, control.rect);
}

// The control's rectangle may go on far beyond its label.
DialogEvent set_when_on_label(DialogControl& control, Point pen, int label_x, int value) {
    // `pen.x` counts from the control's left edge, and the glyph before the label counts as part
    // of it. With a label at 16 that is 40 wide, 55 still hits and 56 does not.
    if (pen.x >= label_x + label_extent(control).width) return DialogEvent::none;
    // Going through the type's own handler lets a radio button clear its group. The command is
    // reported even if the value was already set.
    dlgctl_set_value(control, value);
    return DialogEvent::command;
}

void radio_paint(Surface& window, const DialogControl& control) {
    const WidgetGlyphs& glyphs = widget_glyphs();
    const Point corner = top_left(control.rect);
    paint_ground_and_label(window, control, ui_metrics().controls.radio_label_x);
    // The button and its dot are drawn at the same corner, so the dot's mask has to carry its own
    // offset within the button. The dot comes second, or the button would cover it.
    surface_draw_rle_image(window, glyphs.radio_button(!dlgctl_is_enabled(control)), corner);
    if (control.value) surface_draw_rle_mask(window, glyphs.radio_dot, corner, mark_colour(control));
}

void radio_set_value(DialogControl& control, int value) {
    // The group is found by searching the whole dialog, as controls hold no links to each other.
    // Setting 0 leaves the rivals alone, so a group can end up with none chosen. Choosing another
    // button repaints just the one that goes out and the one that comes on.
    for (DialogControl& other : dialog.controls) {
        const bool rival = other.type == ControlType::radio && other.radio_group == control.radio_group;
        if (value && rival && &other != &control) dlgctl_store_value(other, 0);
    }
    dlgctl_store_value(control, value);
}

DialogEvent radio_down(DialogControl& control, Point pen) {
    return set_when_on_label(control, pen, ui_metrics().controls.radio_label_x, 1);
}

void check_box_paint(Surface& window, const DialogControl& control) {
    const ControlMetrics& m = ui_metrics().controls;
    const Rect box = rect_at(top_left(control.rect), {m.check_box_size, m.check_box_size});
    paint_ground_and_label(window, control, m.check_label_x);
    surface_draw_panel(window, box, dlgctl_is_enabled(control) ? UiColour::highlight : UiColour::face,
                       frame_style::sunken);
    if (control.value) {
        // The mark's mask starts inside the sunken frame, unlike the radio dot, which starts at
        // the control's corner.
        const Point inside = top_left(shrunk(box, frame_width));
        surface_draw_rle_mask(window, widget_glyphs().check_mark, inside, mark_colour(control));
    }
}

DialogEvent check_box_down(DialogControl& control, Point pen) {
    // Any value other than 0 counts as checked and turns to 0; 0 turns to 1.
    return set_when_on_label(control, pen, ui_metrics().controls.check_label_x, !control.value);
}

}  // namespace

// Handlers left out of these tables are null. Without `set_value`, as here, `dlgctl_set_value`
// changes nothing.
const ControlHandlers caption_handlers{
    .create = caption_create,
    .paint = caption_paint,
    .down = caption_down,
    .move = caption_move,
};

const ControlHandlers close_box_handlers{
    .paint = close_box_paint,
    .down = press,
    .move = press_while_inside,
    .up = close_box_up,
};

const ControlHandlers button_handlers{
    .create = create_with_label,
    .paint = button_paint,
    .down = press,
    .move = press_while_inside,
    .up = button_up,
};

// With neither `move` nor `up`, the choice is made as soon as the pen comes down and cannot be
// backed out of by sliding away.
const ControlHandlers radio_handlers{
    .create = create_with_label,
    .paint = radio_paint,
    .set_value = radio_set_value,
    .down = radio_down,
};

// A check box has no rivals to clear, so plain storing is enough.
const ControlHandlers check_box_handlers{
    .create = create_with_label,
    .paint = check_box_paint,
    .set_value = dlgctl_store_value,
    .down = check_box_down,
};

}  // namespace ovx
