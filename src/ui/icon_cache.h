// Icons as surfaces of any size, unpacked and resampled on demand. The eight made last are kept and shared.
#pragma once

#include <cstdint>

#include "common/owner.h"
#include "ui/surface/packed.h"

namespace ovx {

// Up to 15 can be registered.
enum class IconId : uint16_t { none, error, question, warning, information, folder, parent_folder, document, program };

void iconcache_release(const Surface* icon);
using Icon = Owner<const Surface, iconcache_release>;

// Registers all icons but the program's.
void iconcache_init();

// Every icon must have been released.
void iconcache_term();

void iconcache_register(IconId id, const IconSource* source);

// Null when nothing is registered under the id, or the icon cannot be made.
Icon iconcache_get(IconId id, Size size, int bits_per_pixel);

// Blends an icon or any other picture by its alpha plane, or copies it when it has none.
void surface_draw_icon(Surface& surface, const Surface& icon, Point at, const Rect& clip);

}  // namespace ovx
