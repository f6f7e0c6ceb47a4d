// The built-in glyphs and icons. They are drawn in assets/ui/, from which the build makes their definitions.
#pragma once

#include <array>

#include "ui/screen_profile.h"
#include "ui/surface/packed.h"

namespace ovx {

// An image whose face is dimmed while its control is disabled or held.
struct DimmableImage {
    RleImage normal, dimmed;

    const RleImage& operator()(bool dim) const { return dim ? dimmed : normal; }
};

// The plain `RleImage`s are masks.
struct WidgetGlyphs {
    RleImage minimize, close;
    RleImage menu_check, submenu_arrow;
    RleImage scroll_up, scroll_down;
    RleImage check_mark;
    RleImage radio_dot;
    DimmableImage radio_button;
};

extern const WidgetGlyphs regular_glyphs;
extern const WidgetGlyphs compact_glyphs;

inline const WidgetGlyphs& widget_glyphs() { return ui_metrics().compact ? compact_glyphs : regular_glyphs; }

struct SliderThumb {
    DimmableImage horizontal, vertical;
};

struct SliderThumbShapes {
    SliderThumb pointing_down, block, pointing_up;
};

extern const SliderThumbShapes small_thumbs;
extern const SliderThumbShapes medium_thumbs;
extern const SliderThumbShapes large_thumbs;

struct BuiltinIcons {
    IconSource error, question, warning, information, folder, parent_folder, document, program;
};

extern const BuiltinIcons builtin_icons;

}  // namespace ovx
