// The slider: a thumb in a groove. The code is that of a horizontal one; a vertical one is its transpose.
#include <algorithm>
#include <cstdlib>

#include "ui/dialog/dialog_state.h"
#include "ui/surface/frames.h"

namespace ovx {
namespace {

constexpr int taps_from_end_to_end = 16;

// Each of these two turns the control's coordinates into a horizontal slider's, and back.
Point oriented(const DialogControl& control, Point p) {
    return control.has(control_flag::slider_vertical) ? Point{p.y, p.x} : p;
}

Size oriented(const DialogControl& control, Size s) {
    return control.has(control_flag::slider_vertical) ? Size{s.height, s.width} : s;
}

struct Track {
    explicit Track(const DialogControl& control) {
        const Slider& slider = std::get<Slider>(control.data);
        thumb = oriented(control, slider.thumb->normal.size);
        length = oriented(control, size_of(control.rect)).width;
        travel = length - thumb.width;
        first = slider.range.first;
        steps = std::abs(slider.range.last - first);
        direction = slider.range.last < first ? -1 : 1;
    }

    int position_of(int value) const { return steps ? travel * std::abs(value - first) / steps : 0; }

    int value_at(int position) const {
        if (travel <= 0) return first;
        return first + direction * ((steps * std::clamp(position, 0, travel) + travel / 2) / travel);
    }

    Size thumb;
    int length, travel;
    int first, steps, direction;
};

// The largest that has room.
const DimmableImage& choose_thumb(const DialogControl& control) {
    const int room = oriented(control, size_of(control.rect)).height;
    const auto fits = [room](const SliderThumbShapes& set) { return set.block.horizontal.normal.size.height <= room; };
    const SliderThumbShapes& shapes = fits(large_thumbs)    ? large_thumbs
                                      : fits(medium_thumbs) ? medium_thumbs
                                                            : small_thumbs;

    const SliderThumb* thumb = &shapes.pointing_down;
    if (control.has(control_flag::thumb_pointing_up)) thumb = &shapes.pointing_up;
    if (control.has(control_flag::thumb_block)) thumb = &shapes.block;
    return control.has(control_flag::slider_vertical) ? thumb->vertical : thumb->horizontal;
}

int within(SliderRange range, int value) {
    return std::clamp<int>(value, std::min(range.first, range.last), std::max(range.first, range.last));
}

int slider_create(DialogControl& control, const ControlArgument& argument) {
    const auto range = argument_as<SliderRange>(argument);
    control.data = Slider{range, &choose_thumb(control), false, 0};
    control.value = range.first == range.last ? 0 : within(range, 0);
    return 0;
}

void slider_paint(Surface& window, const DialogControl& control) {
    constexpr int groove_width = 2 * frame_width;
    const Slider& slider = std::get<Slider>(control.data);
    const Track track(control);
    const Point corner = top_left(control.rect);

    // The groove runs through the thumb's body, away from its point.
    const int shift = control.has(control_flag::thumb_block) ? 1 : control.has(control_flag::thumb_pointing_up) ? 2 : 0;
    const Point groove{0, (track.thumb.height - groove_width) / 2 + shift};
    surface_paint(window, control.rect, UiColour::face);
    surface_frame3d(window,
                    rect_at(corner + oriented(control, groove), oriented(control, Size{track.length, groove_width})),
                    frame_style::sunken);

    const RleImage& thumb = (*slider.thumb)(slider.dragged || !dlgctl_is_enabled(control));
    surface_draw_rle_image(window, thumb, corner + oriented(control, Point{track.position_of(control.value), 0}));
}

void slider_set_value(DialogControl& control, int value) {
    const Track track(control);
    if (track.steps == 0) return;
    const int old_position = track.position_of(control.value);
    control.value = within(std::get<Slider>(control.data).range, value);
    if (track.position_of(control.value) != old_position) dialog_invalidate_control(&control);
}

void set_dragged(DialogControl& control, bool dragged) {
    std::get<Slider>(control.data).dragged = dragged;
    dialog_invalidate_control(&control);
}

DialogEvent slider_down(DialogControl& control, Point pen) {
    const Track track(control);
    const int offset = oriented(control, pen).x - track.position_of(control.value);
    if (offset >= -1 && offset <= track.thumb.width) {
        std::get<Slider>(control.data).grab = offset;
        set_dragged(control, true);
        return DialogEvent::none;
    }
    const int step = std::max(track.steps / taps_from_end_to_end, 1) * track.direction;
    slider_set_value(control, control.value + (offset < 0 ? -step : step));
    return DialogEvent::command;
}

DialogEvent slider_move(DialogControl& control, Point pen, bool) {
    const Slider& slider = std::get<Slider>(control.data);
    const Track track(control);
    if (!slider.dragged || track.steps == 0) return DialogEvent::none;
    slider_set_value(control, track.value_at(oriented(control, pen).x - slider.grab));
    return DialogEvent::command;
}

DialogEvent slider_up(DialogControl& control, bool) {
    set_dragged(control, false);
    return DialogEvent::none;
}

}  // namespace

const ControlHandlers slider_handlers{
    .create = slider_create,
    .paint = slider_paint,
    .set_value = slider_set_value,
    .down = slider_down,
    .move = slider_move,
    .up = slider_up,
};

}  // namespace ovx
