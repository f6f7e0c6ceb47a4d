// The tree of items.
#include "ui/menu/menu.h"

#include <algorithm>
#include <iterator>

#include "common/sjis.h"
#include "ui/menu/menu_state.h"

namespace ovx {
namespace {

// The greyed entries also have id 0, so has_command refuses them on both counts.
constexpr MenuTemplate system_popup[] = {
    {"\x8C\xB3\x82\xCC\x83\x54\x83\x43\x83\x59\x82\xC9\x96\xDF\x82\xB7", 0, menu_flag::greyed},  // 元のサイズに戻す
    {"\x88\xDA\x93\xAE", 0, menu_flag::greyed},                                                  // 移動
    {"\x83\x54\x83\x43\x83\x59\x95\xCF\x8D\x58", 0, menu_flag::greyed},                          // サイズ変更
    {"\x8D\xC5\x8F\xAC\x89\xBB", menu_id_minimize},                                              // 最小化
    {"\x8D\xC5\x91\xE5\x89\xBB", 0, menu_flag::greyed},                                          // 最大化
    menu_separator,
    {"\x95\xC2\x82\xB6\x82\xE9", menu_id_close},  // 閉じる
};

// menu_create puts these ahead of the caller's items, so they have the indices 0 to 2 in the bar,
// and menu_hit_test finds them first where a button overlaps an item.
constexpr MenuTemplate title_bar_items[] = {
    {.children = system_popup, .kind = MenuItemKind::title_icon},
    {.id = menu_id_minimize, .kind = MenuItemKind::minimize_button},
    {.id = menu_id_close, .kind = MenuItemKind::close_button},
};

void copy_text(std::span<char> destination, const char* text) { sjis_copy(destination, text ? text : ""); }

// The pool holds the records and the lists only point to them, so a record has to stay where it is
// while the pool grows.
MenuItem& menu_alloc_item(const MenuTemplate& from) {
    MenuItem& item = recarray_append(menu.pool);
    item.id = from.id;
    item.flags = from.flags;
    item.kind = from.kind;
    copy_text(item.text, from.text);
    return item;
}

MenuList menu_build_list(std::span<const MenuTemplate> templates) {
    MenuList list;
    list.reserve(templates.size());
    for (const MenuTemplate& from : templates) {
        MenuItem& item = menu_alloc_item(from);
        // The reference is still used after the recursion has appended the children to the pool.
        // An item thus comes before its children there.
        item.submenu = menu_build_list(from.children);
        list.push_back(&item);
    }
    return list;
}

// Id 0 singles out nothing, because every item without a command has it, the title icon included.
MenuItem* find_item(uint16_t id) {
    return recarray_find(menu.pool, [id](const MenuItem& item) { return item.id == id; });
}

// An item that is on no open level, or had no room there, has nothing to redraw. One that has just
// been hidden is ignored by menu_redraw_item, so its old picture stays until the level is laid out
// again.
void show_change(const MenuItem& item) {
    for (int level = 0; level < menu.depth; ++level) {
        const MenuLevel& open = menu.levels[level];
        const auto found = std::ranges::find(open.items, &item);
        if (found == open.items.end()) continue;
        const int index = static_cast<int>(found - open.items.begin());
        menu_redraw_item(level, index, index == open.selection ? selected_look() : ItemLook::normal);
        overlay_flush(menu_compose);
    }
}

void menu_set_item_flags(uint16_t id, uint16_t value, uint16_t mask) {
    MenuItem* item = find_item(id);
    // Goes on only if a bit under the mask differs. With flags 0x0006, value 0 and mask 0x0004 the
    // masked difference is 0x0004, and the flags become 0x0002.
    if (!item || !((item->flags ^ value) & mask)) return;
    item->flags = (value & mask) | (item->flags & ~mask);
    show_change(*item);
}

}  // namespace

// Starts from an empty state, options included, so menu_set_options has to come after it.
void menu_create(std::span<const MenuTemplate> templates, MenuCallback callback, IconId icon, const char* title) {
    menu = {};
    menu.callback = callback;
    menu.title_icon = icon;
    copy_text(menu.title, title);
    menu.root = menu_build_list(title_bar_items);
    std::ranges::copy(menu_build_list(templates), std::back_inserter(menu.root));
}

void menu_destroy() {
    // Closing first passes each open surface to overlay_release. Only then may the pool go, since
    // the levels' spans lead to its items.
    menu_close();
    menu = {};
}

void menu_set_options(uint16_t options) { menu.options = options; }

int menu_open(Point pen) {
    // The layout measures with overlay.surface and overlay.font, so the overlay has to be open
    // before it starts.
    if (overlay_open(OverlayMode::menu) != 0 || menu_layout_bar() != 0) {
        overlay_close();
        return 1;
    }
    // Must be set before the context popup opens, which is placed by it.
    menu.pen = pen;
    menu.popup_open = menu_open_context_popup();
    overlay_flush(menu_compose);
    return 0;
}

void menu_close() { menu_close_levels(0); }

// A selection of no_item may be passed as it is: -1 fails the range check and gives null.
MenuItem* menu_item_at(int level, int index) {
    if (level < 0 || level >= menu.depth) return nullptr;
    const auto items = menu.levels[level].items;
    return index >= 0 && index < std::ssize(items) && items[index]->is_entry() ? items[index] : nullptr;
}

bool menu_item_state(ItemCommand command, uint16_t id, bool state) {
    const MenuItem* item = find_item(id);
    if (!item) return false;
    const auto exchange = [&](uint16_t flag, bool on) {
        const bool was_on = item->has(flag);
        menu_set_item_flags(id, on ? flag : 0, flag);
        return was_on;
    };
    switch (command) {
        case ItemCommand::set_hidden: return exchange(menu_flag::hidden, state);
        case ItemCommand::get_hidden: return item->has(menu_flag::hidden);
        // The flag is the opposite of the state, so argument and result are both inverted.
        // Disabling an enabled item sets greyed; exchange returns false, and the caller gets true.
        case ItemCommand::set_enabled: return !exchange(menu_flag::greyed, !state);
        case ItemCommand::get_enabled: return !item->has(menu_flag::greyed);
        case ItemCommand::set_checked: return exchange(menu_flag::checked, state);
        case ItemCommand::get_checked: return item->has(menu_flag::checked);
    }
    return false;
}

void menu_set_item_text(uint16_t id, const char* text) {
    MenuItem* item = find_item(id);
    if (!item) return;
    copy_text(item->text, text);
    show_change(*item);
}

}  // namespace ovx
