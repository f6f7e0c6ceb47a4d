// The menu's items and open levels, shared by the files of this folder. Level 0 is the bar; the others are popups.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "common/recarray.h"
#include "ui/menu/menu.h"

namespace ovx {

struct MenuItem;
using MenuList = std::vector<MenuItem*>;

struct MenuItem {
    uint16_t id;
    uint16_t flags;
    MenuItemKind kind;
    Rect rect;  // on its level's surface
    std::array<char, 32> text;
    MenuList submenu;

    bool has(uint16_t flag) const { return flags & flag; }
    bool is_entry() const { return !has(menu_flag::hidden | menu_flag::separator); }
    bool opens_submenu() const { return !has(menu_flag::greyed) && !submenu.empty(); }
    bool has_command() const { return !has(menu_flag::greyed) && id != 0; }
};

inline constexpr int no_item = -1;

struct MenuLevel {
    ScopedSurface surface;
    std::span<MenuItem* const> items;  // as many of its list as had room
    int selection = no_item;
};

struct MenuState {
    static constexpr int max_depth = 8;

    RecordArray<MenuItem> pool;
    MenuList root;
    MenuCallback callback;
    IconId title_icon;
    std::array<char, 128> title;
    uint16_t options;

    std::array<MenuLevel, max_depth> levels;
    int depth;        // the number of open levels
    bool popup_open;  // from then on, submenus open as the pen passes over them
    Point pen;        // where the menu was opened
};

inline MenuState menu;

// Null for a hidden item, a separator, and whatever is not on an open level.
MenuItem* menu_item_at(int level, int index);

// ---- Opening and closing levels. The first two give 0 on success.

int menu_layout_bar();
int menu_open_popup(int level, int index);
bool menu_open_context_popup();

// Leaves `depth` levels open.
void menu_close_levels(int depth);

// ---- Painting

// In a popup, the last two look alike.
enum class ItemLook : uint8_t { normal, pressed, hot };

inline ItemLook selected_look() { return menu.popup_open ? ItemLook::pressed : ItemLook::hot; }

void menu_draw_bar_item(Surface& surface, const MenuItem& item, ItemLook look);
void menu_draw_popup_item(Surface& surface, const MenuItem& item, bool highlighted);
void menu_redraw_item(int level, int index, ItemLook look);
void menu_compose(Surface& target, const Rect& rect);

}  // namespace ovx
