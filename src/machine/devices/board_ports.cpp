/*
 * Answers the CPU-control, NMI and 320 KB floppy ports with small handlers that the bind functions
 * attach. The CPU ports act on the shared cpu state, while the NMI gate and the handshake value
 * have their own variables and reset functions.
 */
#include "machine/devices/board_ports.h"

#include "cpu/state.h"
#include "machine/config.h"
#include "machine/devices/rombank.h"
#include "machine/event.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint8_t cpu_ports = 0xF0, nmi_ports = 0x50, floppy_320k_ports = 0x51;

constexpr uint32_t address_line_20 = 1U << 20;
constexpr uint8_t amd98_present = 0x18;

// Software waits for port 55h's handshake lines to go one way or the other. Toggling them all ends any such wait.
uint8_t handshake_lines;

void cpuport_out_reset(uint16_t, uint8_t) {
    // The mode is read now, while the CPU is still in it: the reset is only requested here, and
    // ending the slice keeps the request from waiting for the slice to run out.
    rombank.shutdown_code = cpu.in_protected_mode() ? shutdown_code::protected_mode : shutdown_code::real_mode;
    cpu.address_mask = a20_off_mask;
    cpu.reset_request = 1;
    event_end_slice();
}

void cpuport_out_a20(uint16_t, uint8_t) { cpu.address_mask = a20_on_mask; }

uint8_t cpuport_in_board(uint16_t) {
    return config.sound_board & static_cast<uint32_t>(SoundBoardType::amd98) ? amd98_present : 0;
}

uint8_t cpuport_in_a20(uint16_t) { return cpu.address_mask & address_line_20 ? 0xFE : 0xFF; }

void nmi_out_disable(uint16_t, uint8_t) { nmi.enabled = 0; }
void nmi_out_enable(uint16_t, uint8_t) { nmi.enabled = 1; }

uint8_t port5x_in_data(uint16_t) { return 0; }
// After port5x_reset the first read gives 00h, the next FFh, and so on in turn.
uint8_t port5x_in_handshake(uint16_t) { return handshake_lines ^= 0xFF; }

}  // namespace

void cpuport_bind() {
    // FDh leaves out bit 1, the only one in which F0h and F2h differ, and the handlers are listed
    // in that order.
    ioport_attach_out_sys(cpu_ports, 0xFD, {cpuport_out_reset, cpuport_out_a20});
    ioport_attach_in_sys(cpu_ports, 0xFD, {cpuport_in_board, cpuport_in_a20});
}

void nmi_reset() { nmi = {}; }
void nmi_bind() { ioport_attach_out_sys(nmi_ports, port_mask::every_second, {nmi_out_disable, nmi_out_enable}); }

void port5x_reset() { handshake_lines = 0xFF; }
void port5x_bind() { ioport_attach_in_all(floppy_320k_ports, 0xFB, {port5x_in_data, port5x_in_handshake}); }

}  // namespace ovx
