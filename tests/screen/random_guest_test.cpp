// What holds for the screen whatever a guest does to the display hardware.
#include <random>

#include <gtest/gtest.h>

#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/egc.h"
#include "machine/devices/gdc_palette.h"
#include "machine/devices/vram.h"
#include "screen/layers.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

// Drives the emulated display hardware with seeded random actions and checks properties that hold
// for whatever picture results. One guest object owns the machine and a generator, so a seed fixes
// the settings, the starting memory and the choices that follow. One test draws incrementally,
// then wipes the host's screen and draws the same state afresh, and the two pictures must match.
// The other writes to ports at random, checks the device states and looks for pixels written
// beyond the size the host offers. Both recognise pixels that were not drawn by the value below.
constexpr uint16_t untouched = 0x1234;

class RandomGuest {
public:
    explicit RandomGuest(uint32_t seed) : random_(seed), machine_(settings_for(seed)) {
        headless.rotated = seed % 3 == 0;
        for (uint8_t& bits : font_memory) bits = byte();
        for (uint32_t i = 0; i < text_cells; ++i) write_cell(i);
        for (uint32_t i = 0; i < 8; ++i) {
            std::generate_n(vram_plane(i / 4, i % 4), address::plane_size, [&] { return byte(); });
        }
        text_gdc.start();
        graphics_gdc.start();
    }

    uint32_t below(uint32_t limit) { return random_() % limit; }

    // One of the things that programs do, mostly with values that leave something to see.
    void act() {
        const GdcPorts& either = below(2) ? text_gdc : graphics_gdc;
        // clang-format off
        switch (below(24)) {
            case 0: either.set_area(below(4), word(), below(300)); break;
            case 1: either.send(0x47, {low_byte(40 + below(50))}); break;
            case 2: either.send(below(4) ? 0x0D : 0x0C); break;
            // The masks keep the cursor's first line within 0-7 and its blink phases short, so
            // that it changes within a few frames.
            case 3: text_gdc.send(0x4B, {low_byte(0x8F + below(2)), low_byte(byte() & 0x67), low_byte(byte() & 0xF8)}); break;
            case 4: text_gdc.send(0x49, {byte(), low_byte(below(8))}); break;
            case 5: graphics_gdc.send(0x4B, {low_byte(below(2))}); break;
            case 6: ioport_out8(0x70 + 2 * below(6), byte()); break;
            // Display off (14) comes up in only 1 of 32 picks and 15 in 3 of 32, so the screen is
            // seldom dark for long.
            case 7: case 8: ioport_out8(0x68, below(8) ? below(14) : 15 - below(4) / 3); break;
            case 9: ioport_out8(0x6A, below(3) ? below(8) : 0x82 + below(4)); break;
            case 10: ioport_out8(0x6E, below(2)); break;
            case 11: case 12: ioport_out8(0xA4 + 2 * below(2), below(2)); break;
            case 13: ioport_out8(0xA8 + 2 * below(4), byte()); break;
            case 14: grcg_on(byte(), {byte(), byte(), byte(), byte()}); break;
            // The last two parameters hold the line count in ten bits: 0x90, 0x71 would be 0x190,
            // or 400. Here the top two bits are always 01, which gives 256 to 511 lines.
            case 15: either.send(0x0F, {0x10, low_byte(70 + below(16)), 7, 0x25, 7, 7, byte(), low_byte(0x61 + 4 * below(4))}); break;
            case 16: write_user_glyph(); break;
            case 17: draw_figure(); break;
            case 18: case 19: case 20: write_cell(below(text_cells)); break;
            // The offset ends at plane_size - 2, so the word's second byte still lies in the
            // plane.
            default: mem_write16(address::planes[below(4)] + below(address::plane_size - 1), word());
        }
        // clang-format on
    }

    // Half of the writes go to the first port of a group, the rest to one of its sixteen. The read
    // is there for its effect on the device, and its value is dropped.
    void write_any_port() {
        constexpr uint16_t first_ports[] = {0x60, 0x60, 0x70, 0xA0, 0xA0, 0x4A0};
        const uint16_t port = first_ports[below(6)] + (below(2) ? below(16) : 0);
        ioport_out8(port, below(2) ? byte() : below(16));
        ioport_in8(port);
    }

private:
    // Seeds 0-5 turn each of these options both on and off: seed 3, for instance, has skipline and
    // upd72020, and seed 5 has skipline and the switch for a 15 kHz monitor.
    static EmulatorSettings settings_for(uint32_t seed) {
        EmulatorSettings chosen = settings_with_egc();
        chosen.skipline = seed & 1;
        chosen.upd72020 = seed & 2;
        chosen.dip_switches[0] |= seed % 5 == 0;
        return chosen;
    }

