/*
 * Turns packed icon sources into surfaces of a wanted size and depth, and shares the results by
 * counting their uses. iconcache_get looks through the slots first; otherwise it unpacks, resizes
 * and offers the new surface to keep. A surface that got a slot belongs to the cache and outlives
 * its last user, while one that got none belongs to the returned Icon and is destroyed on release.
 * iconcache_init has to precede iconcache_register, since it replaces all sources.
 */
#include "ui/icon_cache.h"

#include <algorithm>
#include <array>

#include "ui/art.h"
#include "ui/surface/blit.h"

namespace ovx {
namespace {

constexpr int source_depth = 24;

struct IconCacheSlot {
    IconId id;
    uint32_t uses;  // every row of a list is one
    Surface* surface;
};

std::array<const IconSource*, 16> sources;  // by id; none under 0
std::array<IconCacheSlot, 8> slots;         // the newest first

bool is_icon(IconId id) { return id != IconId::none && static_cast<size_t>(id) < sources.size(); }

ScopedSurface make_icon(IconId id, Size size, int bits_per_pixel) {
    const IconSource* source = sources[static_cast<size_t>(id)];
    const ScopedSurface unpacked = source ? surface_create_from_icon(*source, source_depth) : nullptr;
    return unpacked ? surface_create_resized(*unpacked, size, bits_per_pixel) : nullptr;
}

// Replaces the oldest icon that nobody uses, if there is one.
void keep(IconId id, Surface* surface) {
    // Empty slots lie behind the filled ones and have no uses, so they are taken first. With only
    // slot 5 unused, slots 0 to 4 move to 1 to 5, slots 6 and 7 stay, and the new icon goes to 0.
    const auto unused = std::ranges::find(slots.rbegin(), slots.rend(), 0U, &IconCacheSlot::uses);
    if (unused == slots.rend()) return;
    surface_destroy(unused->surface);
    std::shift_right(slots.begin(), unused.base(), 1);
    slots.front() = {id, 1, surface};
}

}  // namespace

void iconcache_init() {
    const BuiltinIcons& icons = builtin_icons;
    sources = {nullptr,       &icons.error,         &icons.question, &icons.warning, &icons.information,
               &icons.folder, &icons.parent_folder, &icons.document};
    iconcache_term();
}

void iconcache_term() {
    for (const IconCacheSlot& slot : slots) surface_destroy(slot.surface);
    slots = {};
}

void iconcache_register(IconId id, const IconSource* source) {
    if (is_icon(id)) sources[static_cast<size_t>(id)] = source;
}

Icon iconcache_get(IconId id, Size size, int bits_per_pixel) {
    if (!is_icon(id)) return nullptr;
    for (IconCacheSlot& slot : slots) {
        // The id is compared first: an empty slot has IconId::none, which is_icon has refused, so
        // its null surface is not touched. A hit leaves the order alone.
        if (slot.id == id && size_of(slot.surface->bounds()) == size &&
            slot.surface->bits_per_pixel == bits_per_pixel) {
            ++slot.uses;
            return Icon(slot.surface);
        }
    }
    Surface* surface = make_icon(id, size, bits_per_pixel).release();
    if (surface) keep(id, surface);
    return Icon(surface);
}

void iconcache_release(const Surface* icon) {
    const auto slot = std::ranges::find(slots, icon, &IconCacheSlot::surface);
    if (slot == slots.end()) {
        surface_destroy(const_cast<Surface*>(icon));
    } else if (slot->uses > 0) {
        --slot->uses;
    }
}

void surface_draw_icon(Surface& surface, const Surface& icon, Point at, const Rect& clip) {
    const auto draw = icon.alpha ? surface_draw_placed_transparent : surface_draw_placed;
    draw(surface, clip, icon, at - icon.place);
}

}  // namespace ovx
