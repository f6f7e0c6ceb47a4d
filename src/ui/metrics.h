// The sizes of menus and dialogs, in pixels: a regular set, and a compact one for 320 x 240 screens.
#pragma once

#include <array>

#include "ui/geometry.h"

namespace ovx {

struct MenuMetrics {
    bool bar_at_bottom;
    bool reapplies_dpad_mode;  // whenever the menu opens on a landscape screen
    int title_height;
    Size title_button;
    int title_button_rise;  // above the title
    int bar_item_height;
    Point bar_item_text;  // its x is also the margin on the right
    int row_height;
    int row_text_x;
    int row_margins;  // what a popup is wider than its widest text
    int separator_height;
    int separator_line_y;
    std::array<const char*, 4> layout_names;
};

struct ControlMetrics {
    int caption_height;
    int close_box_size;
    int icon_gap;  // between an icon and its text
    int scroll_bar_width;
    int radio_label_x;
    int check_box_size;
    int check_label_x;
    Point group_gap;  // where a group frame's line is broken for the label
    int tab_reserve;  // what the row of tabs is higher than its text
    int tab_margins;  // what a tab is wider than its text
    int tab_drop;     // what an unselected tab is lower than the selected one
    Point tab_text;   // in the selected tab
};

struct MessageBoxMetrics {
    int line_limit, line_limit_with_icon;
    int line_bytes;
    Size margins;     // around the text, with the row of buttons
    int icon_column;  // what an icon adds to the width and moves the text to the right
    int icon_text_height;
    Rect icon;
    Point text;
    Size button;
    int button_gap;
    int button_row_margin;
    int button_rise;  // from the bottom
};

struct UiMetrics {
    bool compact;  // selects the second place of each control in a dialog's templates
    int font_size;
    int title_icon_size;
    MenuMetrics menu;
    ControlMetrics controls;
    MessageBoxMetrics message_box;
};

inline constexpr UiMetrics regular_metrics{
    .compact = false,
    .font_size = 16,
    .title_icon_size = 28,
    .menu{
        .bar_at_bottom = true,
        .reapplies_dpad_mode = false,
        .title_height = 30,
        .title_button{80, 36},
        .title_button_rise = 3,
        .bar_item_height = 22,
        .bar_item_text{6, 2},
        .row_height = 28,
        .row_text_x = 23,
        .row_margins = 48,
        .separator_height = 9,
        .separator_line_y = 3,
        .layout_names{
            "640x480  0\x81\x4B",                   // 0゜
            "640x480 180\x81\x4B\x94\xBD\x93\x5D",  // 180゜反転
            "320x240 ",
            "480x480 90\x81\x4B\x8F\x63",  // 90゜縦
        },
    },
    .controls{
        .caption_height = 18,
        .close_box_size = 16,
        .icon_gap = 2,
        .scroll_bar_width = 16,
        .radio_label_x = 17,
        .check_box_size = 13,
        .check_label_x = 18,
        .group_gap{7, 6},
        .tab_reserve = 7,
        .tab_margins = 12,
        .tab_drop = 2,
        .tab_text{8, 3},
    },
    .message_box{
        .line_limit = 582,
        .line_limit_with_icon = 532,
        .line_bytes = 95,  // what a control's label holds
        .margins{18, 56},
        .icon_column = 50,
        .icon_text_height = 32,
        .icon{8, 11, 44, 47},
        .text{13, 11},
        .button{88, 21},
        .button_gap = 7,
        .button_row_margin = 19,
        .button_rise = 31,
    },
};

inline constexpr UiMetrics compact_metrics{
    .compact = true,
    .font_size = 10,
    .title_icon_size = 20,
    .menu{
        .bar_at_bottom = false,
        .reapplies_dpad_mode = true,
        .title_height = 16,
        .title_button{48, 20},
        .title_button_rise = 2,
        .bar_item_height = 12,
        .bar_item_text{3, 0},
        .row_height = 12,
        .row_text_x = 11,
        .row_margins = 28,
        .separator_height = 6,
        .separator_line_y = 2,
        .layout_names{
            "320x240  0\x81\x4B",                   // 0゜
            "320x240 180\x81\x4B\x94\xBD\x93\x5D",  // 180゜反転
            "320x240 ",
            "240x320 90\x81\x4B\x8F\x63",  // 90゜縦
        },
    },
    .controls{
        .caption_height = 14,
        .close_box_size = 12,
        .icon_gap = 1,
        .scroll_bar_width = 10,
        .radio_label_x = 12,
        .check_box_size = 10,
        .check_label_x = 12,
        .group_gap{6, 5},
        .tab_reserve = 4,
        .tab_margins = 10,
        .tab_drop = 1,
        .tab_text{7, 2},
    },
    .message_box{
        .line_limit = 280,
        .line_limit_with_icon = 256,
        .line_bytes = 63,
        .margins{8, 27},
        .icon_column = 24,
        .icon_text_height = 16,
        .icon{3, 3, 19, 19},
        .text{4, 3},
        .button{24, 12},
        .button_gap = 4,
        .button_row_margin = 4,
        .button_rise = 16,
    },
};

}  // namespace ovx
