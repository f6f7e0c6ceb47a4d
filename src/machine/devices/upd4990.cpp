/*
 * The guest bit-bangs the chip through one port, and upd4990_out turns changes of the lines into
 * actions: a rising strobe executes a command, a rising clock moves on by a bit, and with both low
 * the data and command lines are latched. Reading the time takes read_time to fill the shift
 * register, then shift, then clock pulses. After each step data_out holds the bit on show.
 */
#include "machine/devices/upd4990.h"

#include <algorithm>
#include <utility>

#include "common/bytes.h"
#include "machine/devices/calendar.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint8_t lines_port = 0x20;

namespace line {
constexpr uint8_t command = 0x07;
constexpr uint8_t strobe = 0x08;
constexpr uint8_t clock = 0x10;
constexpr uint8_t data_in = 0x20;
}  // namespace line

enum Command : uint8_t { hold = 0, shift = 1, set_time = 2, read_time = 3, serial = 7 };

constexpr uint8_t serial_command_bits = 0x0F;
constexpr uint8_t serial_command_input = 0x10;
constexpr uint32_t first_position = 63;

uint8_t& byte_at(uint32_t position) { return upd4990.shift_register[position / 8]; }
// Position 63 is bit 01h of byte 7, and position 0 is bit 80h of byte 0.
uint8_t bit_at(uint32_t position) { return 0x80 >> position % 8; }
void show_bit(uint32_t position) { upd4990.data_out = (byte_at(position) & bit_at(position)) != 0; }

void execute(uint8_t command) {
    switch (command) {
        case hold:
        case set_time: upd4990.shifting = 0; break;
        case shift:
            upd4990.shifting = 1;
            upd4990.position = first_position;
            show_bit(first_position);
            break;
        case read_time:
            upd4990.shifting = 0;
            // The calendar's bytes follow these two and end the register, so the first bit out is
            // the lowest of its last byte.
            upd4990.shift_register = {0, 1};
            std::ranges::copy(calendar_read_bcd(), &upd4990.shift_register[2]);
            show_bit(first_position);
            break;
        default: break;
    }
}

void clock_pulse() {
    // Four clocks bring a serial command in, lowest bit first. Data 1, 1, 0, 0 enters at 10h each
    // time and leaves 08h, 0Ch, 06h and at last 03h, which is read_time.
    if (upd4990.command == serial) upd4990.serial_command >>= 1;
    if (upd4990.shifting && upd4990.position > 0) --upd4990.position;
    show_bit(upd4990.position);
}

void latch_lines(uint8_t lines) {
    const bool data = lines & line::data_in;
    upd4990.command = lines & line::command;
    if (upd4990.command == serial) {
        upd4990.serial_command = (upd4990.serial_command & serial_command_bits) | (data ? serial_command_input : 0);
    }
    // Data in replaces the bit at the current position. data_out keeps its own copy, so the guest
    // can still read the bit that was there.
    set_bits(byte_at(upd4990.position), bit_at(upd4990.position), data);
}

void upd4990_out(uint16_t, uint8_t value) {
    const uint8_t rising = value & ~std::exchange(upd4990.lines, value);
    if (value & line::strobe) {
        // A strobe that is held high blocks both the clock and the latch.
        if (!(rising & line::strobe)) return;
        execute(upd4990.command == serial ? upd4990.serial_command & serial_command_bits : upd4990.command);
    } else if (value & line::clock) {
        if (rising & line::clock) clock_pulse();
    } else {
        latch_lines(value);
    }
}

}  // namespace

void upd4990_reset() { upd4990 = {}; }
void upd4990_bind() { ioport_attach_out_sys(lines_port, port_mask::every_second, {upd4990_out}); }

}  // namespace ovx
