/*
 * Sizes the picture from the two controllers' SYNC parameters and blanks the layer lines they
 * leave unscanned, so the output can combine whole lines without checking ranges. The update
 * functions compare fresh values with `screen_geometry`, which `screen_init_geometry` first fills,
 * and tell the host display only when its size changes.
 */
#include "screen/layers.h"

#include <algorithm>
#include <utility>

#include "machine/devices/gdc.h"
#include "machine/host.h"
#include "screen/screen.h"

namespace ovx {
namespace {

constexpr int standard_height = 400;

// The controller with the longer back porch starts lower.
LineRange scanned_lines(const GdcSync& own, const GdcSync& other) {
    // Taking off the smaller porch keeps the unsigned difference from wrapping: porches of 33 and
    // 25 give tops of 8 and 0.
    const uint32_t top = own.vertical_back_porch() - std::min(own.vertical_back_porch(), other.vertical_back_porch());
    const uint32_t bottom = (top + own.active_lines()) * (gdc.monitor_flags & monitor_flag::khz15 ? 2 : 1);
    return {static_cast<int>(top), std::min(static_cast<int>(bottom), layer_height)};
}

void clear_around(Layer& layer, LineRange lines) {
    clear_lines(layer, {0, lines.top});
    clear_lines(layer, {lines.bottom, layer_height});
}

void clear_all_layers() {
    clear_lines(text_layer, {0, layer_height});
    // Must agree with the blank layer, since the output skips the text wherever a block has no
    // ink.
    text_ink = {};
    for (Layer& layer : graphics_layers) clear_lines(layer, {0, layer_height});
}

}  // namespace

void clear_lines(Layer& layer, LineRange lines) {
    for (int y = lines.top; y < lines.bottom; ++y) layer[y] = {};
}

void screen_mark_lines(uint32_t mark) { dirty_blocks[mark].fill(whole_line); }

void screen_mark_all_dirty() { screen_mark_lines(line_mark::forced); }

void screen_init_geometry() {
    screen_geometry = {.text = {0, standard_height},
                       .graphics = {0, standard_height},
                       .width = layer_width,
                       .height = standard_height};
    clear_all_layers();
    dirty_blocks = {};
    vram_dirty = {};
    screen_redraw_request = 0;

    // Later, only changes are told. A display left at its own height would have its keyboard drawn over.
    hostdisplay_set_height(standard_height);
}

void screen_clear_layers() {
    clear_all_layers();
    // Clearing a layer marks nothing by itself, so without this the old picture would stay on the
    // display.
    screen_mark_all_dirty();
    hostdisplay_request_keyboard_redraw();
}

bool screen_update_heights() {
    const LineRange text = scanned_lines(gdc.master.sync, gdc.slave.sync);
    const LineRange graphics = scanned_lines(gdc.slave.sync, gdc.master.sync);
    if (text == screen_geometry.text && graphics == screen_geometry.graphics) return false;
    screen_geometry.text = text;
    screen_geometry.graphics = graphics;

    // Rounds up to a multiple of 8, so 401 becomes 408; `layer_height` is itself a multiple, so
    // the result stays within it.
    const int height = (std::max(text.bottom, graphics.bottom) + 7) / 8 * 8;
    if (std::exchange(screen_geometry.height, height) != height) hostdisplay_set_height(height);

    // Lines that have just left the range still hold their old pixels.
    clear_around(text_layer, text);
    for (Layer& layer : graphics_layers) clear_around(layer, graphics);
    return true;
}

bool screen_update_text_width() {
    // Eight pixels to a word: 80 words fill the 640 of a layer line, and more are cut off there.
    const int width = std::min(8 * static_cast<int>(gdc.master.sync.active_words()), layer_width);
    if (std::exchange(screen_geometry.width, width) == width) return false;
    hostdisplay_set_width(width);
    return true;
}

}  // namespace ovx
