// Where the bar, the popups and their items go.
#include <algorithm>

#include "ui/decoration.h"
#include "ui/menu/menu_state.h"
#include "ui/screen_profile.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

constexpr int bar_border = window_border + 1;  // of a bar with items
constexpr int title_button_margin = 2;

// Valid only while the overlay is open.
Size screen_size() { return size_of(overlay.surface->bounds()); }
int text_width(const MenuItem& item) { return text_extent(overlay.font, item.text.data()).width; }

// Hidden items do not match, so bar_has and the search for a context item disregard them.
auto is_entry_of(MenuItemKind kind) {
    return [kind](const MenuItem* item) { return item->is_entry() && item->kind == kind; };
}

bool bar_has(MenuItemKind kind) { return std::ranges::any_of(menu.root, is_entry_of(kind)); }

// The span points into menu.root or an item's submenu, so that list must not change while the
// level is open. Levels below this one have to be open already.
void open_level(int level, ScopedSurface surface, std::span<MenuItem* const> items) {
    menu_close_levels(level);
    // Has to come before the move, which leaves the pointer null.
    overlay_invalidate(*surface);
    // The selection is not given and so starts as no_item.
    menu.levels[level] = {std::move(surface), items};
    menu.depth = level + 1;
}

// ---- The bar

// Counted from the right.
Rect title_button_rect(const Rect& title, int position) {
    const MenuMetrics& m = ui_metrics().menu;
    // With a right edge of 638 and the regular button width of 80, position 0 starts at 638 - 82 =
    // 556 and position 1 at 638 - 164 = 474.
    const int left = title.right - (position + 1) * (m.title_button.width + title_button_margin);
    return rect_at({left, title.top - m.title_button_rise}, m.title_button);
}

// Returns the items that have room.
std::span<MenuItem* const> place_bar_items(const Rect& title) {
    const MenuMetrics& m = ui_metrics().menu;
    Point next{bar_border, title.bottom + 1};
    size_t count = 0;
    for (MenuItem* item : menu.root) {
        // An item that gets no place keeps this empty rect, by which menu_redraw_item knows to
        // leave it alone.
        item->rect = {};
        // Hidden items and separators are treated like context items: they take no room but are
        // still counted, so an index in the bar is also the index in menu.root.
        switch (item->is_entry() ? item->kind : MenuItemKind::context) {
            case MenuItemKind::context: break;
            case MenuItemKind::title_icon:
                if (menu.title_icon != IconId::none) item->rect = title_icon_rect(title);
                break;
            case MenuItemKind::minimize_button:
                // Moves to the right edge when the close button is hidden.
                item->rect = title_button_rect(title, bar_has(MenuItemKind::close_button) ? 1 : 0);
                break;
            case MenuItemKind::close_button: item->rect = title_button_rect(title, 0); break;
            case MenuItemKind::ordinary:
                item->rect = rect_at(next, {text_width(*item) + 2 * m.bar_item_text.x, m.bar_item_height});
                next.x = item->rect.right;
                break;
        }
        // next.x is already the right edge of the item just placed. If that reaches the border,
        // the item and all that follow it are left out.
        if (next.x >= screen_size().width - bar_border) break;
        ++count;
    }
    return std::span(menu.root).first(count);
}

void draw_bar(Surface& bar, const Rect& title, std::span<MenuItem* const> items) {
    surface_draw_title_bar(bar, title, menu.title_icon, menu.title.data());

    // The buttons reach a little way into the row of items. They come first in the list, so an item that runs under
    // one is drawn over it.
    for (const MenuItem* item : items) {
        if (!item->is_entry()) continue;
        if (item->kind == MenuItemKind::minimize_button) surface_draw_minimize_button(bar, item->rect, false);
        if (item->kind == MenuItemKind::close_button) surface_draw_close_button(bar, item->rect, false);
        // Has an effect for ordinary items only; the other kinds return at once.
        menu_draw_bar_item(bar, *item, ItemLook::normal);
    }
}

// ---- Popups

struct PopupLayout {
    std::span<MenuItem* const> items;  // that have room
    Size size;
};

PopupLayout place_rows(const MenuList& list) {
    const MenuMetrics& m = ui_metrics().menu;
    int top = window_border;
    int widest = 0;
    size_t count = 0;
    for (MenuItem* item : list) {
        int height = item->has(menu_flag::separator) ? m.separator_height : m.row_height;
        // A hidden row stays in the list with no height, so that the indices still match the
        // submenu's and its rect counts as empty.
        if (item->has(menu_flag::hidden)) height = 0;
        // The first row that would push the lower border off the screen ends the popup; there is
        // no scrolling. Rows left out do not count towards the width either.
        if (top + height + window_border > screen_size().height) break;
        if (item->is_entry()) widest = std::max(widest, text_width(*item));
        // The right edge is provisional, because the width is known only after the widest text has
        // been found. The loop at the end sets it.
        item->rect = {window_border, top, window_border, top + height};
        top += height;
        ++count;
    }
    // With regular metrics, a widest text of 100 gives a width of 148. Three rows and a separator
    // take 3 * 28 + 9 = 93, to which the upper and lower borders are added.
    const PopupLayout layout{std::span(list).first(count),
                             {std::min(widest + m.row_margins, screen_size().width), top + window_border}};
    for (MenuItem* item : layout.items) item->rect.right = layout.size.width - window_border;
    return layout;
}

