/*
 * Stores digital and analog palette writes and tells the display when a visible bit has changed.
 * While a frame is being recorded, analog changes are also logged with their distance from the
 * frame's end, on top of a copy of the palette made by `palette_begin_frame`. Changes that can't
 * be placed in the frame only set `has_untimed_change`.
 */
#include "machine/devices/gdc_palette.h"

#include <utility>

#include "cpu/state.h"
#include "machine/event.h"
#include "machine/frame.h"
#include "machine/settings.h"

namespace ovx {
namespace {

constexpr uint8_t digital_colour_bits = 0x77;
constexpr uint8_t analog_level_bits = 0x0F;

void log_change(uint32_t index, uint8_t value) {
    if (!palette_log.is_recording()) return;
    if (gdc.vsync) {
        palette_log.has_untimed_change = 1;
        return;
    }
    // Counts down to the frame event, so a larger value lies earlier in the frame.
    const int32_t clocks_left = event_queue[EventId::frame].clock - cpu.elapsed_clocks();
    palette_log.events[palette_log.count++] = {clocks_left, static_cast<uint16_t>(index), value, 0};
}

}  // namespace

void gdc_set_digital_palette(uint32_t index, uint8_t value) {
    // Bits 3 and 7 are stored too, but a change in them alone raises nothing.
    if ((std::exchange(gdc.digital_palette[index], value) ^ value) & digital_colour_bits) display.palette_changed = 1;
}

void gdc_set_digital_palette_nibble(uint32_t colour, uint8_t value) {
    const uint32_t index = colour % 4;
    const uint8_t both = gdc.digital_palette[index];
    // Colours 4-7 sit in the low nibble, 0-3 in the high one. With 0x21 in byte 2, a value of 5
    // gives 0x25 for colour 6 and 0x51 for colour 2.
    gdc_set_digital_palette(index, low_byte(colour & 4 ? (both & 0xF0) | (value & 0x0F) : (both & 0x0F) | value << 4));
}

void gdc_set_analog_palette(uint32_t entry, uint32_t which_component, uint8_t value) {
    if (!((std::exchange(gdc.analog_palette[entry][which_component], value) ^ value) & analog_level_bits)) return;
    display.palette_changed = 1;
    log_change(entry * 4 + which_component, value);
}

void gdc_load_analog_palette(std::span<const uint16_t, 16> words) {
    for (uint32_t entry = 0; entry < words.size(); ++entry) {
        // 0x0F80 sets green to 15, red to 8 and blue to 0.
        gdc_set_analog_palette(entry, component::green, words[entry] >> 8 & analog_level_bits);
        gdc_set_analog_palette(entry, component::red, words[entry] >> 4 & analog_level_bits);
        gdc_set_analog_palette(entry, component::blue, words[entry] & analog_level_bits);
    }
}

void gdc_default_palettes() {
    gdc.digital_palette = identity_palette;
    for (uint32_t entry = 0; entry < gdc.analog_palette.size(); ++entry) {
        const auto level = [entry](uint32_t bit) -> uint8_t { return entry & bit ? (entry < 8 ? 15 : 10) : 0; };
        // Entry 5 becomes {15, 15, 0, 0} and entry 13 {10, 10, 0, 0}. Entry 8 would come out black
        // like entry 0, so it is set apart below.
        gdc.analog_palette[entry] = {level(1), level(4), level(2), 0};
    }
    gdc.analog_palette[8] = {7, 7, 7, 0};
    display.palette_changed = 1;

    // Bands would show this frame in the old colours, so the next must be drawn whole.
    if (palette_log.is_recording()) palette_log.has_untimed_change = 1;
}

void palette_begin_frame() {
    palette_log.spare = {};
    if (!frame_draw || !settings.raster_palette) {
        // `count` doubles as the switch that turns recording off.
        palette_log.count = PaletteEventLog::off;
        return;
    }
    palette_log.count = 0;
    palette_log.at_frame_start = gdc.analog_palette;
    palette_log.has_untimed_change = 0;
}

}  // namespace ovx
