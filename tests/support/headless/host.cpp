/*
 * Stands in for the window, the clocks, the sound output and the input devices of a real host. The
 * emulator calls these functions, which read and write the global `headless`, so a test sets
 * conditions there before running and looks there for the outcome. The mouse and the joystick give
 * constant values, and the functions with an empty body have nothing to act on here.
 */
#include "support/headless/host.h"

#include <algorithm>
#include <array>

#include "sound/midi/midi_out.h"
#include "sound/printer_dac.h"

namespace ovx {
namespace {

// One bit for each reason. It lies outside `headless`, so replacing that object does not clear it.
uint32_t mute_mask;

}  // namespace

void winmain_request_quit() { headless.quit_requested = true; }

void timing_reset() {}

void timing_set_rate(uint32_t lines, uint32_t line_hz) {
    headless.lines = lines;
    headless.line_hz = line_hz;
}

int timing_get_local_time(LocalTime& time) {
    time = headless.local_time;
    return 0;
}

uint32_t timing_get_ticks() { return headless.ticks; }

const DisplayLock* hostdisplay_lock() {
    // One object serves all callers: the next lock overwrites what an earlier one returned.
    static DisplayLock lock;
    // The steps are differences of index_of(), so they follow the rotation. Upright they are 2 and
    // 1280 bytes; rotated, x goes by -960 and y by 2, starting from the last column's run of the
    // buffer.
    const int origin = headless.index_of(0, 0);
    uint8_t* const pixels = headless.odd_address ? &headless.odd_screen[1 + 2 * origin]
                                                 : reinterpret_cast<uint8_t*>(&headless.screen[origin]);
    lock = {.pixels = pixels,
            .x_step = 2 * (headless.index_of(1, 0) - origin),
            .y_step = 2 * (headless.index_of(0, 1) - origin),
            .width = std::min(headless.width, HeadlessHost::screen_width),
            .height = std::min(headless.height, HeadlessHost::screen_height),
            .bits_per_pixel = 16};
    return &lock;
}

void hostdisplay_unlock(const DisplayLock*) {}
void hostdisplay_set_width(int width) { headless.width = width; }
void hostdisplay_set_height(int height) { headless.height = height; }
void hostdisplay_request_keyboard_redraw() {}

struct HostFont {
    static constexpr int size = 18;
    std::array<uint8_t, size * size> coverage{};
    HostGlyph glyph{size, size, size, coverage};
};

HostFont* hostfont_create(int, uint32_t, const char16_t*) { return headless.has_font ? new HostFont : nullptr; }
void hostfont_destroy(HostFont* font) { delete font; }

const HostGlyph* hostfont_get_glyph(HostFont* font, const char* text) {
    if (!font) return nullptr;
    ++headless.glyphs_drawn;
    // The glyph is reused, so the one returned before changes too.
    font->coverage.fill(full_coverage);
    // Only 16 of the 18 columns carry the code, highest bit first; the last two stay ink. For a
    // one-byte character the second half comes from the string's terminating zero.
    for (int x = 0; x < 16; ++x) font->coverage[x] = text[x / 8] >> (7 - x % 8) & 1;
    return &font->glyph;
}

uint32_t hostsound_open(uint32_t rate, uint32_t latency_ms) {
    if (!headless.has_wave_output) return 0;
    midiout_init();
    midiout_open_module(rate);
    // Half the latency, within 50 to 500 ms: 250 ms at 44100 Hz gives 125 ms, or 5512 samples.
    return headless.block_samples = rate * std::clamp(latency_ms / 2, 50U, 500U) / 1000;
}

void hostsound_close() {
    headless.block_samples = 0;
    midiout_close_module();  // the next machine may have another program folder
}

uint32_t hostsound_mute(Mute reason) {
    const uint32_t previous = mute_mask;
    mute_mask |= 1U << static_cast<uint32_t>(reason);
    return previous;
}

uint32_t hostsound_unmute(Mute reason) {
    const uint32_t previous = mute_mask;
    mute_mask &= ~(1U << static_cast<uint32_t>(reason));
    return previous;
}

uint8_t hostinput_read_joystick() { return 0xFF; }

uint8_t hostinput_read_mouse(int16_t& dx, int16_t& dy) {
    dx = dy = 0;
    return 0xA0;
}

void softkbd_set_lock_state(uint8_t) {}

PortDevice* comport_create(PortRequest request) {
    PortDevice* device = request == PortRequest::midi ? midiout_create() : nullptr;
    if (request == PortRequest::printer && headless.printer_dac) device = lptdac_create();
    // A device that was not asked for, or could not be created, becomes the shared null device, so
    // the caller does not get a null pointer.
    return device ? device : &comport_null_device;
}

}  // namespace ovx
