/*
 * Keeps a linear address for each window and hands it to the memory map when a port write moves
 * one. Reset only fills in the addresses and the bind maps them, so reset comes first.
 */
#include "machine/devices/emsio.h"

#include "cpu/memory.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint16_t first_window_port = 0x8E1, page_port = 0x8E9;

void emsio_out_window(uint16_t port, uint8_t value) {
    // The page port stores any number from 0 to 15, so the limit is applied here, and the window
    // stays where it was.
    if (emsio.selected_page > emsio.highest_page) return;
    // With page 1 selected, 87h written to port 8E5h puts window 2 at 184000h.
    const uint32_t window = (port - first_window_port) / 2;

    // The value is address bits 12-19, of which a window uses the upper six.
    emsio.windows[window] =
        emsio.selected_page ? emsio.selected_page << 20 | (value & 0xFC) << 12 : address::ems_window(window);
    mem_map_ems_page(window, emsio.windows[window]);
}

void emsio_out_page(uint16_t, uint8_t value) { emsio.selected_page = value & 0x0F; }

uint8_t emsio_in_page(uint16_t) {
    // Page 0 can be selected, yet reads as open bus.
    return emsio.selected_page != 0 && emsio.selected_page <= emsio.highest_page ? 0 : open_bus;
}

}  // namespace

void emsio_reset() {
    emsio = {};
    emsio.highest_page = config.extended_memory_mb;
    for (uint32_t window = 0; window < emsio.windows.size(); ++window) {
        emsio.windows[window] = address::ems_window(window);
    }
}

void emsio_bind() {
    if (config.extended_memory_mb == 0) return;
    for (uint32_t window = 0; window < emsio.windows.size(); ++window) {
        mem_map_ems_page(window, emsio.windows[window]);
        ioport_attach_out(static_cast<uint16_t>(first_window_port + 2 * window), emsio_out_window);
    }
    ioport_attach_out(page_port, emsio_out_page);
    ioport_attach_in(page_port, emsio_in_page);
}

}  // namespace ovx
