// How the items look.
#include "ui/art.h"
#include "ui/decoration.h"
#include "ui/menu/menu_state.h"
#include "ui/surface/blit.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

constexpr int mark_margin = 3;

void draw_item_text(Surface& surface, const MenuItem& item, Point offset, UiColour colour) {
    surface_draw_text(surface, overlay.font, item.text.data(), rgb_of(colour), top_left(item.rect) + offset, item.rect);
}

// The shift moves the marks along with the text.
void menu_draw_item_marks(Surface& surface, const MenuItem& item, Point shift, UiColour colour) {
    const WidgetGlyphs& glyphs = widget_glyphs();
    const Rect row = moved(item.rect, shift);
    if (item.has(menu_flag::checked)) {
        surface_draw_rle_mask(surface, glyphs.menu_check, {row.left + mark_margin, row.top}, colour);
    }
    // Tests the submenu itself and not opens_submenu, so a greyed item keeps its arrow.
    if (!item.submenu.empty()) {
        // Placed from the right edge by the glyph's own width: with a row ending at 146 and an
        // arrow 8 wide, x is 146 - 3 - 8 = 135.
        const int x = row.right - mark_margin - glyphs.submenu_arrow.size.width;
        surface_draw_rle_mask(surface, glyphs.submenu_arrow, {x, row.top}, colour);
    }
}

void draw_separator(Surface& surface, const Rect& row) {
    // With regular metrics the dark line is 3 pixels into the 9 of the row and the light one
    // directly below it, which looks like a groove.
    const int y = row.top + ui_metrics().menu.separator_line_y;
    surface_hline(surface, row.left + 1, y, row.right - 1, UiColour::shadow);
    surface_hline(surface, row.left + 1, y + 1, row.right - 1, UiColour::highlight);
}

}  // namespace

void menu_draw_bar_item(Surface& surface, const MenuItem& item, ItemLook look) {
    // The title bar's kinds look the same whether selected or not, so what draw_bar painted stays.
    if (item.kind != MenuItemKind::ordinary) return;
    const bool selected = look != ItemLook::normal;
    // Both selected looks shift the text; only the frame tells hot from pressed.
    const Point offset = ui_metrics().menu.bar_item_text + pressed_shift(selected);

    // Painting the whole rect first removes the text and frame of the previous look, so an item
    // can be redrawn in place.
    surface_paint(surface, item.rect, UiColour::face);
    draw_in_text_colour(item.has(menu_flag::greyed),
                        [&](Point shift, UiColour colour) { draw_item_text(surface, item, offset + shift, colour); });
    if (selected) surface_frame(surface, item.rect, {UiColour::shadow, UiColour::highlight}, look == ItemLook::hot);
}

void menu_draw_popup_item(Surface& surface, const MenuItem& item, bool highlighted) {
    surface_paint(surface, item.rect, highlighted ? UiColour::selection : UiColour::face);
    if (item.has(menu_flag::separator)) return draw_separator(surface, item.rect);

    const auto draw = [&](Point shift, UiColour colour) {
        // Starting at row_text_x leaves the left of the row free for the check mark.
        draw_item_text(surface, item, Point{ui_metrics().menu.row_text_x, 1} + shift, colour);
        menu_draw_item_marks(surface, item, shift, colour);
    };
    const bool greyed = item.has(menu_flag::greyed);
    if (highlighted) {
        // On the selection colour the row is drawn once and unshifted, in a colour chosen here;
        // otherwise draw_in_text_colour supplies shift and colour.
        draw({}, greyed ? UiColour::greyed_text : UiColour::selected_text);
    } else {
        draw_in_text_colour(greyed, draw);
    }
}

// Changes only the level's surface and reports the area. The screen follows at the next
// overlay_flush, so several redraws can share one.
void menu_redraw_item(int level, int index, ItemLook look) {
    const MenuItem* item = menu_item_at(level, index);
    if (!item || item->rect.empty()) return;  // empty: it was hidden when the level opened
    Surface& surface = *menu.levels[level].surface;
    if (level == 0) {
        menu_draw_bar_item(surface, *item, look);
    } else {
        menu_draw_popup_item(surface, *item, look != ItemLook::normal);
    }
    overlay_invalidate(surface, item->rect);
}

void menu_compose(Surface& target, const Rect& rect) {
    // Goes from the bar upward, so that a popup covers what lies below it. Slots from menu.depth
    // on have no surface and must be left out.
    for (const MenuLevel& level : std::span(menu.levels).first(menu.depth)) {
        // The offset is zero because each surface carries its own place. The mark records which
        // pixels the menu covers.
        surface_draw_placed_mark(target, rect, *level.surface, {}, overlay_mask::covered);
    }
}

}  // namespace ovx
