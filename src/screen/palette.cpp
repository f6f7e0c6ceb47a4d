/*
 * Turns the palette registers and the display settings into the RGB565 entries of `host_palette`,
 * which the output looks up by layer byte. `palette_update` chooses between digital and analog
 * registers and between full colour and the LCD gradient, and the chosen setter writes the normal
 * and dimmed entries of a graphics colour together. The setters read tables which the init
 * functions fill, so those must run first. The background entry is copied from entries already
 * written, so it comes last.
 */
#include "screen/palette.h"

#include <algorithm>
#include <span>
#include <utility>

#include "machine/devices/gdc_palette.h"
#include "machine/host.h"
#include "machine/settings.h"
#include "screen/layers.h"

namespace ovx {
namespace {

// Colours are 00RRGGBBh until they go into the host palette.
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) { return red << 16 | green << 8 | blue; }

// The eight digital colours, in which bit 0 is blue, bit 1 red and bit 2 green.
using DigitalColours = std::array<uint32_t, 8>;
constexpr uint32_t digital_green = 4;

constexpr DigitalColours digital_colours(uint32_t level) {
    DigitalColours colours{};
    // Each component is 0 or 1 in a byte of its own, so one multiplication scales all three; a
    // level above FFh would carry into the next component. Colour 6 gives 010100h, and at level
    // FFh that is FFFF00h.
    for (uint32_t c = 0; c < colours.size(); ++c) colours[c] = rgb(c >> 1 & 1, c >> 2 & 1, c & 1) * level;
    return colours;
}

// The sixteen levels of an analog component.
using AnalogLevels = std::array<uint8_t, 16>;

constexpr AnalogLevels analog_levels(uint32_t brightest) {
    AnalogLevels levels{};
    // Multiplying by 17 stretches 0-15 to 0-255 before scaling: with `brightest` at 128, level 8
    // becomes 136 * 128 / 255 = 68.
    for (uint32_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(17 * i * brightest / 255);
    return levels;
}

constexpr DigitalColours DigitalRgb = digital_colours(0xFF);
constexpr AnalogLevels Level4to8 = analog_levels(0xFF);
DigitalColours DigitalRgbDim;
AnalogLevels Level4to8Dim;

std::array<uint32_t, 15> LcdGradient;

// The step of the gradient for each analog colour, which is indexed as GRBh.
std::array<uint8_t, 4096> LcdLevel;

// Even steps between two colours.
void palette_make_gradient(std::span<uint32_t> colours, uint32_t from, uint32_t to) {
    // A single colour would make `last` zero, and the mix divides by it.
    if (colours.size() < 2) return;
    const auto last = static_cast<uint32_t>(colours.size() - 1);
    for (uint32_t i = 0; i <= last; ++i) {
        const auto mix = [&](int shift) {
            return (low_byte(from >> shift) * (last - i) + low_byte(to >> shift) * i) / last;
        };
        colours[i] = rgb(mix(16), mix(8), mix(0));
    }
}

bool is_lcd() { return settings.lcd_mode & lcd_mode::on; }

DigitalColours lcd_colours() {
    DigitalColours colours;
    // Every second step, so that colour 7 lands on step 14, the last of the gradient.
    for (uint32_t c = 0; c < colours.size(); ++c) colours[c] = LcdGradient[2 * c];
    return colours;
}

uint32_t level_of(const AnalogPalette::value_type& entry, uint32_t which) { return entry[which] & 0x0F; }

uint32_t digital_colour(const DigitalPalette& registers, uint32_t index) {
    // Each register holds two colours, the one for indexes 0-3 in its high half: index 2 reads
    // bits 4-6 of register 2, and index 6 reads bits 0-2 of it.
    return registers[index % 4] >> (index & 4 ? 0 : 4) & 7;
}

void set_graphics_colour(uint32_t index, uint32_t normal, uint32_t dimmed) {
    host_palette[palette_index::layers + index] = hostdisplay_rgb_to_565(normal);
    host_palette[palette_index::dimmed + index] = hostdisplay_rgb_to_565(dimmed);
}

// The fourth plane makes no difference.
void set_digital(const DigitalPalette& registers, const DigitalColours& normal, const DigitalColours& dimmed) {
    for (uint32_t index = 0; index < 16; ++index) {
        const uint32_t colour = digital_colour(registers, index);
        set_graphics_colour(index, normal[colour], dimmed[colour]);
    }
}

void palette_set_digital(const DigitalPalette& registers) { set_digital(registers, DigitalRgb, DigitalRgbDim); }

void palette_set_digital_lcd(const DigitalPalette& registers) {
    const DigitalColours colours = lcd_colours();
    // The LCD has no darker set, so the brightness of dimmed lines has no effect on it.
    set_digital(registers, colours, colours);
}

void palette_set_analog(const AnalogPalette& registers) {
    for (uint32_t index = 0; index < registers.size(); ++index) {
        const auto colour = [&entry = registers[index]](const AnalogLevels& levels) {
            return rgb(levels[level_of(entry, component::red)], levels[level_of(entry, component::green)],
                       levels[level_of(entry, component::blue)]);
        };
        set_graphics_colour(index, colour(Level4to8), colour(Level4to8Dim));
    }
}

void palette_set_analog_lcd(const AnalogPalette& registers) {
    for (uint32_t index = 0; index < registers.size(); ++index) {
        const auto& entry = registers[index];
        // The order must match the one in which `palette_build_lcd_levels` takes the index apart.
        const uint32_t grb = level_of(entry, component::green) << 8 | level_of(entry, component::red) << 4 |
                             level_of(entry, component::blue);
        set_graphics_colour(index, LcdGradient[LcdLevel[grb]], LcdGradient[LcdLevel[grb]]);
    }
}

// Text hides whatever graphics colour lies under it.
void set_text(const DigitalColours& colours) {
    for (uint32_t c = 0; c < colours.size(); ++c) {
        const uint16_t colour = hostdisplay_rgb_to_565(colours[c]);
        // Entry 0 of this group is left for `set_background`.
        host_palette[palette_index::odd_text + 1 + c] = colour;
        // A text byte has its colour plus one in the high half and may be ORed with any of 16
        // graphics values, so all 16 entries get the text colour.
        std::fill_n(&host_palette[palette_index::black_text + 16 * c], 16, colour);
    }
}

void palette_set_text() { set_text(DigitalRgb); }
void palette_set_text_lcd() { set_text(lcd_colours()); }

// A monochrome monitor is fed from the green signal.
void palette_set_mono_flags() {
    MonoFlags flags;
    for (uint32_t index = 0; index < flags.size(); ++index) {
        const bool lit = gdc.analog_mode ? level_of(gdc.analog_palette[index], component::green) >= 8
                                         : digital_colour(gdc.digital_palette, index) & digital_green;
        flags[index] = lit ? 0xFF : 0;
    }
    // The old flags are compared with the new ones, so the graphics are rebuilt only on a real
    // change. `screen_update` updates the palette before it builds the graphics, and so sees this
    // request in the same frame.
    if (std::exchange(mono_flags, flags) != flags) display.graphics_flags |= layer_flag::rebuild_all;
}

// The colour of an odd line where it has neither text nor graphics.
void set_background() {
    host_palette[palette_index::odd_text] =
        host_palette[settings.skipline ? palette_index::dimmed : palette_index::black_text];
}

}  // namespace

void palette_init() {
    // The limit keeps the scaled components within a byte.
    const uint32_t level = std::min<uint32_t>(settings.skipline_brightness, 0xFF);
    DigitalRgbDim = digital_colours(level);
    Level4to8Dim = analog_levels(level);
}

void palette_init_lcd() {
    palette_make_gradient(LcdGradient, settings.lcd_background, settings.lcd_foreground);
    // Reversing the finished steps swaps the roles of the two colours without touching `LcdLevel`,
    // which holds only step numbers.
    if (settings.lcd_mode & lcd_mode::reversed) std::ranges::reverse(LcdGradient);
}

void palette_build_lcd_levels() {
    // By green, red and blue, each of them dark, middling or bright.
    constexpr uint8_t steps[3][3][3] = {
        {{0, 1, 2}, {3, 5, 2}, {4, 4, 6}},
        {{7, 9, 2}, {11, 13, 2}, {4, 4, 6}},
        {{8, 8, 10}, {8, 8, 10}, {12, 12, 14}},
    };
    // Levels 0-3 give 0, 4-10 give 1 and 11-15 give 2. The remainder drops the higher components,
    // so the shifted index needs no mask: F08h gives 2, 0 and 1, which is step 8.
    const auto third = [](uint32_t level) { return (level % 16 >= 4) + (level % 16 >= 11); };
    for (uint32_t grb = 0; grb < LcdLevel.size(); ++grb) {
        LcdLevel[grb] = steps[third(grb >> 8)][third(grb >> 4)][third(grb)];
    }
}

void palette_set_band(const AnalogPalette& registers) {
    (is_lcd() ? palette_set_analog_lcd : palette_set_analog)(registers);
    // Needed for each band, since with `skipline` the background follows graphics colour 0, which
    // may just have changed.
    set_background();
}

void palette_update(bool with_text) {
    // Text comes first because `set_background` may copy text colour 0.
    if (with_text) (is_lcd() ? palette_set_text_lcd : palette_set_text)();

    const bool monochrome = gdc.mode1 & mode1::monochrome;
    if (monochrome) palette_set_mono_flags();
    if (gdc.analog_mode && !monochrome) {
        palette_set_band(gdc.analog_palette);
    } else {
        // In monochrome mode the graphics layer holds text colours.
        (is_lcd() ? palette_set_digital_lcd : palette_set_digital)(monochrome ? identity_palette : gdc.digital_palette);
        set_background();
    }
    // The layers hold indexes, not colours, so new colours alone would leave their lines unmarked
    // and the old picture on the display.
    screen_mark_all_dirty();
}

}  // namespace ovx
