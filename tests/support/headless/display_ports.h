// The display hardware, programmed through its ports as a guest would.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "common/bytes.h"
#include "cpu/bus.h"
#include "machine/frame.h"
#include "machine/settings.h"
#include "screen/screen.h"
#include "support/bytes.h"

namespace ovx {

inline void out_each(uint16_t port, std::initializer_list<int> values) {
    for (const int value : values) ioport_out8(port, static_cast<uint8_t>(value));
}

struct GdcPorts {
    uint16_t parameter;  // and status

    // The parameters are in force on return, since reading the status empties the FIFO.
    void send(uint8_t command, const Bytes& parameters = {}) const {
        // The command port lies two above the parameter port: 62h for the text GDC and A2h for the
        // graphics one.
        ioport_out8(parameter + 2, command);
        for (const uint8_t byte : parameters) ioport_out8(parameter, byte);
        ioport_in8(parameter);
    }

    void start() const { send(0x0D); }
    void stop() const { send(0x0C); }

    void set_area(int index, uint16_t start, int lines) const {
        // The line count is a field that starts at bit 4: 400 lines (190h) go out as 00h and then
        // 19h. Index 0 sends command 70h and index 1 sends 74h.
        send(0x70 + 4 * index, {low_byte(start), high_byte(start), low_byte(lines << 4), low_byte(lines >> 4)});
    }
};

inline constexpr GdcPorts text_gdc{0x60}, graphics_gdc{0xA0};

inline void select_400_lines() {
    ioport_out8(0x68, 0x08);
    graphics_gdc.send(0x4B, {0});
}

inline void select_16_colours() { ioport_out8(0x6A, 0x01); }

inline void set_analog_colour(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
    ioport_out8(0xA8, entry);
    // The entry has to be chosen first, as the three levels go to whichever entry is current. The
    // ports run green, red, blue, unlike the parameters.
    ioport_out8(0xAA, green);
    ioport_out8(0xAC, red);
    ioport_out8(0xAE, blue);
}

inline void grcg_on(uint8_t mode, const std::array<uint8_t, 4>& tiles) {
    // The mode goes before the tiles, because writing it makes the tile register start again at
    // the first plane.
    ioport_out8(0x7C, mode);
    for (const uint8_t tile : tiles) ioport_out8(0x7E, tile);
}

inline EmulatorSettings settings_with_egc() {
    // Has to reach the machine's constructor, since egc_on() only writes to ports.
    EmulatorSettings chosen;
    chosen.graphic_charger = GraphicCharger::egc;
    return chosen;
}

inline void egc_on() {
    out_each(0x6A, {0x07, 0x05, 0x06});
    ioport_out8(0x7C, 0x80);
}

namespace egc_port {
inline constexpr uint16_t access = 0x4A0, select = 0x4A2, operation = 0x4A4, foreground = 0x4A6, mask = 0x4A8,
                          background = 0x4AA, shift = 0x4AC, length = 0x4AE;
}

// The screen update of a drawn frame, without running the frame.
inline void draw_screen() {
    // The flag stays set after the call.
    frame_draw = true;
    screen_update();
}

}  // namespace ovx
