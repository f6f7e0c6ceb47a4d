// One tree of items, built from templates and shown in the overlay as a bar with cascading popups.
#pragma once

#include <cstdint>
#include <span>

#include "ui/icon_cache.h"
#include "ui/overlay.h"

namespace ovx {

namespace menu_flag {
inline constexpr uint16_t hidden = 0x0001;
inline constexpr uint16_t greyed = 0x0002;
inline constexpr uint16_t checked = 0x0004;
inline constexpr uint16_t separator = 0x0008;
inline constexpr uint16_t ignores_pen_up = 0x2000;
}  // namespace menu_flag

enum class MenuItemKind : uint8_t {
    ordinary,
    context,  // has no place in the bar: its submenu opens at the pen
    title_icon,
    minimize_button,
    close_button,
};

struct MenuTemplate {
    const char* text = nullptr;
    uint16_t id = 0;  // 0: no command
    uint16_t flags = 0;
    std::span<const MenuTemplate> children{};
    MenuItemKind kind = MenuItemKind::ordinary;
};

inline constexpr MenuTemplate menu_separator{.flags = menu_flag::separator};

constexpr MenuTemplate submenu(const char* text, std::span<const MenuTemplate> children, uint16_t flags = 0) {
    return {.text = text, .flags = flags, .children = children};
}

// The commands of the title bar, which every menu has.
inline constexpr uint16_t menu_id_minimize = 32766;
inline constexpr uint16_t menu_id_close = 32767;

namespace menu_option {
inline constexpr uint16_t bar_at_bottom = 0x0001;
}  // namespace menu_option

// Runs after the overlay has closed.
using MenuCallback = void (*)(uint16_t id);

void menu_create(std::span<const MenuTemplate> templates, MenuCallback callback, IconId icon, const char* title);
void menu_destroy();
void menu_set_options(uint16_t options);

// 0 on success.
int menu_open(Point pen);

// These three are the overlay's: others call its procedures.
void menu_close();
void menu_pointer(Point pen, PenAction action);
void menu_keys(uint32_t nav_keys);

// ---- Items by id. Of several with one id the first is meant. A change shows at once, but moves nothing.

enum class ItemCommand : uint8_t { set_hidden, get_hidden, set_enabled, get_enabled, set_checked, get_checked };

// Returns the state as it was before; false when no item has the id.
bool menu_item_state(ItemCommand command, uint16_t id, bool state = false);
void menu_set_item_text(uint16_t id, const char* text);

}  // namespace ovx
