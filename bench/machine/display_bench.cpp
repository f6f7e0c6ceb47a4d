/*
 * Counts the host instructions spent on drawing the picture and on writing video memory, per
 * frame, pixel or word. The drawing benchmarks fill the planes, the font and the text with noise
 * and draw it once, then measure either frames in which nothing changes or frames rebuilt from
 * scratch. The other two switch on the GRCG or the EGC and send a screenful of words through the
 * guest's memory calls. Each builds a TestMachine first, though the devices are then reached as
 * globals.
 */
#include <random>

#include "machine/devices/display.h"
#include "machine/font_memory.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"
#include "support/measure.h"

namespace ovx {
namespace {

constexpr int screen_pixels = 640 * 400;
// One bit for each pixel of a plane: 256,000 / 16 = 16,000 words.
constexpr int screen_words = screen_pixels / 16;

// 16-colour noise under a screen full of one-byte and two-byte characters.
void show_busy_screen() {
    // The fixed seed gives the same noise in every run, so figures can be compared.
    std::mt19937 random(1);
    select_16_colours();
    select_400_lines();
    for (const uint32_t plane : address::planes) {
        for (uint8_t& byte : guest_bytes(plane, address::plane_size)) byte = low_byte(random());
    }
    for (uint8_t& byte : font_memory) byte = low_byte(random());
    // Cells go in fours: 0 and 1 get the two-byte codes 0x2110 and 0x2111, 2 and 3 the one-byte
    // codes 0x22 and 0x23.
    for (uint32_t cell = 0; cell < 80 * 25; ++cell) {
        mem_write16(address::text_vram + 2 * cell, cell % 4 < 2 ? 0x2110 + cell % 32 : 0x20 + cell % 96);
        mem_write8(address::text_attributes + 2 * cell, (random() & 0xE0) | 0x01);
    }
    text_gdc.start();
    graphics_gdc.start();
    draw_screen();
}

void UnchangedFrameInstructions(benchmark::State& state) {
    const TestMachine machine;
    show_busy_screen();
    count_instructions(state, "frame", {.x86_64 = 5000}, [] {
        constexpr int frames = 256;  // several phases of blinking
        for (int i = 0; i < frames; ++i) draw_screen();
        return frames;
    });
}
BENCHMARK(UnchangedFrameInstructions)->Iterations(1);

void measure_full_frame(benchmark::State& state, bool rotated) {
    const TestMachine machine;
    // Set before the first drawing, so that the picture is already turned when the measurement
    // starts.
    headless.rotated = rotated;
    show_busy_screen();
    count_instructions(state, "pixel", {.x86_64 = 8, .armv5te = 8}, [] {
        // Without this the drawing would find nothing changed since show_busy_screen and cost no
        // more than an idle frame.
        screen_force_rebuild();
        draw_screen();
        return screen_pixels;
    });
}

void FullFrameInstructions(benchmark::State& state) { measure_full_frame(state, false); }
BENCHMARK(FullFrameInstructions)->Iterations(1);

void FullRotatedFrameInstructions(benchmark::State& state) { measure_full_frame(state, true); }
BENCHMARK(FullRotatedFrameInstructions)->Iterations(1);

void GrcgMaskedWriteInstructions(benchmark::State& state) {
    const TestMachine machine;
    grcg_on(0xC0, {0xFF, 0x00, 0xAA, 0x55});
    count_instructions(state, "word written", {}, [] {
        for (uint32_t i = 0; i < screen_words; ++i) mem_write16(address::plane_b + 2 * i, 0x0FF0);
        return screen_words;
    });
}
BENCHMARK(GrcgMaskedWriteInstructions)->Iterations(1);

// Moves the screen up a line and three pixels to the right.
void EgcShiftedCopyInstructions(benchmark::State& state) {
    const TestMachine machine(settings_with_egc());
    egc_on();
    ioport_out16(egc_port::operation, 0x28F0);
    ioport_out16(egc_port::shift, 0x0030);
    // The shift leaves 640 - 3 = 637 pixels of a line, and the register takes one less, 636.
    ioport_out16(egc_port::length, 640 - 3 - 1);
    count_instructions(state, "word copied", {}, [] {
        // A line is 640 / 8 = 80 bytes, so each word is read from one line further down than it is
        // written.
        for (uint32_t i = 0; i < screen_words; ++i) {
            mem_write16(address::plane_b + 2 * i, mem_read16(address::plane_b + 80 + 2 * i));
        }
        return screen_words;
    });
}
BENCHMARK(EgcShiftedCopyInstructions)->Iterations(1);

}  // namespace
}  // namespace ovx
