// What the machine needs from the program around it. wince/ defines these; so does the tests' headless host.
#pragma once

#include <cstdint>
#include <span>

#include "machine/port_device.h"

namespace ovx {

void winmain_request_quit();

// ---- Time

struct LocalTime {
    uint16_t year, month, weekday, day, hour, minute, second, milliseconds;  // weekday 0 is Sunday
};

void timing_reset();
void timing_set_rate(uint32_t lines, uint32_t line_hz);
int timing_get_local_time(LocalTime& time);

// The host's clock in milliseconds; wraps.
uint32_t timing_get_ticks();

// ---- Display

// Where the renderer draws. The steps are in bytes and may be negative, so that rotation costs nothing.
struct DisplayLock {
    uint8_t* pixels;  // RGB565, at emulated pixel (0, 0)
    int32_t x_step, y_step;
    int32_t width, height;
    int32_t bits_per_pixel;
};

// Null while nothing can be drawn.
const DisplayLock* hostdisplay_lock();
void hostdisplay_unlock(const DisplayLock* lock);
void hostdisplay_set_width(int width);
void hostdisplay_set_height(int height);
void hostdisplay_request_keyboard_redraw();

// From 00RRGGBBh.
constexpr uint16_t hostdisplay_rgb_to_565(uint32_t colour) {
    return static_cast<uint16_t>((colour >> 8 & 0xF800) | (colour >> 5 & 0x07E0) | (colour >> 3 & 0x001F));
}

// ---- Fonts

struct HostFont;

inline constexpr uint8_t full_coverage = 64;

struct HostGlyph {
    int32_t width, height, advance;
    std::span<uint8_t> coverage;  // width x height bytes, row by row from the top
};

namespace font_flag {
inline constexpr uint32_t bold = 0x1;
inline constexpr uint32_t proportional = 0x2;
inline constexpr uint32_t supersampled = 0x4;
}  // namespace font_flag

// Null when the host has no such font. A null face is the default Japanese one.
HostFont* hostfont_create(int size, uint32_t flags, const char16_t* face);
void hostfont_destroy(HostFont* font);

// The first character of a Shift-JIS text. The glyph lasts until the font has drawn 64 others.
const HostGlyph* hostfont_get_glyph(HostFont* font, const char* text);

// ---- Wave output

// The output is silent while any reason holds.
enum class Mute : uint32_t { busy = 0, inactive = 1 };

// Returns the samples in one block, or 0 when there is no output.
uint32_t hostsound_open(uint32_t rate, uint32_t latency_ms);
void hostsound_close();

// Both return the previous mask of reasons.
uint32_t hostsound_mute(Mute reason);
uint32_t hostsound_unmute(Mute reason);

// ---- Input and ports

// Both return active-low bits.
uint8_t hostinput_read_joystick();
uint8_t hostinput_read_mouse(int16_t& dx, int16_t& dy);

// The CAPS and KANA lamps, as `key_led` bits.
void softkbd_set_lock_state(uint8_t lamps);

// Never null: a port with nothing behind it gets the null device.
PortDevice* comport_create(PortRequest request);

}  // namespace ovx