    uint8_t byte() { return low_byte(random_()); }
    uint16_t word() { return static_cast<uint16_t>(random_()); }

    void write_cell(uint32_t cell) {
        // 0x2156 is the character that write_user_glyph changes, so that those changes can show up
        // on the screen.
        const uint16_t codes[] = {byte(), byte(), word(), 0x2156};
        mem_write16(address::text_vram + 2 * cell, codes[below(4)]);
        mem_write8(address::text_attributes + 2 * cell, byte());
    }

    void write_user_glyph() {
        ioport_out8(0xA1, 0x21);
        ioport_out8(0xA3, 0x56);
        ioport_out8(0xA5, byte());
        if (below(2)) return ioport_out8(0xA9, byte());
        mem_write8(address::cg_window + 2 * below(16) + 1, byte());
    }

    void draw_figure() {
        graphics_gdc.send(0x49, {byte(), byte(), byte()});
        graphics_gdc.send(0x4A, {byte(), byte()});
        // The zeros are the high bytes of the figure's parameters, which keeps each below 256 and
        // the figure short.
        graphics_gdc.send(0x4C, {byte(), byte(), 0, byte(), 0, byte(), 0, byte(), 0, 0, 0});
        graphics_gdc.send(0x20 + below(4), {byte(), byte()});
        graphics_gdc.send(below(2) ? 0x6C : 0x68);
    }

    std::mt19937 random_;
    TestMachine machine_;
};

// The picture without the margins of the display.
std::vector<uint16_t> picture() {
    std::vector<uint16_t> pixels;
    pixels.reserve(headless.screen.size());
    for (int y = 0; y < screen_geometry.height; ++y) {
        for (int x = 0; x < screen_geometry.width; ++x) pixels.push_back(headless.pixel(x, y));
    }
    return pixels;
}

// As in a program that has just been started, and has loaded the machine's state.
void forget_everything_drawn() {
    // A pixel that the full redraw misses keeps this value and makes the comparison fail.
    std::ranges::fill(headless.screen, untouched);
    headless.width = HeadlessHost::screen_width;
    headless.height = HeadlessHost::screen_height;
    screen_init_geometry();
    screen_force_rebuild();
}

class RandomGuestScreen : public testing::TestWithParam<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Seeds, RandomGuestScreen, testing::Range(0U, 6U));

TEST_P(RandomGuestScreen, UpdatedPictureEqualsAFullRedraw) {
    RandomGuest guest(GetParam());
    for (int round = 0; round < 200; ++round) {
        TextBlinkState blink_before{};
        for (uint32_t frames = 1 + guest.below(4); frames > 0; --frames) {
            for (uint32_t acts = guest.below(3); acts > 0; --acts) guest.act();
            // Drawing advances the blink, so the state from before the last update is put back for
            // the redraw, which would otherwise show the next phase.
            blink_before = text_blink;
            // The last frame is always drawn, the earlier ones three times in four, so changes
            // also pile up over skipped frames.
            frame_draw = frames == 1 || guest.below(4);
            screen_update();
        }
        const std::vector<uint16_t> updated = picture();

        text_blink = blink_before;
        forget_everything_drawn();
        draw_screen();
        ASSERT_TRUE(picture() == updated) << "round " << round;
    }
}

TEST_P(RandomGuestScreen, NoPortWritesLeadOutsideTheLockOrToAnInvalidState) {
    RandomGuest guest(GetParam());
    settings.raster_palette = frame_draw = true;
    for (int round = 0; round < 100; ++round) {
        palette_begin_frame();
        for (int i = 0; i < 200; ++i) guest.write_any_port();
        for (int i = 0; i < 10; ++i) guest.act();
        draw_screen();
        ASSERT_TRUE(is_valid(gdc) && is_valid(display) && is_valid(crtc) && is_valid(grcg) && is_valid(egc) &&
                    is_valid(cgwin.registers) && is_valid(cgwin.window) && is_valid(palette_log) &&
                    is_valid(vram_access_mode));

        std::ranges::fill(headless.screen, untouched);
        const int width = headless.width = 1 + guest.below(640), height = headless.height = 1 + guest.below(480);
        screen_redraw_all();
        for (int y = 0; y < HeadlessHost::screen_height; ++y) {
            // Rows inside the height are checked from the width onwards, rows below it from 0.
            // With 600 by 300, row 299 starts at x = 600 and row 300 at x = 0.
            for (int x = y < height ? width : 0; x < HeadlessHost::screen_width; ++x) {
                if (headless.pixel(x, y) != untouched) FAIL() << x << "," << y << " in round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace ovx
