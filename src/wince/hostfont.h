// Glyphs of the host's fonts, for the menus and for the character generator's cache. The rest of the interface is in
// machine/host.h and ui/host.h.
#pragma once

#include "ui/host.h"

namespace ovx {

// Like hostfont_text_extent, with room for a last glyph that is wider than its advance.
int hostfont_text_extent_max(HostFont* font, const char* text, Size& extent);

}  // namespace ovx
