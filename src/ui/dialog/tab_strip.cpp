// The tab strip: a row of tabs on the frame of a page. Its value is the selected tab.
#include "ui/dialog/dialog_state.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

// The selected tab stands out by this much on either side.
constexpr int overhang = 2;

// std::get throws when the control holds another type of data, so tab_strip_create must have run
// before anything here asks for the tabs.
const std::vector<DialogLabel>& tabs_of(const DialogControl& control) { return std::get<TabStrip>(control.data).tabs; }

// The tab row takes up the height above this line and the page's frame starts on it. Painting and
// hit testing both take it from here, so the tabs keep meeting the frame.
int page_top(const DialogControl& control) {
    return control.rect.top + text_line_height(control.font) + ui_metrics().controls.tab_reserve;
}

// A tab's share of the row.
Rect share_of(const DialogControl& control, int tab) {
    // The right edge starts at the control's left, so the first pass of the loop puts tab 0 there.
    // With the control at 7 and tabs 40 and 34 wide including margins, tab 0 gets 7 to 47 and tab
    // 1 gets 47 to 81. `tab` must be an existing index.
    Rect share{0, control.rect.top, control.rect.left, page_top(control)};
    for (const DialogLabel& label : std::span(tabs_of(control)).first(tab + 1)) {
        share.left = share.right;
        share.right += text_extent(control.font, label.text.data()).width + ui_metrics().controls.tab_margins;
    }
    return share;
}

// Like a button's frame with rounded top corners and no bottom.
void draw_outline(Surface& window, const Rect& tab) {
    const auto [left, top, right, bottom] = tab;
    surface_vline(window, left, top + 2, bottom, UiColour::highlight);
    surface_vline(window, left + 1, top + 1, top + 2, UiColour::highlight);
    surface_vline(window, left + 1, top + 2, bottom, UiColour::light);
    surface_hline(window, left + 2, top, right - 2, UiColour::highlight);
    surface_hline(window, left + 2, top + 1, right - 2, UiColour::light);
    surface_vline(window, right - 2, top + 1, top + 2, UiColour::dark_shadow);
    surface_vline(window, right - 2, top + 2, bottom, UiColour::shadow);
    surface_vline(window, right - 1, top + 2, bottom, UiColour::dark_shadow);
}

void draw_tab(Surface& window, const DialogControl& control, int tab) {
    const ControlMetrics& m = ui_metrics().controls;
    const Rect share = share_of(control, tab);
    // A share of 7 to 47 is drawn at 9 to 49 when unselected and at 7 to 51 when selected, which
    // is the overhang on both sides.
    Rect outline = moved(share, {overhang, 0});
    if (tab == control.value) {
        // It covers its neighbours' edges, and opens into the page.
        outline = {share.left, share.top, share.right + 2 * overhang, share.bottom + frame_width};
        surface_paint(window, outline, UiColour::face);
    } else {
        outline.top += m.tab_drop;
    }
    draw_outline(window, outline);
    // The left edge of tab 0 runs on into the page's own left edge. Further along the row, its
    // lowest pixel would stand inside the opening, so it is painted over.
    if (tab == control.value && tab != 0) {
        surface_vline(window, outline.left, outline.bottom - 1, outline.bottom, UiColour::face);
    }
    surface_draw_text(window, control.font, tabs_of(control)[tab].text.data(), rgb_of(UiColour::text),
                      Point{share.left, outline.top} + m.tab_text, control.rect);
}

int tab_strip_create(DialogControl& control, const ControlArgument&) {
    control.data = TabStrip{};
    control.value = no_selection;
    return 0;
}

void tab_strip_paint(Surface& window, const DialogControl& control) {
    const Rect& rect = control.rect;
    const int count = static_cast<int>(tabs_of(control).size());
    surface_paint(window, rect, UiColour::face);
    surface_frame3d(window, {rect.left, page_top(control), rect.right, rect.bottom}, frame_style::button);
    for (int tab = 0; tab < count; ++tab) {
        // The selected tab overlaps its neighbours and is therefore left for last.
        if (tab != control.value) draw_tab(window, control, tab);
    }
    // The range check also covers a strip with nothing selected, which would otherwise index
    // outside the tabs.
    if (control.value >= 0 && control.value < count) draw_tab(window, control, control.value);
}

DialogEvent tab_strip_down(DialogControl& control, Point pen) {
    for (int tab = 0; tab < std::ssize(tabs_of(control)); ++tab) {
        Rect target = share_of(control, tab);
        target.left += 2 * overhang;  // where the previous tab may reach
        // The pen is relative to the control's corner, while the shares are in the coordinates of
        // control.rect.
        if (rect_contains(target, pen + top_left(control.rect))) {
            // The value is stored before the event is returned, so whoever handles the command
            // already reads the new tab.
            dlgctl_store_value(control, tab);
            return DialogEvent::command;
        }
    }
    return DialogEvent::none;
}

}  // namespace

const ControlHandlers tab_strip_handlers{
    .create = tab_strip_create,
    .paint = tab_strip_paint,
    .set_value = dlgctl_store_value,
    .down = tab_strip_down,
};

}  // namespace ovx
