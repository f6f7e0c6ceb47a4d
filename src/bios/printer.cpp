// INT 1Ah: the printer, and the cassette tape that the machine does not have.
#include "machine/devices/printer.h"

#include "bios/services.h"
#include "cpu/bus.h"
#include "machine/devices/ppi.h"

namespace ovx {
namespace {

// In the low nibble of AH, but for the whole byte `print_string`.
constexpr uint8_t initialise = 0x0, print_byte = 0x1, sense = 0x2, print_string = 0x30;

constexpr uint8_t done = 0, printed = 1, busy = 2;

bool is_ready() { return ioport_in8(printer_port::status) & printer_status::ready; }

// The strobe line is held off while its 8255 is set up.
void initialise_port() {
    constexpr uint16_t printer_control = 0x46;
    constexpr uint8_t strobe_mask = 0x40, strobe_off = 0x80;
    constexpr uint8_t port_directions = i8255_mode::is_mode_word | i8255_mode::b_in;
    ioport_out8(ppi_port::control, i8255_bit_command(strobe_mask, true));
    ioport_out8(printer_control, port_directions);
    ioport_out8(printer_control, i8255_bit_command(strobe_off, true));
    ioport_out8(ppi_port::control, i8255_bit_command(strobe_mask, false));
}

uint8_t bios_printer_output(uint8_t byte) {
    if (!is_ready()) return busy;
    ioport_out8(printer_port::data, byte);
    return printed;
}

// BX and CX are left at the first byte that was not printed.
uint8_t output_string() {
    if (cpu.cx() == 0) return busy;
    for (; cpu.cx() != 0; ++cpu.bx(), --cpu.cx()) {
        cpu.al() = mem_read8_seg(cpu.es(), cpu.bx());
        if (bios_printer_output(cpu.al()) == busy) return busy;
    }
    return done;
}

uint8_t run_function(uint8_t function) {
    if (function == print_string) return output_string();
    switch (function & 0x0F) {
        case initialise: initialise_port(); return is_ready();
        case print_byte: return bios_printer_output(cpu.al());
        case sense: return is_ready();
        default: return done;
    }
}

}  // namespace

void bios_int1a() { cpu.ah() = run_function(cpu.ah()); }

void bios_int1a_cassette() {
    constexpr uint8_t write_tape = 0x04;
    cpu.ah() = cpu.ah() == write_tape ? busy : done;
}

}  // namespace ovx