// Each side gives way to the opposite one only when the popup has room there and not here.
Point beside(const MenuItem& item, int level, Size popup) {
    const Surface& parent = *menu.levels[level].surface;
    // A context item has no rect to go by. Its popup starts at the pen, but no higher than the
    // bar's height from the top of the screen.
    if (item.kind == MenuItemKind::context) return {menu.pen.x, std::max(menu.pen.y, parent.height)};

    const Rect anchor = moved(item.rect, parent.place);
    const Size screen = screen_size();
    if (level == 0) {
        // On a screen 480 high, a popup of 100 opens above an item that spans 450 to 472: 472 is
        // past 380 and 450 leaves enough room, so the top is 350.
        const bool above = anchor.bottom >= screen.height - popup.height && anchor.top >= popup.height;
        return {anchor.left, above ? anchor.top - popup.height : anchor.bottom};
    }
    // On a screen 640 wide, a popup of 150 goes left of a row that spans 400 to 520, since 520 is
    // past 490; it starts at 250.
    const bool leftward = anchor.right >= screen.width - popup.width && anchor.left >= popup.width;
    const bool upward = anchor.top > screen.height - popup.height && anchor.bottom >= popup.height;
    return {leftward ? anchor.left - popup.width : anchor.right, upward ? anchor.bottom - popup.height : anchor.top};
}

}  // namespace

int menu_layout_bar() {
    const MenuMetrics& m = ui_metrics().menu;
    const Size screen = screen_size();
    const bool has_items = bar_has(MenuItemKind::ordinary);
    const int border = has_items ? bar_border : window_border;
    const Rect title{border, border, screen.width - border, border + m.title_height};
    // With items and regular metrics this is 30 + 1 + 22 = 53 and two borders; without items, 30
    // and two thinner borders.
    const int height = title.bottom + (has_items ? 1 + m.bar_item_height : 0) + border;

    ScopedSurface bar = surface_create_window({screen.width, height}, overlay.surface->bits_per_pixel);
    if (!bar) return 1;
    // The item rects are relative to the bar, so only its place changes. A bar higher than the
    // screen starts at 0.
    if (menu.options & menu_option::bar_at_bottom) bar->place.y = std::max(screen.height - height, 0);
    const auto items = place_bar_items(title);
    draw_bar(*bar, title, items);
    open_level(0, std::move(bar), items);
    return 0;
}

int menu_open_popup(int level, int index) {
    const MenuItem* item = menu_item_at(level, index);
    // Levels 0 to 7 exist, so an item on level 7 opens nothing. Greyed items are not refused here;
    // follow_selection and open_selection are reached with that already checked, or check it
    // themselves.
    if (!item || item->submenu.empty() || level + 1 >= MenuState::max_depth) return 1;

    const auto [rows, size] = place_rows(item->submenu);
    ScopedSurface popup = surface_create_window(size, overlay.surface->bits_per_pixel);
    if (!popup) return 1;
    const Point wanted = beside(*item, level, size);
    // beside may pick a spot where the popup does not fit on either side, so it is pushed back
    // from the right and lower edges. The place has to be final before open_level invalidates the
    // surface.
    popup->place = {std::min(wanted.x, screen_size().width - size.width),
                    std::min(wanted.y, screen_size().height - size.height)};
    for (const MenuItem* row : rows) {
        if (!row->has(menu_flag::hidden)) menu_draw_popup_item(*popup, *row, false);
    }
    open_level(level + 1, std::move(popup), rows);
    return 0;
}

bool menu_open_context_popup() {
    // Works only with the bar alone open.
    if (menu.depth != 1) return false;
    MenuLevel& bar = menu.levels[0];
    const auto found = std::ranges::find_if(bar.items, is_entry_of(MenuItemKind::context));
    if (found == bar.items.end()) return false;
    // The context item becomes the bar's selection although it is not visible, so that moving to
    // another item replaces its popup like any other.
    bar.selection = static_cast<int>(found - bar.items.begin());
    menu_open_popup(0, bar.selection);
    // Tells that there is a context item, not that its popup could be made.
    return true;
}

// Closes from the top down. From depth 3, an argument of 1 releases level 2, then level 1; an
// argument at or above the current depth does nothing.
void menu_close_levels(int depth) {
    while (menu.depth > depth) {
        MenuLevel& level = menu.levels[--menu.depth];
        // The overlay needs the surface while it still exists; the assignment after it destroys
        // the surface and resets the selection.
        overlay_release(*level.surface);
        level = {};
    }
}

}  // namespace ovx
