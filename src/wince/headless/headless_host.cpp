#include "wince/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sound/midi/midi_out.h"
#include "ui/msgbox.h"
#include "wince/wave_output.h"
#include "wince/winmain.h"

namespace ovx {
namespace {

// The picture lies on its side in the portrait frame buffer, its last row on the left, as the user holds the handheld.
constexpr int landscape_width = HeadlessHost::frame_buffer.height;
constexpr int landscape_height = HeadlessHost::frame_buffer.width;
constexpr int32_t pixel_bytes = sizeof(uint16_t);

uint32_t mute_mask;

}  // namespace

void winmain_request_quit() { winmain_running = false; }

// ---- Display

const DisplayLock* hostdisplay_lock() {
    static DisplayLock lock;
    const int origin = (landscape_width - 1) * HeadlessHost::frame_buffer.width;
    lock = {.pixels = reinterpret_cast<uint8_t*>(&headless_host.pixels[origin]),
            .x_step = -HeadlessHost::frame_buffer.width * pixel_bytes,
            .y_step = pixel_bytes,
            .width = std::min(headless_host.picture.width, landscape_width),
            .height = std::min(headless_host.picture.height, landscape_height),
            .bits_per_pixel = 16};
    return &lock;
}

void hostdisplay_unlock(const DisplayLock*) {}
void hostdisplay_set_width(int width) { headless_host.picture.width = width; }
void hostdisplay_set_height(int height) { headless_host.picture.height = height; }
void hostdisplay_request_keyboard_redraw() {}

// ---- Fonts: none, so the machine draws its own

HostFont* hostfont_create(int, uint32_t, const char16_t*) { return nullptr; }
void hostfont_destroy(HostFont*) {}
const HostGlyph* hostfont_get_glyph(HostFont*, const char*) { return nullptr; }

// ---- Wave output

uint32_t hostsound_open(uint32_t rate, uint32_t latency_ms) {
    headless_host.block.assign(wave_block_samples(rate, latency_ms), WaveFrame{});
    midiout_open_module(rate);
    return static_cast<uint32_t>(headless_host.block.size());
}

void hostsound_close() { headless_host.block.clear(); }

uint32_t hostsound_mute(Mute reason) {
    return std::exchange(mute_mask, mute_mask | 1U << static_cast<uint32_t>(reason));
}

uint32_t hostsound_unmute(Mute reason) {
    return std::exchange(mute_mask, mute_mask & ~(1U << static_cast<uint32_t>(reason)));
}

void headless_take_sound() {
    if (headless_host.block.empty()) return;
    while (sound_stream.filled >= sound_stream.block) {
        const MixFrame* mix = sound_lock_buffer();
        if (!mix) return;
        sound_clip_to_s16(headless_host.block, mix);
        sound_unlock_buffer(mix);
    }
}

// ---- Input: nothing is plugged in, and nobody presses a key

uint8_t hostinput_read_joystick() { return 0xFF; }

uint8_t hostinput_read_mouse(int16_t& dx, int16_t& dy) {
    dx = dy = 0;
    return 0xA0;
}

void softkbd_set_lock_state(uint8_t) {}

// ---- Questions: said on standard error, and answered as a user who wants the machine to go on would

Answer msgbox_show(const char* text, const char* title, uint32_t style) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    switch (style & msgbox_style::buttons_mask) {
        case msgbox_style::yes_no_cancel:
        case msgbox_style::yes_no: return Answer::yes;
        case msgbox_style::abort_retry_ignore: return Answer::ignore;
        case msgbox_style::retry_cancel: return Answer::cancel;
        default: return Answer::ok;
    }
}

}  // namespace ovx
