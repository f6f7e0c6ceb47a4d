// The controls of a dialog: their types, their templates, their records, and the commands of `dialog_send`.
#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "machine/host.h"
#include "ui/art.h"
#include "ui/icon_cache.h"

namespace ovx {

enum class ControlType : uint8_t {
    caption,  // the window itself, under everything else
    close_box,
    button,
    list_box,
    slider,
    tab_strip,
    radio,
    check_box,
    group,
    value_box,
    text,
    icon,
    image,
    line,
    box,

    // Only in templates: `text` with an alignment.
    left_text,
    centre_text,
    right_text,
};

namespace control_flag {
inline constexpr uint16_t hidden = 0x0001;
inline constexpr uint16_t disabled = 0x0002;
inline constexpr uint16_t needs_paint = 0x1000;
inline constexpr uint16_t new_group = 0x4000;  // of radio buttons

// Each type reads these two bits in its own way.
inline constexpr uint16_t style = 0x0030;
inline constexpr uint16_t text_centred = 0x0010;
inline constexpr uint16_t text_right = 0x0020;
inline constexpr uint16_t line_vertical = 0x0010;
inline constexpr uint16_t thumb_block = 0x0010;
inline constexpr uint16_t thumb_pointing_up = 0x0020;

inline constexpr uint16_t slider_vertical = 0x0040;
}  // namespace control_flag

// Either end may be the greater.
struct SliderRange {
    int16_t first, last;
};

// An image stays its caller's.
using ControlArgument = std::variant<std::monostate, const char*, SliderRange, IconId, const Surface*>;

// From the top-left corner of the area below the caption.
struct ControlPlace {
    int x, y, width, height;
};

struct DialogItemTemplate {
    ControlType type;
    uint16_t id;
    uint16_t flags;
    ControlArgument argument;
    ControlPlace place, compact_place;
    uint16_t compact_flags = 0;  // added to `flags`
};

// The text and icon of a control, a row or a tab.
struct DialogLabel {
    std::array<char, 96> text;
    Icon icon;
};

struct Caption {
    ScopedSurface title_bar;
    bool dragged;
    Point grab;
};

enum class ListPart : uint8_t { none, rows, selected_row, up_arrow, down_arrow, page_up, thumb, page_down };

struct ListBox {
    std::vector<DialogLabel> rows;
    int first_row;
    ListPart held;  // by the pen
    bool arrow_pressed;
    int thumb_grab;
};

struct Slider {
    SliderRange range;
    const DimmableImage* thumb;
    bool dragged;
    int grab;
};

struct TabStrip {
    std::vector<DialogLabel> tabs;
};

inline constexpr int no_selection = -1;

struct DialogControl {
    ControlType type;
    uint16_t id;
    uint16_t flags;
    uint16_t page;
    uint16_t radio_group;
    Rect rect;  // on the window
    int value;  // pressed, set, the slider's value, or the selected row or tab
    HostFont* font;
    DialogLabel label;
    std::variant<std::monostate, Caption, ListBox, Slider, TabStrip, const Surface*> data;

    bool has(uint16_t flag) const { return flags & flag; }
};

// ---- Commands. Each leaves alone the types that it has no meaning for; those that set something return what it was.

bool dlgctl_set_hidden(DialogControl& control, bool hidden);
bool dlgctl_set_enabled(DialogControl& control, bool enabled);
int dlgctl_set_value(DialogControl& control, int value);
const Surface* dlgctl_set_image(DialogControl& control, const Surface* image);

// For buttons, radio buttons, check boxes, value boxes and texts.
void dlgctl_set_text(DialogControl& control, const char* text);
void dlgctl_set_icon(DialogControl& control, IconId icon);

// For texts.
Rect dlgctl_set_rect(DialogControl& control, const Rect& rect);

// For list boxes, tab strips and texts.
HostFont* dlgctl_set_font(DialogControl& control, HostFont* font);
HostFont* dlgctl_get_font(const DialogControl& control);

// A row of a list box, or a tab.
void dlgctl_add_item(DialogControl& control, const char* text);

void dlgctl_clear_list(DialogControl& control);
void dlgctl_set_list_item(DialogControl& control, int row, IconId icon, const char* text);
int dlgctl_scroll_list(DialogControl& control, int first_row);

inline bool dlgctl_is_hidden(const DialogControl& control) { return control.has(control_flag::hidden); }
inline bool dlgctl_is_enabled(const DialogControl& control) { return !control.has(control_flag::disabled); }
inline int dlgctl_get_value(const DialogControl& control) { return control.value; }
inline Rect dlgctl_get_rect(const DialogControl& control) { return control.rect; }

}  // namespace ovx
