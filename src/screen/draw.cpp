// Chooses the output routine for what is shown, and runs it over the frame, in bands where the palette changed.
#include <algorithm>
#include <span>
#include <utility>

#include "common/bytes.h"
#include "machine/devices/gdc_palette.h"
#include "machine/host.h"
#include "machine/settings.h"
#include "screen/output.h"
#include "screen/palette.h"
#include "screen/screen.h"

namespace ovx {
namespace {

struct ShownLayers {
    bool text, graphics;
};

ShownLayers shown_layers() {
    const bool text = display.text_flags & layer_flag::shown;
    if (!(gdc.mode1 & mode1::display_on) || (!text && (gdc.mode1 & mode1::monochrome))) return {false, false};
    return {text, (display.graphics_flags & layer_flag::shown) != 0};
}

LineMode line_mode() {
    if (gdc.monitor_flags & monitor_flag::khz15) return LineMode::doubled;
    if (!(gdc.mode1 & mode1::lines200)) return LineMode::normal;
    return settings.skipline ? LineMode::lines200_dimmed : LineMode::lines200;
}

// The blocks of hidden layers stay for when they are shown: those of a layer not taken are read as none.
void take_blocks(ScreenDrawContext& context, ShownLayers shown) {
    static constexpr std::array<BlockSet, layer_height> none{};
    auto& forced = dirty_blocks[line_mark::forced];
    auto& text = shown.text ? dirty_blocks[line_mark::text] : none;
    auto& graphics = shown.graphics ? dirty_blocks[line_mark::graphics(display.display_bank)] : none;
    const BlockSet visible = blocks_before(context.width);
    for (int y = 0; y < layer_height; ++y) context.blocks[y] = (forced[y] | text[y] | graphics[y]) & visible;
    forced = {};
    if (shown.text) dirty_blocks[line_mark::text] = {};
    if (shown.graphics) dirty_blocks[line_mark::graphics(display.display_bank)] = {};
}

// Monochrome graphics take no colours from the palette.
bool has_palette_bands() { return gdc.analog_mode && !(gdc.mode1 & mode1::monochrome) && palette_log.is_recording(); }

// Replays the palette log against the beam, two lines at a time.
uint8_t screen_draw_raster_split(OutputRoutine routine, ScreenDrawContext& context, int lines) {
    AnalogPalette palette = palette_log.at_frame_start;
    std::span<const PaletteEvent> events = std::span(palette_log.events).first(palette_log.count);

    // The bands lie lower by two lines, a quarter of the front porch, and what the setting exceeds its neutral value.
    const int first_lines_left =
        lines + 2 + gdc.master.sync.p[5] / 4 + settings.raster_palette_timing - neutral_palette_timing;
    int band_top = 0;
    for (int y = 2; y < lines && !events.empty(); y += 2) {
        const int64_t clocks_left = int64_t{first_lines_left - (y - 2)} * gdc.timing.line_clocks;
        const auto is_due = [&] { return !events.empty() && events.front().clocks_left > clocks_left; };
        if (!is_due()) continue;

        palette_set_band(palette);
        routine(context, y);
        band_top = y;
        for (; is_due(); events = events.subspan(1)) bytes_of(palette)[events.front().index] = events.front().value;
    }
    palette_set_band(palette);
    routine(context, lines);

    // Every line drawn in colours that no longer hold is drawn again in the next frame.
    if (palette_log.has_untimed_change || !events.empty()) return redraw::all_lines;
    for (int y = 0; y < band_top; ++y) mark_blocks(line_mark::forced, y, whole_line);
    return band_top ? redraw::marked_lines : 0;
}

}  // namespace

uint8_t screen_draw(bool force) {
    if (force) screen_mark_all_dirty();
    const DisplayLock* lock = hostdisplay_lock();
    if (!lock) return 0;

    const ShownLayers shown = shown_layers();
    ScreenDrawContext context = {.layer = shown.graphics ? &graphics_layers[display.display_bank] : &text_layer,
                                 .pixels = lock->pixels,
                                 .x_step = lock->x_step,
                                 .y_step = lock->y_step,
                                 .width = std::clamp(lock->width, 0, layer_width),
                                 .line = 0,
                                 .blocks = {}};
    take_blocks(context, shown);

    // The display may be higher than the picture, and keep its keyboard in the rest.
    const LineMode mode = line_mode();
    const int lines = std::min(lock->height, screen_geometry.height) / (mode == LineMode::doubled ? 2 : 1);
    const OutputRoutine routine =
        screen_output_table(*lock)[static_cast<size_t>(mode)][shown.text + 2 * shown.graphics];

    uint8_t next_request = 0;
    if (has_palette_bands()) {
        next_request = screen_draw_raster_split(routine, context, lines);
    } else {
        routine(context, lines);
    }
    hostdisplay_unlock(lock);
    return next_request;
}

uint8_t screen_redraw_all() {
    hostdisplay_request_keyboard_redraw();
    palette_update(true);
    return screen_draw(true);
}

}  // namespace ovx
