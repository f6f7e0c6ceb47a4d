// What the pen and the navigation keys do to the open menu.
#include "ui/menu/menu_state.h"

namespace ovx {
namespace {

constexpr int no_level = -1;

// Has three forms: no level when the pen is outside the menu, a level alone when it is on a
// border, a separator or other free space, and all three fields when it is on an item.
struct MenuHit {
    int level = no_level;
    int index = no_item;
    const MenuItem* item = nullptr;
};

MenuHit menu_hit_test(Point pen) {
    // Goes from the deepest level down, because a popup may cover parts of those below it. The
    // first surface under the pen settles the level, even if none of its items is hit.
    for (int level = menu.depth - 1; level >= 0; --level) {
        const MenuLevel& open = menu.levels[level];
        if (!rect_contains(surface_get_rect(*open.surface), pen)) continue;
        for (int index = 0; index < std::ssize(open.items); ++index) {
            const MenuItem* item = menu_item_at(level, index);
            // Item rects are relative to their surface. With a popup placed at 100, 40, a pen at
            // 110, 50 is tested as 10, 10.
            if (item && rect_contains(item->rect, pen - open.surface->place)) return {level, index, item};
        }
        return {level};
    }
    return {};
}

// Passing no_item just clears the selection, since menu_redraw_item ignores that index. popup_open
// has to be up to date before the call, as selected_look depends on it.
void select(int level, int index) {
    int& selection = menu.levels[level].selection;
    menu_redraw_item(level, selection, ItemLook::normal);
    selection = index;
    menu_redraw_item(level, selection, selected_look());
}

// Shows the submenu of the level's selection, if it has one, in place of whatever was open above the level.
void follow_selection(int level) {
    menu_close_levels(level + 1);
    const int index = menu.levels[level].selection;
    const MenuItem* item = menu_item_at(level, index);
    // A greyed item can be selected but does not open its submenu.
    if (item && item->opens_submenu()) menu_open_popup(level, index);
}

void open_selection(int level) {
    menu.popup_open = true;
    menu_redraw_item(level, menu.levels[level].selection, ItemLook::pressed);
    follow_selection(level);
}

// The command may open a dialog or destroy the menu, so this is the last thing that any input does.
void run_command(uint16_t id) {
    overlay_close();
    if (menu.callback) menu.callback(id);
}

// ---- The pen

void pen_on_item(const MenuHit& hit, PenAction action) {
    // While the pen stays on one item nothing is redrawn, and the popups above that item stay
    // open.
    if (hit.index != menu.levels[hit.level].selection) {
        select(hit.level, hit.index);
        if (menu.popup_open) follow_selection(hit.level);
    }
    if (action == PenAction::down && !menu.popup_open && hit.level == 0 && hit.item->opens_submenu()) open_selection(0);
}

void pen_beside_items(int level, PenAction action) {
    const int deepest = menu.depth - 1;
    if (action == PenAction::down && level == 0) {
        // Leaves the bar alone open, which menu_open_context_popup requires. The context popup
        // returns to where the menu was opened, because menu.pen is not changed here.
        menu_close_levels(1);
        menu_redraw_item(0, menu.levels[0].selection, ItemLook::normal);
        menu.popup_open = menu_open_context_popup();
    } else if (level != deepest) {
        // Also reached with no_level, when the pen has left the menu without being lifted. On free
        // space of the deepest level itself the selection is kept.
        select(deepest, no_item);
    }
}

// ---- The keys

enum Direction : int8_t { backward = -1, forward = 1 };

// Keys pass over the two title buttons, but can reach the title icon and a context item.
bool is_selectable(const MenuItem* item) {
    return item && !item->has(menu_flag::greyed) && item->kind != MenuItemKind::minimize_button &&
           item->kind != MenuItemKind::close_button;
}

void menu_move_selection(int level, Direction direction) {
    const MenuLevel& open = menu.levels[level];
    const int count = static_cast<int>(open.items.size());
    // Going backward without a selection starts from count, so that the last item comes first:
    // with 5 items, (5 - 1 + 5) % 5 is 4, where starting from -1 would give 3. Forward, -1 already
    // leads to 0.
    int index = open.selection == no_item && direction == backward ? count : open.selection;
    // One round at most, so a list with nothing selectable ends the loop and keeps its selection.
    for (int tried = 0; tried < count; ++tried) {
        index = (index + direction + count) % count;
        if (!is_selectable(menu_item_at(level, index))) continue;
        select(level, index);
        menu_close_levels(level + 1);
        if (level == 0 && menu.popup_open) follow_selection(0);
        return;
    }
}

// Returns the command that was chosen, or 0.
uint16_t menu_activate_selection(int level, bool choose) {
    const MenuItem* item = menu_item_at(level, menu.levels[level].selection);
    if (item && item->opens_submenu()) {
        open_selection(level);
    } else if (!choose) {
        // A direction key on an item that opens nothing moves along the bar, even from a deep
        // popup. Only the select key gets as far as a command.
        menu_move_selection(0, forward);
    } else if (item && item->has_command()) {
        return item->id;
    }
    return 0;
}

// Returns the command that was chosen, or 0.
uint16_t press(uint32_t key) {
    // Read once, so that the tests below all refer to the level that was deepest when the key was
    // pressed, even after one of them has opened or closed levels.
    const int level = menu.depth - 1;
    if (key == nav_key::select) return menu_activate_selection(level, true);
    if (key == (level == 0 ? nav_key::down : nav_key::right)) return menu_activate_selection(level, false);
    if (key == (level == 0 ? nav_key::right : nav_key::down)) menu_move_selection(level, forward);
    if (key == nav_key::up && level > 0) menu_move_selection(level, backward);
    if (key == nav_key::left && level <= 1) menu_move_selection(0, backward);
    // Leaves the levels below this one: at level 2 the depth becomes 2, and the parent popup is
    // the deepest again.
    if (key == nav_key::left && level > 1) menu_close_levels(level);
    return 0;
}

}  // namespace

void menu_pointer(Point pen, PenAction action) {
    const MenuHit hit = menu_hit_test(pen);
    if (action == PenAction::up) {
        // This return and the one after a command skip the flush, because the overlay has been
        // closed by then and the callback may have destroyed the menu.
        if (hit.level == no_level) return overlay_close();
        if (hit.item && hit.item->has_command() && !hit.item->has(menu_flag::ignores_pen_up)) {
            return run_command(hit.item->id);
        }
    }
    if (hit.item) {
        pen_on_item(hit, action);
    } else {
        pen_beside_items(hit.level, action);
    }
    overlay_flush(menu_compose);
}

void menu_keys(uint32_t nav_keys) {
    // Several keys may be set at once. They act in this order, each on the menu as the one before
    // left it, until one yields a command; select comes last and so applies to the item just
    // reached.
    for (const uint32_t key : {nav_key::up, nav_key::down, nav_key::left, nav_key::right, nav_key::select}) {
        if (!(nav_keys & key)) continue;
        if (const uint16_t id = press(key)) return run_command(id);
    }
    overlay_flush(menu_compose);
}

}  // namespace ovx
