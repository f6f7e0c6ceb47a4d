/*
 * Drives the floppy controller from the host side by port accesses, with no guest code running. A
 * transfer first programs the DMA channel for a fixed buffer in guest memory, then sends the
 * command, moves the data and collects the result bytes. read(), write() and format() work on the
 * cylinder where the head stands; the variants ending in _at seek to it first.
 */
#include "support/headless/floppy_driver.h"

#include <algorithm>

#include "common/bytes.h"
#include "cpu/bus.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/event.h"
#include "support/peek_poke.h"

namespace ovx {
namespace {

constexpr uint32_t dma_buffer = 0x30000;
// Higher than the records in use, so that the DMA count ends a transfer and not the record number.
constexpr uint8_t last_record = 0xFF;

uint32_t status_of(const Bytes& result) {
    // The mask drops the head and the unit, so one constant fits each drive and side: 44h, 04h,
    // 00h becomes 0440h, `no_data`. A result of another length gives a value that equals none of
    // the constants.
    return result.size() == 7 ? (result[0] & 0xF8) | result[1] << 8 | result[2] << 16 : UINT32_MAX;
}

}  // namespace

FloppyDriver::FloppyDriver(uint8_t unit, bool high_density)
    : unit_(unit),
      channel_(high_density ? 2 : 3),
      status_port_(high_density ? 0x90 : 0xC8),
      data_port_(status_port_ + 2) {
    ioport_out8(0xBE, high_density ? 3 : 0);
    ioport_out8(status_port_ + 4, 0x10);
}

Bytes FloppyDriver::command(const Bytes& bytes) const {
    for (const uint8_t byte : bytes) ioport_out8(data_port_, byte);
    while (dmac_is_working()) dmac_transfer();

    Bytes result;
    while (ioport_in8(status_port_) == 0xD0) result.push_back(ioport_in8(data_port_));
    return result;
}

Bytes FloppyDriver::seek(uint8_t cylinder) const {
    command({0x0F, unit_, cylinder});
    while (event_is_pending(EventId::fdc_interrupt)) {
        // Ends the current slice at once, so that the next event falls due without any instruction
        // being run. A count already below zero is kept, as that time has passed.
        cpu.remaining_clocks = std::min(cpu.remaining_clocks, 0);
        event_progress();
    }
    return command({0x08});
}

uint32_t FloppyDriver::read(Address first, Bytes& data) const {
    start_dma_to_memory(static_cast<uint32_t>(data.size()));
    const Bytes result =
        command({0x46, selection(first.h), first.c, first.h, first.r, first.n, last_record, 0x1B, 0xFF});
    // Taken even after an error: bytes that never arrived show as AAh.
    data = received(static_cast<uint32_t>(data.size()));
    return status_of(result);
}

uint32_t FloppyDriver::write(Address first, const Bytes& data) const {
    start_dma_from_memory(data);
    return status_of(command({0x45, selection(first.h), first.c, first.h, first.r, first.n, last_record, 0x1B, 0xFF}));
}

uint32_t FloppyDriver::format(Address last, uint8_t fill) const {
    Bytes ids;
    // The controller fetches four ID bytes for each record, so 8 records make a transfer of 32
    // bytes.
    for (uint8_t r = 1; r <= last.r; ++r) ids.insert(ids.end(), {last.c, last.h, r, last.n});
    start_dma_from_memory(ids);
    return status_of(command({0x4D, selection(last.h), last.n, last.r, 0x74, fill}));
}

Bytes FloppyDriver::read_at(Address first, uint32_t size) const {
    seek(first.c);
    Bytes data(size);
    return read(first, data) == ok ? data : Bytes();
}

uint32_t FloppyDriver::write_at(Address first, const Bytes& data) const {
    seek(first.c);
    return write(first, data);
}

uint32_t FloppyDriver::format_at(Address last, uint8_t fill) const {
    seek(last.c);
    return format(last, fill);
}

void FloppyDriver::start_dma_to_memory(uint32_t size) const {
    std::ranges::fill(guest_bytes(dma_buffer, size), 0xAA);
    start_dma(0x44, size);
}

Bytes FloppyDriver::received(uint32_t size) { return peek(dma_buffer, size); }

void FloppyDriver::start_dma_from_memory(const Bytes& data) const {
    poke(dma_buffer, data);
    start_dma(0x48, static_cast<uint32_t>(data.size()));
}

void FloppyDriver::start_dma(uint8_t mode, uint32_t size) const {
    const uint16_t address_port = 1 + 4 * channel_, count_port = address_port + 2;
    // Resets the low/high byte order of the address and count ports, which take their 16 bits in
    // two writes.
    ioport_out8(0x19, 0);
    ioport_out8(0x17, mode | channel_);
    ioport_out8(address_port, low_byte(dma_buffer));
    ioport_out8(address_port, high_byte(dma_buffer));
    ioport_out8(0x1F + 2 * channel_, dma_buffer >> 16);
    // The DMA controller counts one less than it moves: 1024 bytes are programmed as 3FFh.
    ioport_out8(count_port, low_byte(size - 1));
    ioport_out8(count_port, high_byte(size - 1));
    // Unmasked last, when address and count are complete.
    ioport_out8(0x15, channel_);
}

}  // namespace ovx
