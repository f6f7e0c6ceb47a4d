// The palette registers of the graphics screen (ports A8h-AEh), and a log of when in the frame the analog ones were
// changed, from which the renderer draws the screen in bands.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "machine/devices/gdc.h"

namespace ovx {

// Indexes into an entry of the analog palette.
namespace component {
inline constexpr uint32_t blue = 0;
inline constexpr uint32_t green = 1;
inline constexpr uint32_t red = 2;
}  // namespace component

inline constexpr DigitalPalette identity_palette = {0x04, 0x15, 0x26, 0x37};

struct PaletteEvent {
    int32_t clocks_left;  // until the end of the display period
    uint16_t index;       // entry x 4 + component
    uint8_t value;
    uint8_t spare;
};

struct PaletteEventLog {
    static constexpr int32_t off = -1;

    std::array<uint16_t, 2> spare;
    AnalogPalette at_frame_start;
    uint32_t has_untimed_change;  // one that is not among the events, as it was made during blanking or by BASIC
    int32_t count;                // or `off`
    std::array<PaletteEvent, 1024> events;

    // A full log may have missed changes.
    bool is_recording() const { return static_cast<uint32_t>(count) < events.size(); }
};
static_assert(sizeof(PaletteEventLog) == 8268);

inline bool is_valid(const PaletteEventLog& log) {
    return log.count >= PaletteEventLog::off && log.count <= std::ssize(log.events) &&
           std::ranges::all_of(log.events, [](const PaletteEvent& e) { return e.index < sizeof(AnalogPalette); });
}

inline PaletteEventLog palette_log;

// A register (0-3) with its two colours, or one colour (0-7).
void gdc_set_digital_palette(uint32_t index, uint8_t value);
void gdc_set_digital_palette_nibble(uint32_t colour, uint8_t value);

void gdc_set_analog_palette(uint32_t entry, uint32_t which_component, uint8_t value);

// Each word is 0GRBh.
void gdc_load_analog_palette(std::span<const uint16_t, 16> words);

// The palettes that BASIC starts with.
void gdc_default_palettes();

// Opens the log when the frame is drawn with raster palettes.
void palette_begin_frame();

}  // namespace ovx
